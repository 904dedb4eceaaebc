// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/code_page.h"
#include "platform/exception.h"
#include "testing/message_boxes.h"
#include "window/Velantrix_unit.h"

// Plays the main window for the program's real main and fails where VELANTRIX_PROBE says: in the
// constructor, before main reaches Run, or in handlers once the event loop runs. Paths that reach
// the loop end by closing the form.
Tf* f = nullptr;

namespace {

void report_and_close_boxes() {
    new MessageBoxCloser(
        [](QMessageBox& box) {
            std::printf("box: %s\n", display_to_bytes(box.text()).c_str());
            // Flushed at once, as output to a pipe is otherwise held back in a buffer.
            std::fflush(stdout);
        },
        qApp);
}

// A control whose own key handler runs out of memory.
class Starved : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void keyPressEvent(QKeyEvent*) override { throw std::bad_alloc(); }
};

}  // namespace

Tf::Tf(TComponent* Owner) : TForm(Owner) {
    // Comes before the throws below, so that the box main opens for them is also reported and
    // closed.
    report_and_close_boxes();
    const std::string path = std::getenv("VELANTRIX_PROBE") ? std::getenv("VELANTRIX_PROBE") : "";
    if (path == "create_fails") throw Exception("the form could not be built");
    if (path == "foreign") throw 42;

    auto* raises = new TButton(this);
    raises->OnClick = [](TObject*) { throw Exception("a handler failed"); };
    auto* throws = new TButton(this);
    throws->OnClick = [](TObject*) { throw 7; };
    auto* starved = new Starved(this);
    // Waits for the event loop, so the failures happen under Run.
    QTimer::singleShot(0, this, [this, raises, throws, starved, path] {
        if (path == "handlers_fail") {
            raises->click();  // each returns once its report is closed
            throws->click();
        }
        if (path == "event_fails") {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(starved, &key);
            // Shows whether a handler's error is still reported after the failed event.
            raises->click();
        }
        close();
    });
}
