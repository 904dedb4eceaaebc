// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/code_page.h"
#include "platform/exception.h"
#include "window/Velantrix_unit.h"

Tf* f = nullptr;

namespace {

void report_and_close_boxes() {
    auto* closer = new QTimer(qApp);
    QObject::connect(closer, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        std::printf("box: %s\n", display_to_bytes(box->text()).c_str());
        std::fflush(stdout);
        box->accept();
    });
    closer->start(5);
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
