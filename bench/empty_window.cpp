// SPDX-License-Identifier: MIT
// The least a Qt Widgets program does to show a window: the reference for start-up.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(373, 333);
    window.show();
    return QApplication::exec();
}
