#include "platform/memo.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>

#include "platform/code_page.h"

namespace {

bool is_plain_typing(const QKeyEvent* event) {
    constexpr auto commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return !event->text().isEmpty() && event->text().at(0).isPrint() &&
           !(event->modifiers() & commands);
}

// The widget's own text, with a paragraph break as '\n' and nothing else changed: its
// toPlainText() would also turn no-break spaces into spaces.
QString raw_text(QString text) {
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

}  // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

std::string TMemo::GetText() const {
    return display_to_bytes(raw_text(document()->toRawText()));
}

void TMemo::SetText(std::string_view text) {
    setPlainText(bytes_to_display(text));
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        // Shift+Enter would put a line separator of its own; a break is a break.
        textCursor().insertBlock();
        ensureCursorVisible();
        return;
    }
    if (is_plain_typing(event)) {
        const QString shown = normalise_entry(event->text());
        if (shown != event->text()) {
            insertPlainText(shown);
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::inputMethodEvent(QInputMethodEvent* event) {
    const QString shown = normalise_entry(event->commitString());
    if (shown == event->commitString()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent mapped(event->preeditString(), event->attributes());
    mapped.setCommitString(shown, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&mapped);
}

void TMemo::insertFromMimeData(const QMimeData* source) {
    if (source->hasText()) insertPlainText(normalise_entry(source->text()));
}

QMimeData* TMemo::createMimeDataFromSelection() const {
    auto* selection = new QMimeData;
    selection->setText(raw_text(textCursor().selectedText()));
    return selection;
}
