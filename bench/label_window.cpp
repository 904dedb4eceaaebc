// SPDX-License-Identifier: MIT
// The empty-window reference with one line of text added: what drawing any text at all costs at
// start-up, shown beside the others for scale.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(373, 333);
    QLabel label("Key (2-1024)", &window);
    label.move(8, 8);
    window.show();
    return QApplication::exec();
}
