#pragma once

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>
#include <string_view>

// The standard controls a form description is made of. Text controls hand their whole text out
// and take it in as one byte string (GetText, SetText); what shows on screen is exactly what
// GetText returns, since typed and pasted text is mapped to the code page as it enters.

using TObject = QObject;
using TComponent = QObject;
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A container without caption, in the platform's own colour rather than its form's.
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);
};

class TGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TGroupBox(QWidget* parent = nullptr);
};

// One line of static text that sizes itself to its text once the form is loaded.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);
};

// An editable text of one line; focus from the keyboard selects it whole.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);

    std::string GetText() const;
    void SetText(std::string_view text);
};

// A push button whose click runs OnClick. Its caption's "&" marks the access letter.
class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent = nullptr);

    QChar AccessLetter() const;

    TNotifyEvent OnClick;
};
