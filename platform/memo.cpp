#include "platform/memo.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <memory>

#include "platform/code_page.h"
#include "platform/fonts.h"
#include "platform/messages.h"

namespace {

// A line break inside a paragraph; the paragraph separators are only the seams.
constexpr char16_t line_break = QChar::LineSeparator;

// How far back from a full piece a better place to cut is looked for.
constexpr qsizetype cut_slack = 256;

// A text to cut into pieces, as it shows. A paragraph that starts or ends with a line break
// shows an empty line there, so no cut is made beside one.
struct ShownText {
    QStringView text;

    qsizetype size() const { return text.size(); }
    bool space_before(qsizetype at) const { return text[at - 1] == u' '; }
    bool good_cut(qsizetype at) const {
        return text[at - 1] != line_break && text[at] != line_break;
    }
    qsizetype last_resort(qsizetype at) const { return at; }
};

// The same for a text still in bytes, where a line break is the pair CR LF.
struct ByteText {
    std::string_view text;

    qsizetype size() const { return static_cast<qsizetype>(text.size()); }
    bool space_before(qsizetype at) const { return byte(at - 1) == ' '; }
    bool good_cut(qsizetype at) const {
        return !pair_at(at - 2) && !pair_at(at - 1) && !pair_at(at);
    }
    // Never between the two bytes of a break, which would show as two stand-ins.
    qsizetype last_resort(qsizetype at) const { return pair_at(at - 1) ? at + 1 : at; }

private:
    char byte(qsizetype at) const { return text[static_cast<std::size_t>(at)]; }
    bool pair_at(qsizetype at) const {
        return at >= 0 && at + 1 < size() && byte(at) == '\r' && byte(at + 1) == '\n';
    }
};

// Where the piece of a text that begins at `from` ends: just after a space near its full
// length, where a line could have wrapped anyway, else anywhere not beside a line break.
template <class Text>
qsizetype cut_point(const Text& text, qsizetype from) {
    const qsizetype end = from + TMemo::piece_length;
    if (end >= text.size()) return text.size();
    const qsizetype low = std::max(from + 1, end - cut_slack);
    for (qsizetype at = end; at >= low; --at) {
        if (text.space_before(at) && text.good_cut(at)) return at;
    }
    for (qsizetype at = end; at >= low; --at) {
        if (text.good_cut(at)) return at;
    }
    // A long run of empty lines: past it, as long as the piece stays within twice its length.
    const qsizetype high = std::min(text.size(), end + TMemo::piece_length);
    for (qsizetype at = end + 1; at < high; ++at) {
        if (text.good_cut(at)) return at;
    }
    return text.last_resort(end);
}

// The text of a stretch of the document, seams dropped and line breaks as '\n'. Unlike the
// widget's toPlainText() it leaves no-break spaces as they are.
QString joined(QString raw) {
    raw.remove(QChar::ParagraphSeparator);
    raw.replace(QChar::LineSeparator, u'\n');
    return raw;
}

// Inserts a text at the cursor cut into pieces; show(from, to) gives the characters of one.
template <class Text, class Show>
void insert_pieces(QTextCursor& cursor, const Text& text, Show show) {
    for (qsizetype from = 0; from < text.size();) {
        if (from > 0) cursor.insertBlock();
        const qsizetype cut = cut_point(text, from);
        cursor.insertText(show(from, cut));
        from = cut;
    }
}

bool is_plain_typing(const QKeyEvent* event) {
    constexpr auto commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return !event->text().isEmpty() && event->text().at(0).isPrint() &&
           !(event->modifiers() & commands);
}

}  // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    watch(document());
}

std::string TMemo::GetText() const {
    std::string text;
    const auto characters = static_cast<std::size_t>(document()->characterCount());
    text.reserve(characters + characters / 32);  // line breaks take two bytes
    // Piece by piece, so that a long text is not copied whole once more; the seams between the
    // pieces are no part of it, and its line separators read as CR LF, like any other break.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        append_display_bytes(text, block.text());
    return text;
}

void TMemo::SetText(std::string_view text) {
    // Made whole in a document of its own, then put in place of the shown one: memory running
    // out while it is made leaves the memo, its text and undo steps as they were.
    QTextDocument* shown = document();
    auto next = std::make_unique<QTextDocument>();
    next->setDocumentLayout(new QPlainTextDocumentLayout(next.get()));
    next->setDefaultFont(shown->defaultFont());
    next->setDocumentMargin(shown->documentMargin());
    next->setUndoRedoEnabled(false);
    QTextCursor cursor(next.get());
    cursor.beginEditBlock();
    // Cut while still bytes, and shown piece by piece: a long text is never shown whole once
    // more beside the document's own copy, and fresh memory costs more than the conversion.
    insert_pieces(cursor, ByteText{text}, [text](qsizetype from, qsizetype to) {
        const auto piece =
            text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
        return bytes_to_display(piece, LineBreaks::crlf, line_break);
    });
    cursor.endEditBlock();
    next->setUndoRedoEnabled(true);
    watch(next.get());
    next->setParent(this);
    // The widget deletes the document it made itself; one of ours goes once it is replaced.
    const std::unique_ptr<QTextDocument> replaced(shown->parent() == this ? shown : nullptr);
    setting_ = true;
    setDocument(next.release());
    setting_ = false;
    changed_from_ = changed_to_ = -1;
}

// Notes where edits change the text, for the pieces to be put in order after them.
void TMemo::watch(QTextDocument* doc) {
    connect(doc, &QTextDocument::contentsChange, this,
            [this](int position, int /*removed*/, int added) {
                if (setting_) return;
                changed_from_ = changed_from_ < 0 ? position : std::min(changed_from_, position);
                changed_to_ = std::max(changed_to_, position + added);
            });
}

template <class Edit>
void TMemo::guarded(Edit edit) {
    settle();
    edit();
    settle();
}

// Cuts the pieces edits grew too long, and joins pieces at a bad seam: beside an empty piece or
// a line break. It is part of the undo step of the edit.
void TMemo::settle() {
    if (changed_from_ < 0) return;
    QTextDocument* doc = document();
    const int last = doc->characterCount() - 1;
    QTextCursor end(doc);
    end.setPosition(std::clamp(changed_to_, 0, last));
    QTextBlock block = doc->findBlock(std::clamp(changed_from_, 0, last));
    if (block.previous().isValid()) block = block.previous();
    changed_from_ = changed_to_ = -1;

    setting_ = true;
    QTextCursor cursor(doc);
    bool editing = false;
    const auto edit = [&] {
        if (!editing) cursor.joinPreviousEditBlock();
        editing = true;
    };
    while (block.isValid() && block.position() <= end.position()) {
        const int length = block.length() - 1;
        const QTextBlock next = block.next();
        const int seam = block.position() + length;
        const bool bad_seam = next.isValid() && (length == 0 || next.length() == 1 ||
                                                 doc->characterAt(seam - 1) == line_break ||
                                                 doc->characterAt(seam + 1) == line_break);
        if (length > 2 * piece_length) {
            edit();
            cursor.setPosition(block.position() +
                               static_cast<int>(cut_point(ShownText{block.text()}, 0)));
            cursor.insertBlock();
            block = cursor.block();
        } else if (bad_seam) {
            // Joined, and cut again at a better place if too long: the cut is not looked at
            // again, so a text with no better place cannot loop.
            edit();
            cursor.setPosition(seam);
            cursor.deleteChar();
            block = cursor.block();
        } else {
            block = next;
        }
    }
    if (editing) cursor.endEditBlock();
    setting_ = false;
}

bool TMemo::event(QEvent* event) {
    if (font_height_set(event)) apply_font(this);
    return QPlainTextEdit::event(event);
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    guarded([&] { press(event); });
}

void TMemo::press(QKeyEvent* event) {
    QTextCursor cursor = textCursor();
    const int key = event->key();
    const auto modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool back = key == Qt::Key_Backspace && modifiers == Qt::NoModifier;
    const bool forth = key == Qt::Key_Delete && modifiers == Qt::NoModifier;
    const bool typing = is_plain_typing(event);
    const int length = cursor.block().length() - 1;
    const int at = cursor.positionInBlock();
    const bool near_a_seam = at <= 2 || length - at <= 2 || length >= 2 * piece_length - 1;
    // Qt merges a run of typing or deleting into one undo step that nothing can join later. An
    // edit that may leave the pieces to put in order is made here, as a step of its own; the
    // widget's own Enter would only add a seam, and Shift+Enter too is a plain break.
    if (!isReadOnly() &&
        (enter || ((typing || back || forth) && (cursor.hasSelection() || near_a_seam)))) {
        cursor.beginEditBlock();
        if (enter) {
            cursor.insertText(QString(QChar(line_break)));
        } else if (typing) {
            cursor.insertText(normalise_entry(event->text(), line_break));
        } else if (cursor.hasSelection()) {
            cursor.removeSelectedText();
        } else if (back) {
            // Beside a seam, deleting takes the character beyond it.
            while (cursor.atBlockStart() && cursor.block().previous().isValid())
                cursor.movePosition(QTextCursor::PreviousCharacter);
            cursor.deletePreviousChar();
        } else {
            while (cursor.atBlockEnd() && cursor.block().next().isValid())
                cursor.movePosition(QTextCursor::NextCharacter);
            cursor.deleteChar();
        }
        cursor.endEditBlock();
        setTextCursor(cursor);
        return;
    }
    if (typing) {
        const QString shown = normalise_entry(event->text(), line_break);
        if (shown != event->text()) {
            insertPlainText(shown);
            return;
        }
    }
    // Both sides of a seam are the same place in the text: a move that only crossed seams is
    // taken once more.
    const auto place = [this](int position) {
        return position - document()->findBlock(position).blockNumber();
    };
    const int revision = document()->revision();
    const int before = cursor.position();
    QPlainTextEdit::keyPressEvent(event);
    for (int again = 0; again < 2; ++again) {
        const int after = textCursor().position();
        if (document()->revision() != revision || after == before || place(after) != place(before))
            break;
        QPlainTextEdit::keyPressEvent(event);
    }
}

void TMemo::inputMethodEvent(QInputMethodEvent* event) {
    guarded([&] {
        const QString shown = normalise_entry(event->commitString(), line_break);
        if (shown == event->commitString()) {
            QPlainTextEdit::inputMethodEvent(event);
            return;
        }
        QInputMethodEvent mapped(event->preeditString(), event->attributes());
        mapped.setCommitString(shown, event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&mapped);
    });
}

void TMemo::dropEvent(QDropEvent* event) {
    guarded([&] { QPlainTextEdit::dropEvent(event); });
}

void TMemo::contextMenuEvent(QContextMenuEvent* event) {
    guarded([&] { QPlainTextEdit::contextMenuEvent(event); });
}

void TMemo::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) return;
    const QString text = source->text();
    const QTextCursor cursor = textCursor();
    const qsizetype kept =
        document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
    if (text.size() > max_length - kept) {
        // "pane" is the word the user knows this control by.
        ShowMessage("The text is too long to paste: a pane holds at most " +
                    std::to_string(max_length) + " characters.");
        return;
    }
    insert(normalise_entry(text, line_break));
}

// Puts a shown text in place of the selection, as one edit, already cut into pieces.
void TMemo::insert(const QString& shown) {
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insert_pieces(cursor, ShownText{shown},
                  [&shown](qsizetype from, qsizetype to) { return shown.sliced(from, to - from); });
    cursor.endEditBlock();
    setTextCursor(cursor);
}

QMimeData* TMemo::createMimeDataFromSelection() const {
    auto* selection = new QMimeData;
    selection->setText(joined(textCursor().selectedText()));
    return selection;
}
