#include "platform/messages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>

#include "platform/code_page.h"

namespace {

QPointer<QWidget>& main_window() {
    static QPointer<QWidget> window;
    return window;
}

// The width a title bar needs to show the whole title, on any desktop: the title in bold, as
// title bars commonly set it, up to a quarter larger than the box's text, beside a window icon
// and three buttons each about as wide as the bar is high, two lines of text.
int title_bar_width(const QMessageBox& box) {
    QFont font = box.font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 5 / 4);
    else
        font.setPixelSize(font.pixelSize() * 5 / 4);
    const QFontMetrics metrics(font);
    constexpr int squares = 4;
    return metrics.horizontalAdvance(box.windowTitle()) + squares * 2 * metrics.height();
}

// A box grows to its layout's width: a row as wide as its title needs.
void make_room_for_title(QMessageBox& box) {
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(title_bar_width(box), 0), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

void show_box(QMessageBox::Icon icon, std::string_view text) {
    const QPointer<QWidget> owner =
        QApplication::activeWindow() ? QApplication::activeWindow() : main_window().data();
    const QPointer<QWidget> focus = owner ? owner->focusWidget() : nullptr;
    // The boxes carry the main window's title, the program's name to the user.
    const QString title =
        main_window() ? main_window()->windowTitle() : QGuiApplication::applicationDisplayName();
    {
        QMessageBox box(icon, title, bytes_to_display(text, LineBreaks::lf), QMessageBox::Ok,
                        owner);
        box.setTextFormat(Qt::PlainText);
        make_room_for_title(box);
        box.exec();
    }
    // Back to the window and the control that had the focus, whatever the window system does.
    if (owner) owner->activateWindow();
    if (focus) focus->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void ShowMessage(std::string_view text) {
    show_box(QMessageBox::NoIcon, text);
}

void ShowErrorMessage(std::string_view text) {
    show_box(QMessageBox::Critical, text);
}

void set_main_window(QWidget* window) {
    main_window() = window;
}
