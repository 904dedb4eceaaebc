#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/code_page.h"
#include "platform/exception.h"
#include "testing/message_boxes.h"
#include "window/Velantrix_unit.h"

Tf* f = nullptr;

namespace {

void report_and_close_boxes() {
    new MessageBoxCloser(
        [](QMessageBox& box) {
            std::printf("box: %s\n", display_to_bytes(box.text()).c_str());
            std::fflush(stdout);
        },
        qApp);
}

}  // namespace

Tf::Tf(TComponent* Owner) : TForm(Owner) {
    report_and_close_boxes();
    const std::string path = std::getenv("VELANTRIX_PROBE") ? std::getenv("VELANTRIX_PROBE") : "";
    if (path == "create_fails") throw Exception("the form could not be built");
    if (path == "foreign") throw 42;

    auto* raises = new TButton(this);
    raises->OnClick = [](TObject*) { throw Exception("a handler failed"); };
    auto* throws = new TButton(this);
    throws->OnClick = [](TObject*) { throw 7; };
    QTimer::singleShot(0, this, [this, raises, throws, path] {
        if (path == "handlers_fail") {
            raises->click();  // each returns once its report is closed
            throws->click();
        }
        close();
    });
}
