// What the tests that drive the real main window share: starting it, and closing the message
// boxes that its commands open, as a user would, recording what each one showed.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "platform/application.h"
#include "testing/message_boxes.h"
#include "window/Velantrix_unit.h"

struct Box {
    QString text;
    QMessageBox::Icon icon;
    Qt::TextFormat format;
    bool fits_on_screen;
    std::string key_text;  // what the key field read while the box was open
    QWidget* focus;        // the window's focused control while the box was open
};

// A box is readable when its text shows as plain text, is a few lines at most and the box fits
// on the screen it opened on.
inline bool readable(const Box& box) {
    constexpr qsizetype longest_text = 300;
    return box.format == Qt::PlainText && box.text.size() <= longest_text && box.fits_on_screen;
}

// Runs an action and closes, with Enter, every message box that opens meanwhile.
inline std::vector<Box> boxes_during(const std::function<void()>& action) {
    std::vector<Box> boxes;
    {
        const MessageBoxCloser closer([&](QMessageBox& box) {
            const QRect screen = box.screen() ? box.screen()->availableGeometry() : QRect();
            const bool fits = screen.size().expandedTo(box.frameGeometry().size()) == screen.size();
            boxes.push_back({box.text(), box.icon(), box.textFormat(), fits, f->key1->GetText(),
                             f->focusWidget()});
        });
        action();
    }
    // The user's next key comes once the window system has given the window back.
    if (!boxes.empty() && !QTest::qWaitForWindowActive(f)) qWarning("window not active again");
    return boxes;
}

// Starts the application and shows the main window, as the program does.
inline bool start_window() {
    Application->Initialize();
    Application->CreateForm(f);
    f->show();
    return QTest::qWaitForWindowExposed(f);
}

// A test binary's main: the window, then the test's slots.
template <class Test>
int run_window_test(int argc, char** argv) {
    if (!start_window()) return 1;
    Test test;
    return QTest::qExec(&test, argc, argv);
}
