#include "platform/form.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include "platform/exception.h"
#include "platform/fonts.h"

namespace {

int pixels(const QWidget* widget, const char* property) {
    return widget->property(property).toInt();
}

// A form is a window to assistive technology; Qt takes a plain top-level widget for a client area.
QAccessibleInterface* form_accessible(const QString&, QObject* object) {
    if (auto* form = qobject_cast<TForm*>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}

// Labels size themselves to their text. The font at hand may be wider than the one the
// description was laid out in: a label that would then run past the inside of its container is
// condensed until it stands inside with the room the description leaves there.
void fit_label(TLabel* label) {
    constexpr int room = 3;
    constexpr int narrowest = 60;  // percent of the font's natural width
    const QWidget* parent = label->parentWidget();
    if (!parent) return;
    const int available = parent->contentsRect().right() - room - label->x() + 1;
    QFont font = label->font();
    int stretch = font.stretch() > 0 ? font.stretch() : 100;
    while (label->sizeHint().width() > available && stretch > narrowest) {
        font.setStretch(--stretch);
        label->setFont(font);
    }
    label->resize(label->sizeHint().width(), label->height());
}

}  // namespace

TForm::TForm(TComponent* /*Owner*/) : QWidget(nullptr) {
    static const bool accessible = (QAccessible::installFactory(form_accessible), true);
    (void)accessible;
}

void TForm::Bind(const std::map<QString, TNotifyEvent>& handlers) {
    buttons_ = findChildren<TButton*>();
    for (TButton* button : buttons_) {
        const QString name = button->property("OnClick").toString();
        if (!name.isEmpty()) {
            const auto handler = handlers.find(name);
            if (handler == handlers.end())
                throw Exception("The form has no handler " + name.toStdString() + " for " +
                                button->objectName().toStdString());
            button->OnClick = handler->second;
        }
        if (button->isDefault()) default_button_ = button;
        button->installEventFilter(this);

        // The button keeps Qt's access key, Alt and its letter, which assistive technology
        // tells as the key of its press action; the form answers it (eventFilter). Shift does
        // not matter to an access key.
        const QChar letter = button->AccessLetter();
        if (!letter.isNull())
            button->grabShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key(letter.unicode())));
    }
    ApplyWindowSettings();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

void TForm::ApplyWindowSettings() {
    apply_font(this);
    for (QWidget* child : findChildren<QWidget*>()) apply_font(child);
    for (TLabel* label : findChildren<TLabel*>()) fit_label(label);

    const QVariant color = property("Color");
    if (color.isValid()) {
        QPalette own = palette();
        own.setColor(QPalette::Window, color.value<QColor>());
        setPalette(own);
        setAutoFillBackground(true);
    }

    // The description places controls in the client area; the band lies around it.
    const int band = pixels(this, "BorderWidth");
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->move(child->pos() + QPoint(band, band));
    const QSize outer(pixels(this, "ClientWidth") + 2 * band,
                      pixels(this, "ClientHeight") + 2 * band);

    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    const QString icons = property("BorderIcons").toString();
    if (icons.contains(QLatin1String("biSystemMenu")))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons.contains(QLatin1String("biMinimize"))) flags |= Qt::WindowMinimizeButtonHint;
    if (icons.contains(QLatin1String("biMaximize"))) flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);

    if (property("BorderStyle").toString() == QLatin1String("bsSingle"))
        setFixedSize(outer);
    else
        resize(outer);
}

QRect TForm::centred(QSize size) const {
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, desktop);
}

void TForm::showEvent(QShowEvent* event) {
    // As it first opens: a window shown again stays where the user put it, with its focus.
    if (!opened_) {
        opened_ = true;
        if (property("Position").toString() == QLatin1String("poDesktopCenter")) {
            // The inner area first; the whole window once the desktop tells its frame, which it
            // adds only when it shows the window.
            setGeometry(centred(size()));
            if (QWindow* window = windowHandle()) window->installEventFilter(this);
        }
        // The first control of the tab order holds the focus when the window opens.
        if (!focusWidget()) {
            for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
                if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) {
                    w->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
        }
    }
    QWidget::showEvent(event);
}

bool TForm::PressAccessLetter(QChar letter) {
    const QChar wanted = letter.toUpper();
    for (TButton* button : buttons_) {
        if (button->AccessLetter() == wanted && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return false;
}

// Once the window is framed, it is centred again with the frame the desktop then tells. A
// button's access key presses it at once: Qt's own answer would move the focus and click late.
// A letter alone, while a button has the focus, presses the button it is the access letter of.
bool TForm::eventFilter(QObject* watched, QEvent* event) {
    // A desktop tells the frame once it has framed the window, which may be only after the
    // window first shows or takes the focus; one that never frames it leaves the inner area
    // centred.
    const bool shown = event->type() == QEvent::Expose || event->type() == QEvent::FocusIn;
    if (watched == windowHandle() && shown && !windowHandle()->frameMargins().isNull()) {
        watched->removeEventFilter(this);
        const QMargins frame = windowHandle()->frameMargins();
        const QRect outer = centred(size().grownBy(frame));
        setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), size()));
        return false;
    }
    if (event->type() == QEvent::Shortcut) {
        auto* button = qobject_cast<TButton*>(watched);
        if (button && button->isEnabled() && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
            button->click();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool alone = (key->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier;
        if (alone && !key->text().isEmpty() && PressAccessLetter(key->text().at(0))) return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TForm::event(QEvent* event) {
    // Before the controls exist: they are laid out once, in the font they keep.
    if (font_height_set(event)) apply_font(this);
    return QWidget::event(event);
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // Enter that no control took (a one-line edit lets it through) presses the default button.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && default_button_ && default_button_->isEnabled()) {
        default_button_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm::FocusChanged(QWidget* now) {
    if (!default_button_ || !now || now->window() != this) return;
    // A focused button takes over the default role and its mark while it has the focus.
    auto* focused = qobject_cast<TButton*>(now);
    for (TButton* button : buttons_)
        button->setDefault(focused ? button == focused : button == default_button_);
}
