#include "platform/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "platform/code_page.h"

namespace {

QPointer<QWidget>& main_window() {
    static QPointer<QWidget> window;
    return window;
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
