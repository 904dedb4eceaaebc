#include "platform/controls.h"

#include <QApplication>
#include <QKeySequence>
#include <limits>

#include "platform/application.h"
#include "platform/code_page.h"

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setAutoFillBackground(true);
    QPalette own = palette();
    own.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    setPalette(own);
}

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent) {}

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    // No length limit: the toolkit's default of 32767 would silently cut a longer entry.
    setMaxLength(std::numeric_limits<int>::max());
    // Keep the field showing what GetText will read, also after a paste.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& edited) {
        const QString shown = normalise_entry(edited);
        if (shown == edited) return;
        const qsizetype cursor = cursorPosition() - (edited.size() - shown.size());
        setText(shown);
        setCursorPosition(static_cast<int>(qMax<qsizetype>(0, cursor)));
    });
}

std::string TEdit::GetText() const {
    return display_to_bytes(text());
}

void TEdit::SetText(std::string_view text) {
    setText(bytes_to_display(text));
}

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    // Enter on a focused button presses it, also outside a dialog.
    setAutoDefault(true);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick) Application->CallHandler([this] { OnClick(this); });
    });
}

QChar TButton::AccessLetter() const {
    const QKeySequence mnemonic = QKeySequence::mnemonic(text());
    if (mnemonic.isEmpty()) return {};
    const int key = mnemonic[0].key();
    return QChar(key).toUpper();
}
