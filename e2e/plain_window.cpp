// SPDX-License-Identifier: MIT
// The reference for what a screen reader meets: a bare Qt window with the same kinds of
// control as Velantrix's (a default button with an access key, a second one, a multi-line
// text field, a one-line field) and no code of Velantrix's at all.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* encrypt = new QPushButton(QStringLiteral("&Encrypt"));
    encrypt->setDefault(true);
    layout->addWidget(encrypt);
    layout->addWidget(new QPushButton(QStringLiteral("&Decode")));
    layout->addWidget(new QPlainTextEdit);
    layout->addWidget(new QLineEdit);
    window.setWindowTitle(QStringLiteral("Plain window"));
    window.show();
    return QApplication::exec();
}
