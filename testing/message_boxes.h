// Closes the modal message boxes that the code under test opens, as a user would: the one home
// of this for the tests and the benchmarks.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

// While it lives, each message box that opens is handed to `seen` and then closed with Enter. A
// box runs its own event loop inside the call that opened it, so it is looked for on a timer.
class MessageBoxCloser : public QObject {
public:
    explicit MessageBoxCloser(std::function<void(QMessageBox& box)> seen, QObject* owner = nullptr)
        : QObject(owner) {
        auto* timer = new QTimer(this);
        timer->setInterval(2);
        connect(timer, &QTimer::timeout, this, [seen = std::move(seen)] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            seen(*box);
            QTest::keyClick(box, Qt::Key_Return);
        });
        timer->start();
    }
};
