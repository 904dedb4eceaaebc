// Closes, as a user would, every message box that opens while an action runs, and records what
// each one showed and whether a user could read it.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "window/Velantrix_unit.h"

struct Box {
    QString text;
    QMessageBox::Icon icon;
    Qt::TextFormat format;
    bool fits_on_screen;
    std::string key_text;  // what the key field read while the box was open
};

// A box is readable when its text shows as plain text, is a few lines at most and the box fits
// on the screen it opened on.
inline bool readable(const Box& box) {
    constexpr qsizetype longest_text = 300;
    return box.format == Qt::PlainText && box.text.size() <= longest_text && box.fits_on_screen;
}

inline std::vector<Box> boxes_during(const std::function<void()>& action) {
    std::vector<Box> boxes;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        const QScreen* screen = box->screen();
        const bool fits =
            screen && screen->availableGeometry().size().expandedTo(box->frameGeometry().size()) ==
                          screen->availableGeometry().size();
        boxes.push_back({box->text(), box->icon(), box->textFormat(), fits, f->key1->GetText()});
        QTest::keyClick(box, Qt::Key_Return);
    });
    closer.start();
    action();
    closer.stop();
    return boxes;
}
