#include "platform/controls.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QTextDocument>

#include "platform/application.h"
#include "platform/code_page.h"
#include "platform/form.h"

namespace {

bool is_plain_typing(const QKeyEvent* event) {
    constexpr auto commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return !event->text().isEmpty() && event->text().at(0).isPrint() &&
           !(event->modifiers() & commands);
}

// The widget's own text, with a paragraph break as '\n' and nothing else changed: its
// toPlainText() would also turn no-break spaces into spaces.
QString raw_text(QString text) {
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

}  // namespace

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setAutoFillBackground(true);
    QPalette own = palette();
    own.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    setPalette(own);
}

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent) {}

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

std::string TMemo::GetText() const {
    return display_to_bytes(raw_text(document()->toRawText()));
}

void TMemo::SetText(std::string_view text) {
    setPlainText(bytes_to_display(text));
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        // Shift+Enter would put a line separator of its own; a break is a break.
        textCursor().insertBlock();
        ensureCursorVisible();
        return;
    }
    if (is_plain_typing(event)) {
        const QString shown = normalise_entry(event->text());
        if (shown != event->text()) {
            insertPlainText(shown);
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::inputMethodEvent(QInputMethodEvent* event) {
    const QString shown = normalise_entry(event->commitString());
    if (shown == event->commitString()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent mapped(event->preeditString(), event->attributes());
    mapped.setCommitString(shown, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&mapped);
}

void TMemo::insertFromMimeData(const QMimeData* source) {
    if (source->hasText()) insertPlainText(normalise_entry(source->text()));
}

QMimeData* TMemo::createMimeDataFromSelection() const {
    auto* selection = new QMimeData;
    selection->setText(raw_text(textCursor().selectedText()));
    return selection;
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    // Keep the field showing what GetText will read, also after a paste.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& edited) {
        const QString shown = normalise_entry(edited);
        if (shown == edited) return;
        const qsizetype cursor = cursorPosition() - (edited.size() - shown.size());
        setText(shown);
        setCursorPosition(static_cast<int>(qMax<qsizetype>(0, cursor)));
    });
}

std::string TEdit::GetText() const {
    return display_to_bytes(text());
}

void TEdit::SetText(std::string_view text) {
    setText(bytes_to_display(text));
}

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    // Enter on a focused button presses it, also outside a dialog.
    setAutoDefault(true);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick) Application->CallHandler([this] { OnClick(this); });
    });
}

QChar TButton::AccessLetter() const {
    const QKeySequence mnemonic = QKeySequence::mnemonic(text());
    if (mnemonic.isEmpty()) return {};
    const int key = mnemonic[0].key();
    return QChar(key).toUpper();
}

void TButton::keyPressEvent(QKeyEvent* event) {
    const bool alone = (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier;
    if (alone && !event->text().isEmpty()) {
        if (auto* form = qobject_cast<TForm*>(window());
            form && form->PressAccessLetter(event->text().at(0)))
            return;
    }
    QPushButton::keyPressEvent(event);
}
