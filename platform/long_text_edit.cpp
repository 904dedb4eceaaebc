// SPDX-License-Identifier: MIT
#include "platform/long_text_edit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyleHints>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/code_page.h"
#include "platform/guard.h"
#include "platform/messages.h"
#include "platform/text_view/accessible.h"
#include "platform/text_view/words.h"

namespace {

// Room around the text, as a plain text widget leaves it.
constexpr int margin = 4;

QString menu_text(const char* text, QKeySequence::StandardKey key) {
    QString shown = QCoreApplication::translate("QWidgetTextControl", text);
    const QKeySequence sequence(key);
    if (!sequence.isEmpty()) shown += u'\t' + sequence.toString(QKeySequence::NativeText);
    return shown;
}

}  // namespace

// ---- The text ----

// ---- Construction, reading and setting ----

LongTextEdit::LongTextEdit(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    set_width_and_font(true);
    install_text_view_accessibility();
}

LongTextEdit::~LongTextEdit() = default;

std::string LongTextEdit::GetText() const {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(length() + length() / 32));
    text_.visit(0, length(), [&bytes](QStringView run, qsizetype) {
        append_display_bytes(bytes, run);
        return true;
    });
    return bytes;
}

void LongTextEdit::SetText(std::string_view text) {
    // Shown piece by piece into the view's own memory: a long text is never shown whole once
    // more beside it. No piece ends inside a CR LF.
    constexpr std::size_t piece = 16 * 1024;
    const bool had_selection = anchor_ != position_;
    put(
        0, length(), static_cast<qsizetype>(text.size()),
        [text](PieceTable& buffer) {
            for (std::size_t from = 0; from < text.size();) {
                std::size_t to = std::min(text.size(), from + piece);
                if (text[to - 1] == '\r' && to < text.size()) ++to;
                buffer.write(bytes_to_display(text.substr(from, to - from)));
                from = to;
            }
        },
        Step::other, Record::none, News::whole);
    clearUndoRedoStacks();
    // The platform's document drops a selection as it empties itself, and says so once the new
    // text is in.
    if (had_selection && QAccessible::isActive()) {
        QAccessibleTextSelectionEvent dropped(this, -1, -1);
        QAccessible::updateAccessibility(&dropped);
    }
    const bool caret_moves = position_ != 0;
    move_to(0, false);
    if (!caret_moves && QAccessible::isActive()) {
        QAccessibleTextCursorEvent caret(this, 0);
        QAccessible::updateAccessibility(&caret);
    }
}

void LongTextEdit::clearUndoRedoStacks() {
    history_.clear();
}

QString LongTextEdit::toPlainText() const {
    return text(0, length());
}

QString LongTextEdit::text(qsizetype from, qsizetype to) const {
    from = std::clamp(from, qsizetype{0}, length());
    to = std::clamp(to, from, length());
    return text_.slice(from, to);
}

qsizetype LongTextEdit::length() const {
    return text_.size();
}

void LongTextEdit::setSelection(qsizetype anchor, qsizetype position) {
    anchor_ = std::clamp(anchor, qsizetype{0}, length());
    move_to(position, true);
}

std::pair<qsizetype, qsizetype> LongTextEdit::wordAt(qsizetype position) const {
    return word_at(text_, position);
}

std::pair<qsizetype, qsizetype> LongTextEdit::textLineAt(qsizetype position) const {
    return logical_line_at(text_, position);
}

QString LongTextEdit::selectedText() const {
    return text(std::min(anchor_, position_), std::max(anchor_, position_));
}

// ---- The one way in ----

void LongTextEdit::enter(QStringView typed) {
    replace(std::min(anchor_, position_), std::max(anchor_, position_), typed);
}

void LongTextEdit::replace(qsizetype from, qsizetype to, QStringView typed, Refusal refusal) {
    // A text that could not fit even with its breaks halved is refused before it is mapped.
    take(from, to, typed, Step::other, Source::paste, refusal);
}

void LongTextEdit::take(qsizetype from, qsizetype to, QStringView typed, Step::Kind kind,
                        Source source, Refusal refusal) {
    // An entered text is never longer as the view holds it; one beyond the limit even with
    // every line break halved is refused before it is mapped.
    if (!fits(from, to, typed.size() / 2, source, refusal)) return;
    // Cut where the pieces map as the whole would. A piece that must be composed is composed
    // here; the others are mapped straight into the view's memory, never copied whole.
    constexpr qsizetype piece = 16 * 1024;
    std::vector<QString> pieces;
    qsizetype most = 0;
    for (qsizetype at = 0; at < typed.size();) {
        qsizetype end = std::min(typed.size(), at + piece);
        while (end < typed.size() && !entry_splits_between(typed[end - 1], typed[end])) ++end;
        const QStringView part = typed.sliced(at, end - at);
        pieces.push_back(needs_composing(part)
                             ? part.toString().normalized(QString::NormalizationForm_C)
                             : QString::fromRawData(part.data(), part.size()));
        most += pieces.back().size();
        at = end;
    }
    // Mapping never lengthens a piece: only near the limit is the exact length needed.
    if (most > room(from, to)) {
        std::vector<char16_t> scratch;
        qsizetype exact = 0;
        for (const QString& part : pieces) {
            scratch.resize(static_cast<std::size_t>(part.size()));
            exact += write_entry(part, scratch.data());
        }
        if (!fits(from, to, exact, source, refusal)) return;
        most = exact;
    }
    put(
        from, to, most,
        [&pieces](PieceTable& buffer) {
            for (QString& part : pieces) {
                buffer.wrote(write_entry(part, buffer.next()));
                part = QString();
            }
        },
        kind, Record::step);
}

qsizetype LongTextEdit::room(qsizetype from, qsizetype to) const {
    return max_length - (length() - (to - from));
}

bool LongTextEdit::fits(qsizetype from, qsizetype to, qsizetype added, Source source,
                        Refusal refusal) {
    if (added <= room(from, to)) return true;
    const std::string most = std::to_string(max_length);
    std::string message =
        source == Source::keys
            ? "This field is full: it holds at most " + most + " characters."
            : "The text is too long to paste: a field holds at most " + most + " characters.";
    if (refusal == Refusal::at_once) {
        ShowMessage(message);
        return false;
    }
    // Told from the event loop: the box's own loop would hold the caller inside its call. Told
    // even if this view is gone by then, as the entry was lost all the same.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [message = std::move(message)] { Guarded([&] { ShowMessage(message); }); },
        Qt::QueuedConnection);
    return false;
}

// The platform's widget knows its top line by its paragraph's number and its line in that
// paragraph, and keeps both over an edit. Only an edit above the line can move either, or one
// that takes what the line held of its paragraph.
LongTextEdit::TopLine LongTextEdit::top_line_before(qsizetype from) {
    const qsizetype top_begins = top_start();
    if (top_begins < 0) return {};
    if (from >= top_begins) {
        TopLine top{true, true, top_};
        top.inside_paragraph = top_inside_paragraph();
        return top;
    }
    int first = top_;
    while (first > 0 && !starts_paragraph(first)) --first;
    const qsizetype start = lines_[static_cast<std::size_t>(first)];
    TopLine top{true, false, top_};
    top.paragraph = start;
    top.breaks_after_edit = from < start ? breaks(from, start, start - from) : 0;
    top.line_in_paragraph = top_ - first;
    return top;
}

void LongTextEdit::keep_top_line(const TopLine& top, qsizetype from) {
    if (!top.known) return;
    if (top.below) {
        // The lines above stand as they were; the top line may be gone from its paragraph.
        if (top.inside_paragraph &&
            (top.line >= lines_until(top.line + 1) || starts_paragraph(top.line)))
            lose_top_line(top.line - 1, top.line, true, top.line);
        return;
    }
    // The paragraph of that number now begins after as many breaks from the edit on.
    qsizetype start = top.breaks_after_edit == 0 ? top.paragraph : from;
    for (qsizetype found = 0; found < top.breaks_after_edit; ++start) {
        if (start >= length()) {
            // There are fewer paragraphs now: the widget stands at the last page, whole
            // pixels, until it scrolls to its caret.
            wrap_until(length(), 0);
            fracture_ = 0;
            top_ = last_top(static_cast<int>(lines_.size()) - 1);
            return;
        }
        found += text_.at(start) == u'\n';
    }
    const int first = lineAt(start);
    const int line = first + top.line_in_paragraph;
    int lines = 1;
    while (lines <= top.line_in_paragraph && first + lines < lines_until(first + lines + 1) &&
           !starts_paragraph(first + lines))
        ++lines;
    if (lines == top.line_in_paragraph) return lose_top_line(first, first + lines, true, line);
    if (lines < top.line_in_paragraph) return lose_top_line(first, first, false, line);
    top_ = std::min(line, lines_until(line) - 1);
}

// The edit left the top paragraph no line of the top line's number. The widget then takes the
// visual line of the number it had for its top, `wanted`, scrolling there from where it
// believes it stands: at `believed_line`'s top, or just below the line before it where the
// paragraph lost only its top line; no margin counts. Lines are reckoned from line `from`. A
// scroll of less than a pixel keeps no fraction.
void LongTextEdit::lose_top_line(int from, int believed_line, bool below_that_line, int wanted) {
    top_ = from;
    const qreal believed = line_y(believed_line) - (below_that_line ? line_height_ - spacing_ : 0);
    const int top = std::min({wanted, lines_until(wanted) - 1, last_top(wanted)});
    fracture_ = fraction_after(believed + fracture_, top);
    top_ = top;
}

// The top line where it lies in the text's first paragraph, and none where it lies further on.
LongTextEdit::TopLine LongTextEdit::top_line_in_first_paragraph() const {
    const qsizetype start = top_start();
    if (start < 0 || has_break(0, start)) return {};
    TopLine top{true, false, top_};
    top.line_in_paragraph = top_;
    return top;
}

// A text set whole: the platform's document first empties itself, and its widget finds its top
// line in the empty text before the new text goes in after it. A top line past the first
// paragraph is gone with it: the view stands at the top in whole pixels. One past the first
// line scrolls back to the top from where the widget believes it stands: below the empty
// line's bottom where it was the second line, else at the text's top.
void LongTextEdit::top_line_over_a_new_text(const TopLine& top) {
    top_ = 0;
    if (!top.known) {
        fracture_ = 0;
        return;
    }
    const int line = top.line_in_paragraph;
    if (line == 0) return;
    fracture_ = fraction_scrolled((line == 1 ? spacing_ : 0) + fracture_, -margin);
}

// How many line breaks [from, to) holds, counting no further than `most`.
qsizetype LongTextEdit::breaks(qsizetype from, qsizetype to, qsizetype most) const {
    qsizetype found = 0;
    text_.visit(from, to, [&](QStringView run, qsizetype) {
        for (qsizetype i = 0; i < run.size() && found < most; ++i) found += run[i] == u'\n';
        return found < most;
    });
    return found;
}

bool LongTextEdit::has_break(qsizetype from, qsizetype to) const {
    bool found = false;
    text_.visit(from, to, [&](QStringView run, qsizetype) {
        found = run.contains(u'\n');
        return !found;
    });
    return found;
}

void LongTextEdit::put_shown(qsizetype from, qsizetype to, const QString& shown, Step::Kind kind) {
    put(
        from, to, shown.size(), [&shown](PieceTable& buffer) { buffer.write(shown); }, kind,
        Record::step);
}

// The one edit all text goes through, typed, pasted, dropped, set or undone: [from, to) gives
// way to the pieces, at most `most` characters. It is an undo step, or joins the last one as a
// run of typing or of deleting does in the platform's text widgets.
void LongTextEdit::put(qsizetype from, qsizetype to, qsizetype most, const Pieces& pieces,
                       Step::Kind kind, Record record, News news) {
    // All that may run out of memory comes before the text changes: the removed text, room for
    // the undo step, the new text itself. Once it is in, nothing more is asked for.
    const bool caret_kept = std::exchange(caret_kept_at_edit_, false);
    const bool telling = QAccessible::isActive();
    const QString removed = record == Record::step || (telling && news == News::edit)
                                ? text_.slice(from, to)
                                : QString();
    std::optional<UndoHistory::Entry> entry;
    if (record == Record::step) entry = history_.plan(kind, from, to, removed, caret_kept);
    const TopLine top = news == News::whole ? top_line_in_first_paragraph() : top_line_before(from);
    const qsizetype before = length();
    text_.open(from, to, most);
    try {
        pieces(text_);
    } catch (...) {
        text_.discard();
        throw;
    }
    text_.close();
    const qsizetype added = length() - (before - (to - from));
    if (added == 0 && from == to) return;
    ++revision_;
    rewrap(from, to, from + added);
    if (news == News::whole)
        top_line_over_a_new_text(top);
    else
        keep_top_line(top, from);
    view_after_edit_ = {top_, fracture_};
    for (auto* clicked : {&clicked_word_, &clicked_line_}) follow_edit(*clicked, from, to, added);

    if (entry) {
        // Typing goes on in the same step after an entry, unless it ended with a line break.
        const bool ends_line = added > 0 && text_.at(from + added - 1) == u'\n';
        history_.record(std::move(*entry), added, ends_line);
    }
    if (telling) {
        // The text has changed: a screen reader that misses the news for want of memory asks
        // again, the edit stands.
        try {
            if (news == News::whole)
                tell_whole(to - from, added);
            else
                tell_change(from, removed, added, record == Record::step);
        } catch (const std::bad_alloc&) {
        }
    }
    // The platform's document moves the caret and the anchor along with an edit at them or
    // before them, and then tells of the caret, moved or not, and of a selection the edit took.
    // Its caret hears nothing of an edit that starts where it stands and keeps it there (a
    // removal that runs on after it: Delete, Ctrl+Backspace, a selection made backwards; and the
    // undoing of Delete), and a run of pages goes on across it.
    const auto follow = [&](qsizetype at) {
        if (at < from) return at;
        return at < to ? from + added : at - (to - from) + added;
    };
    const bool caret_hears = !caret_kept && position_ >= from;
    if (caret_hears) paging_y_kept_ = false;
    const bool had_selection = anchor_ != position_;
    position_ = follow(position_);
    anchor_ = follow(anchor_);
    // A text set whole tells its caret anew once it is in.
    const bool tells_caret = telling && news == News::edit;
    if (tells_caret && caret_hears) {
        QAccessibleTextCursorEvent caret(this, static_cast<int>(position_));
        QAccessible::updateAccessibility(&caret);
    }
    if (tells_caret && had_selection && anchor_ == position_) {
        QAccessibleTextSelectionEvent selection(this, static_cast<int>(anchor_),
                                                static_cast<int>(position_));
        QAccessible::updateAccessibility(&selection);
    }
    viewport()->update();
    emit textChanged();
    if (caret_hears) emit cursorPositionChanged();
    if (record == Record::step) move_to(from + added, false);
}

// Tells assistive technology of a change as the platform's text widget tells it: an insertion,
// a removal, or both as one update. Lines pasted at the start of a line are told as that line
// taken out and put back with them in front, its break (or the text's end) counted.
void LongTextEdit::tell_change(qsizetype from, const QString& removed, qsizetype added,
                               bool entered) {
    const auto at = static_cast<int>(from);
    // A line break entered on an empty line (not redone): the platform's document first tells
    // that line as changed, with the character after it (none at the text's end).
    const qsizetype after = from + added;
    if (entered && removed.isEmpty() && added == 1 && text_.at(from) == u'\n' &&
        (from == 0 || text_.at(from - 1) == u'\n') &&
        (after == length() || text_.at(after) == u'\n')) {
        QAccessibleTextUpdateEvent empty(this, at, QStringLiteral(" "),
                                         text(after, std::min(after + 1, length())));
        QAccessible::updateAccessibility(&empty);
    }
    if (removed.isEmpty() && added > 1 && (from == 0 || text_.at(from - 1) == u'\n') &&
        has_break(from, from + added)) {
        qsizetype end = from + added;
        while (end < length() && text_.at(end) != u'\n') ++end;
        const qsizetype line = end - (from + added) + 1;
        QAccessibleTextUpdateEvent event(this, at, QString(line, u' '),
                                         text(from, from + added + line));
        QAccessible::updateAccessibility(&event);
    } else if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(this, at, text(from, from + added));
        QAccessible::updateAccessibility(&event);
    } else if (added == 0) {
        QAccessibleTextRemoveEvent event(this, at, removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(this, at, removed, text(from, from + added));
        QAccessible::updateAccessibility(&event);
    }
}

// A text set whole is told as the platform's text widget tells it: the old text taken out with
// the text's end counted, then the new one put in (an empty one before); SetText then tells the
// caret anew.
void LongTextEdit::tell_whole(qsizetype removed, qsizetype added) {
    QAccessibleTextRemoveEvent gone(this, 0, QString(removed + 1, u' '));
    QAccessibleTextInsertEvent put_in(this, 0, text(0, added));
    if (added == 0) QAccessible::updateAccessibility(&put_in);
    QAccessible::updateAccessibility(&gone);
    if (added > 0) QAccessible::updateAccessibility(&put_in);
}

void LongTextEdit::undo() {
    Guarded([&] {
        if (!history_.can_undo()) return;
        const qsizetype began = position_;
        qsizetype caret = 0;
        bool chained = true;
        while (history_.can_undo() && chained) {
            Step& step = history_.to_undo();
            QString inserted = text_.slice(step.at, step.at + step.length);
            caret_kept_at_edit_ = step.caret_kept;
            put(
                step.at, step.at + step.length, step.removed.size(),
                [&step](PieceTable& buffer) { buffer.write(step.removed); }, step.kind,
                Record::none);
            step.inserted = std::move(inserted);
            history_.undone();
            caret = step.at + step.removed.size();
            chained = step.chained;
        }
        // Typing where the step now last done ends joins it, as in the platform's widgets.
        history_.resume_run();
        move_to_after_undo(began, caret);
    });
}

void LongTextEdit::redo() {
    Guarded([&] {
        if (!history_.can_redo()) return;
        const qsizetype began = position_;
        qsizetype caret = 0;
        do {
            Step& step = history_.to_redo();
            put(
                step.at, step.at + step.removed.size(), step.length,
                [&step](PieceTable& buffer) { buffer.write(step.inserted); }, step.kind,
                Record::none);
            history_.redone();
            step.inserted = QString();
            caret = step.at + step.length;
        } while (history_.can_redo() && history_.to_redo().chained);
        history_.end_run();
        move_to_after_undo(began, caret);
    });
}

// The platform's widget tells of its caret once more after an undo or a redo that ends it
// elsewhere than it began, though its document told of it where the edit left it.
void LongTextEdit::move_to_after_undo(qsizetype began, qsizetype caret) {
    const bool told_again = caret == position_ && caret != began;
    move_to(caret, false);
    if (told_again && QAccessible::isActive()) {
        QAccessibleTextCursorEvent event(this, static_cast<int>(position_));
        QAccessible::updateAccessibility(&event);
    }
}

// ---- Clipboard and drag and drop ----

QMimeData* LongTextEdit::selection_mime() const {
    auto* mime = new QMimeData;
    mime->setText(selectedText());
    return mime;
}

void LongTextEdit::copy() const {
    Guarded([&] {
        if (anchor_ == position_) return;
        QApplication::clipboard()->setMimeData(selection_mime());
    });
}

void LongTextEdit::cut() {
    Guarded([&] {
        if (anchor_ == position_) return;
        copy();
        caret_kept_at_edit_ = position_ < anchor_;
        put_shown(std::min(anchor_, position_), std::max(anchor_, position_), QString(),
                  Step::other);
        history_.end_run();
    });
}

void LongTextEdit::paste() {
    Guarded([&] {
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        if (mime && mime->hasText()) {
            enter(mime->text());
        }
    });
}

// As in the platform's text widget, the view stays where it is, and assistive technology hears
// of the selection alone.
void LongTextEdit::selectAll() {
    Guarded([&] {
        if (anchor_ == 0 && position_ == length()) return;
        const qsizetype old_position = position_;
        anchor_ = 0;
        position_ = length();
        wanted_x_ = -1;
        viewport()->update();
        // A run of pages goes on across it, as in the platform's widget.
        if (position_ != old_position) emit cursorPositionChanged();
        if (!QAccessible::isActive()) return;
        QAccessibleTextSelectionEvent selection(this, 0, static_cast<int>(position_));
        QAccessible::updateAccessibility(&selection);
    });
}

// A selection made by keys or the mouse is offered to other programs as the X11 primary
// selection, where the platform has one, as the platform's text widgets do.
void LongTextEdit::offer_selection() const {
    if (anchor_ == position_ || !QApplication::clipboard()->supportsSelection()) return;
    QApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
}

void LongTextEdit::insert_mime(const QMimeData* source, qsizetype at) {
    if (!source || !source->hasText()) return;
    replace(at, at, source->text());
}

void LongTextEdit::dragEnterEvent(QDragEnterEvent* event) {
    Guarded([&] {
        if (event->mimeData()->hasText()) {
            event->acceptProposedAction();
        } else {
            event->ignore();
        }
    });
}

void LongTextEdit::dragMoveEvent(QDragMoveEvent* event) {
    Guarded([&] {
        if (!event->mimeData()->hasText()) {
            event->ignore();
            return;
        }
        drop_position_ = positionAt(event->position().toPoint());
        event->acceptProposedAction();
        viewport()->update();
    });
}

void LongTextEdit::dragLeaveEvent(QDragLeaveEvent* /*event*/) {
    Guarded([&] {
        drop_position_ = -1;
        viewport()->update();
    });
}

void LongTextEdit::dropEvent(QDropEvent* event) {
    Guarded([&] {
        drop_position_ = -1;
        if (!event->mimeData()->hasText()) {
            event->ignore();
            return;
        }
        qsizetype at = positionAt(event->position().toPoint());
        const qsizetype start = std::min(anchor_, position_);
        const qsizetype end = std::max(anchor_, position_);
        const bool own_move = event->source() == this && event->dropAction() == Qt::MoveAction &&
                              !(event->modifiers() & Qt::ControlModifier);
        if (own_move) {
            // Moved within the view: the source goes here, as one undo step of two edits.
            if (at >= start && at <= end) {
                event->setDropAction(Qt::CopyAction);
                event->accept();
                move_to(at, false);
                return;
            }
            const QString moved = selectedText();
            put_shown(start, end, QString(), Step::other);
            if (at > end) at -= end - start;
            try {
                put_shown(at, at, moved, Step::other);
            } catch (...) {
                // The text goes back where it was, and the step that took it away goes too.
                undo();
                history_.drop_undone();
                setSelection(start, end);
                throw;
            }
            history_.chain_last();
            history_.end_run();
            setSelection(at, at + moved.size());
            event->setDropAction(Qt::CopyAction);
            event->accept();
            return;
        }
        anchor_ = position_ = at;
        insert_mime(event->mimeData(), at);
        history_.end_run();
        event->acceptProposedAction();
        setFocus(Qt::MouseFocusReason);
    });
}

// ---- Keyboard ----

bool LongTextEdit::event(QEvent* event) {
    return Guarded(false, [&]() -> bool {
        if (event->type() == QEvent::ShortcutOverride &&
            takes_before_shortcuts(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QAbstractScrollArea::event(event);
    });
}

void LongTextEdit::keyPressEvent(QKeyEvent* event) {
    Guarded([&] {
        press(event);
        if (event->isAccepted()) restart_blink();
    });
}

void LongTextEdit::press(QKeyEvent* event) {
    event->accept();
    const KeyAction action = key_action(*event);
    switch (action.command) {
        case KeyCommand::none:
            return event->ignore();
        case KeyCommand::type:
            take(std::min(anchor_, position_), std::max(anchor_, position_), event->text(),
                 anchor_ == position_ ? Step::typing : Step::other, Source::keys);
            return;
        case KeyCommand::line_break:
            put_shown(std::min(anchor_, position_), std::max(anchor_, position_),
                      QStringLiteral("\n"), Step::other);
            history_.end_run();
            return;
        case KeyCommand::delete_back:
        case KeyCommand::delete_forward:
            delete_key(action.command == KeyCommand::delete_forward, false);
            return show_caret();
        case KeyCommand::copy:
            return copy();
        case KeyCommand::select_all:
            selectAll();
            return offer_selection();
        case KeyCommand::undo:
            undo();
            break;
        case KeyCommand::redo:
            redo();
            break;
        case KeyCommand::cut:
            cut();
            break;
        case KeyCommand::paste:
            paste();
            break;
        case KeyCommand::delete_word_back:
        case KeyCommand::delete_word_forward:
            delete_key(action.command == KeyCommand::delete_word_forward, true);
            break;
        case KeyCommand::delete_to_line_end:
            delete_to_line_end();
            break;
        default:
            return move(action);
    }
    // As in the platform's widget, an edit key shows the caret afterwards, whether it edited or
    // not, and offers what is then selected as the primary selection; copying and selecting all
    // leave the view where it is.
    show_caret();
    offer_selection();
}

void LongTextEdit::delete_key(bool forward, bool words) {
    qsizetype from = std::min(anchor_, position_);
    qsizetype to = std::max(anchor_, position_);
    const bool selection = from != to;
    if (!selection) {
        if (forward) {
            to = words ? next_word(text_, position_) : std::min(position_ + 1, length());
        } else {
            from = words ? previous_word(text_, position_) : std::max(position_ - 1, qsizetype{0});
        }
    }
    if (from == to) {
        // As the platform's widget, a character key that deletes nothing still starts the caret's
        // column afresh.
        if (!words) wanted_x_ = -1;
        return;
    }
    // Deleting a line break is a step of its own, as in the platform's widgets.
    const Step::Kind kind = selection || words || has_break(from, to) ? Step::other
                            : forward                                 ? Step::forward_delete
                                                                      : Step::backspace;
    caret_kept_at_edit_ = selection ? position_ < anchor_ : forward != words;
    put_shown(from, to, QString(), kind);
    if (kind == Step::other) history_.end_run();
}

// From the anchor to the end of the caret's line; never the line break. With nothing between,
// the caret still goes to the line's end, as in the platform's widgets.
void LongTextEdit::delete_to_line_end() {
    const qsizetype end = logical_line_at(text_, position_).second;
    // At the line's end already, the platform's widget does and tells nothing.
    if (anchor_ == end && position_ == end) return;
    if (anchor_ == end) return move_to(end, true);
    put_shown(std::min(anchor_, end), std::max(anchor_, end), QString(), Step::other);
    history_.end_run();
}

// Caret moves; with Shift they carry the selection.
void LongTextEdit::move(KeyAction action) {
    const bool select = action.select;
    const qsizetype from = std::min(anchor_, position_);
    const qsizetype to = std::max(anchor_, position_);
    const bool had_selection = from != to;
    switch (action.command) {
        case KeyCommand::char_left:
            move_to(!select && had_selection ? from : std::max(position_ - 1, qsizetype{0}),
                    select);
            break;
        case KeyCommand::char_right:
            move_to(!select && had_selection ? to : std::min(position_ + 1, length()), select);
            break;
        case KeyCommand::word_left:
            move_to(previous_word(text_, position_), select);
            break;
        case KeyCommand::word_right:
            move_to(next_word(text_, position_), select);
            break;
        case KeyCommand::line_start:
            move_to(lineStart(lineAt(position_)), select);
            break;
        case KeyCommand::line_end:
            move_to(end_of_line(lineAt(position_)), select);
            break;
        case KeyCommand::text_start:
            move_to(0, select);
            break;
        case KeyCommand::text_end:
            move_to(length(), select);
            break;
        case KeyCommand::line_up:
        case KeyCommand::line_down: {
            const qreal x = cursor_x();
            const int target = lineAt(position_) + (action.command == KeyCommand::line_up ? -1 : 1);
            if (target < 0 || target >= lines_until(target)) {
                // Past the first or last line a selection still reaches the end; either way the
                // caret shows.
                if (select) move_to(action.command == KeyCommand::line_up ? 0 : length(), true);
                show_caret();
                break;
            }
            move_to(position_in_line(target, x), select, true);
            wanted_x_ = x;
            break;
        }
        case KeyCommand::page_up:
        case KeyCommand::page_down:
            page(action.command == KeyCommand::page_down, select);
            // A page that only moves offers nothing, not even a selection it could not drop.
            if (!select) return;
            break;
        default:
            return;
    }
    offer_selection();
}

// A page on, as the platform's plain text widget pages. Down, the view's top goes to the first
// line the page did not show whole, up, to the line a page above it; the caret then moves line
// by line, its column kept, until it is as far down the screen as it was when paging began (kept
// over a run of pages, as long as nothing else moves the caret). With the rest of the text on
// screen the caret goes to the last line, and from the very top to the first.
void LongTextEdit::page(bool down, bool select) {
    ensure_visible();
    // In the widget's own reckoning, in fractions of a pixel from the top line's top.
    const qreal fraction = line_height_ - spacing_;
    const auto exists = [this](int l) { return l < lines_until(l); };
    const qreal view = view_after(top_);
    const int height = viewport()->height();
    int line = lineAt(position_);
    if (!paging_y_kept_) paging_y_ = line_y(line) - view;
    qreal screen_y = paging_y_;
    int top = top_;
    qreal target = 0;
    if (down) {
        const qreal bottom = view + height;
        int cut = top_;
        bool rest_shows = false;
        for (;; ++cut) {
            const qreal line_bottom = line_y(cut) + height_of(cut);
            if (!exists(cut + 1)) {
                rest_shows = line_bottom + margin <= bottom;
                break;
            }
            if (line_bottom - fraction > bottom ||
                (starts_paragraph(cut + 1) && line_bottom > bottom))
                break;
        }
        if (rest_shows)
            screen_y = bottom;  // to the last line; the widget counts the view's top in twice
        else
            top = std::min(cut, last_top(cut));
        target = screen_y + view_after(top);
    } else {
        const qreal wanted = view - height;
        int first = top_;
        while (first > 0 && line_y(first - 1) >= wanted) --first;
        // A page up that ends inside the paragraph above the top one starts at its last line.
        bool top_paragraph = first > 0 && starts_paragraph(first);
        for (int l = first + 1; top_paragraph && l <= top_; ++l)
            top_paragraph = !starts_paragraph(l);
        if (top_paragraph) --first;
        if (top_ == 0) screen_y = 0;
        top = std::min(first, last_top(first));
        target = screen_y + view_after(top);
    }
    // Line by line, as long as each step moves the caret.
    const qreal x = cursor_x();
    qsizetype at = position_;
    do {
        const int next = line + (down ? 1 : -1);
        if (next < 0 || !exists(next)) break;
        const qsizetype to = position_in_line(next, x);
        if (to == at) break;
        at = to;
        line = lineAt(at);
    } while (down ? line_y(line) < target : line_y(line) > target);
    set_top(top);
    viewport()->update();
    // Where the caret cannot move, the widget leaves it as it was, selection and all; either
    // way it then shows the caret's line whole.
    if (at != position_)
        move_to(at, select, true);
    else
        ensure_visible();
    wanted_x_ = x;
    paging_y_kept_ = true;
}

void LongTextEdit::show_caret() {
    ensure_visible();
    viewport()->update();
}

void LongTextEdit::move_to(qsizetype position, bool keep_anchor, bool keep_x, Told told,
                           Scroll scroll) {
    const qsizetype old_position = position_;
    const bool had_selection = anchor_ != position_;
    position_ = std::clamp(position, qsizetype{0}, length());
    if (!keep_anchor) anchor_ = position_;
    if (!keep_x) wanted_x_ = -1;
    if (scroll == Scroll::to_caret) ensure_visible();
    viewport()->update();
    if (position_ != old_position) {
        paging_y_kept_ = false;
        emit cursorPositionChanged();
    }
    if (!QAccessible::isActive()) return;
    // As the platform's text widget tells it: the caret when it moved, then, for a move that
    // selects, the selection from its anchor to the caret, even where nothing moved, and for
    // one that drops a selection, the empty one at the caret, even where the caret stays. A
    // click inside a selection tells the dropped selection first.
    QAccessibleTextCursorEvent cursor(this, static_cast<int>(position_));
    QAccessibleTextSelectionEvent selection(this, static_cast<int>(anchor_),
                                            static_cast<int>(position_));
    const bool moved = position_ != old_position;
    if (told == Told::selection_first && had_selection) {
        QAccessible::updateAccessibility(&selection);
        if (moved) QAccessible::updateAccessibility(&cursor);
        return;
    }
    if (moved) QAccessible::updateAccessibility(&cursor);
    if (keep_anchor || had_selection) QAccessible::updateAccessibility(&selection);
}

// ---- Wrapping ----

// A new font or width: the lines are found again, and a new font measured again when a line
// is next wrapped. An empty view measures nothing, so a window starts without it.
void LongTextEdit::set_width_and_font(bool font_changed) {
    if (font_changed) breaker_.set_font(font());
    // A line of the platform's plain text layout takes the font's leading too, where it has one.
    const QFontMetricsF metrics(font());
    spacing_ = metrics.height() + std::max(qreal(0), metrics.leading());
    line_height_ = std::max(1, static_cast<int>(std::ceil(spacing_)));
    width_ = viewport()->width() - 2 * margin;
    breaker_.set_width(width_);
    const qsizetype top = lines_.empty() ? 0 : lines_[static_cast<std::size_t>(top_)];
    lines_.assign(1, 0);
    wrapped_ = false;
    top_ = lineAt(top);
    fracture_ = 0;
    viewport()->update();
}

void LongTextEdit::wrap_until(qsizetype position, int line) {
    if (wrapped_) return;
    LineBreaker::Finder finder(breaker_);
    while (!wrapped_ && (lines_.back() <= position ||
                         static_cast<qsizetype>(lines_.size()) <= qsizetype{line} + 1)) {
        const qsizetype next = finder.next(lines_.back());
        if (next < 0) {
            wrapped_ = true;
        } else {
            lines_.push_back(next);
        }
    }
}

// After [from, old_to) became [from, new_to): the visual lines from the one before the edit
// are found again until one begins where an old one did, and the old ones after it are moved
// along. Where none does within a few screens, the rest is found again when it is needed.
void LongTextEdit::rewrap(qsizetype from, qsizetype old_to, qsizetype new_to) {
    const qsizetype delta = new_to - old_to;
    auto first = std::upper_bound(lines_.begin(), lines_.end(), from) - lines_.begin() - 1;
    if (first > 0) --first;
    try {
        const auto keep = lines_.begin() + first + 1;
        auto old = std::lower_bound(keep, lines_.end(), old_to);
        const std::size_t enough = static_cast<std::size_t>(2 * visible_lines() + 64);
        std::vector<qsizetype> fresh;
        LineBreaker::Finder finder(breaker_);
        qsizetype start = lines_[static_cast<std::size_t>(first)];
        for (;;) {
            const qsizetype next = finder.next(start);
            if (next < 0) {
                wrapped_ = true;
                old = lines_.end();
                break;
            }
            if (next >= new_to) {
                while (old != lines_.end() && *old + delta < next) ++old;
                if (old != lines_.end() && *old + delta == next) {
                    for (auto i = old; i != lines_.end(); ++i) *i += delta;
                    break;
                }
            }
            fresh.push_back(next);
            if (fresh.size() > enough || (next >= new_to && old == lines_.end())) {
                wrapped_ = false;
                old = lines_.end();
                break;
            }
            start = next;
        }
        const auto at = lines_.erase(keep, old);
        lines_.insert(at, fresh.begin(), fresh.end());
        top_ = std::min(top_, static_cast<int>(lines_.size()) - 1);
    } catch (const std::bad_alloc&) {
        // The lines after the edit are found again when they are needed.
        lines_.resize(static_cast<std::size_t>(first) + 1);
        wrapped_ = false;
        top_ = std::min(top_, static_cast<int>(lines_.size()) - 1);
    }
}

// How many visual lines there are, counting no further than `line`.
int LongTextEdit::lines_until(int line) {
    wrap_until(-1, line);
    return static_cast<int>(lines_.size());
}

int LongTextEdit::lineCount() {
    wrap_until(length(), 0);
    return static_cast<int>(lines_.size());
}

qsizetype LongTextEdit::lineStart(int line) {
    wrap_until(-1, line - 1);
    return lines_[static_cast<std::size_t>(
        std::clamp(line, 0, static_cast<int>(lines_.size()) - 1))];
}

int LongTextEdit::lineAt(qsizetype position) {
    wrap_until(position, 0);
    return static_cast<int>(std::upper_bound(lines_.begin(), lines_.end(), position) -
                            lines_.begin() - 1);
}

// Where End puts the caret: a line that wrapped after a space ends before it, as in the
// platform's widgets.
qsizetype LongTextEdit::end_of_line(int line) {
    const qsizetype at = shown_end(line);
    const bool wrapped_at_space =
        at == line_end(line) && at < length() && at > lineStart(line) && is_space(text_.at(at - 1));
    return wrapped_at_space ? at - 1 : at;
}

// The end of a visual line, its line break included.
qsizetype LongTextEdit::line_end(int line) {
    wrap_until(-1, line);
    const auto next = static_cast<std::size_t>(line) + 1;
    return next < lines_.size() ? lines_[next] : length();
}

// The end of what a visual line shows: without its line break.
qsizetype LongTextEdit::shown_end(int line) {
    const qsizetype end = line_end(line);
    const qsizetype start = lineStart(line);
    return end > start && text_.at(end - 1) == u'\n' ? end - 1 : end;
}

// ---- Showing ----

// How far below the view's top the first line on screen begins, to a fraction of a pixel, as
// the platform's widget reckons it: the margin above the text, or inside a paragraph what the
// line above falls short of the spacing by; less what its scrolling fell short by. The
// fraction holds at the text's top too, once the view has scrolled back there.
qreal LongTextEdit::top_line_y() const {
    if (top_ == 0) return margin - fracture_;
    if (top_start() <= 0) return 0;
    return (top_inside_paragraph() ? line_height_ - spacing_ : 0) - fracture_;
}

// Where the top line begins; none while an edit finds its lines again and the old start may
// lie past the text.
qsizetype LongTextEdit::top_start() const {
    if (static_cast<std::size_t>(top_) >= lines_.size()) return -1;
    const qsizetype start = lines_[static_cast<std::size_t>(top_)];
    return start < 0 || start > length() ? -1 : start;
}

bool LongTextEdit::top_inside_paragraph() const {
    const qsizetype start = top_start();
    return start > 0 && text_.at(start - 1) != u'\n';
}

// The same in whole pixels, where the widget shows its caret: it takes its scrolled offset's
// whole pixels towards zero, which inside a paragraph rounds the first line's place up.
int LongTextEdit::top_offset() const {
    const qreal y = top_line_y();
    return static_cast<int>(top_inside_paragraph() ? std::ceil(y) : y);
}

namespace {

// One visual line, laid out alone.
struct LineLayout {
    QTextLayout layout;
    QTextLine line;

    LineLayout(const QString& text, const QFont& font) : layout(text, font) {
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        lay_out();
    }
    // As the platform's plain text layout has its lines: a fallback font's leading counts.
    void lay_out() {
        layout.beginLayout();
        line = layout.createLine();
        line.setLeadingIncluded(true);
        layout.endLayout();
        line.setPosition(QPointF(0, 0));
    }
};

}  // namespace

int LongTextEdit::line_top(int line) {
    return line_y(line) + top_offset();
}

// A line's top from the top line's. Lines far off the screen are reckoned as if none were
// taller: nothing shows there.
int LongTextEdit::line_y(int line) {
    const int far = 4 * lines_on_a_page();
    if (line - top_ > far || top_ - line > far) return (line - top_) * line_height_;
    int y = 0;
    for (int k = top_; k < line; ++k) y += height_of(k);
    for (int k = line; k < top_; ++k) y -= height_of(k);
    return y;
}

bool LongTextEdit::starts_paragraph(int line) {
    const qsizetype start = lineStart(line);
    return start == 0 || text_.at(start - 1) == u'\n';
}

// Where the view's top is, from the top line's top, with `top` as the top line, as the
// platform's plain text widget reckons it: the margin above the text's first line, or inside a
// paragraph the bottom of the line above, whose height as laid out falls a fraction short of
// its spacing.
qreal LongTextEdit::view_top(int top) {
    if (top == 0) return line_y(0) - margin;
    return starts_paragraph(top) ? line_y(top) : line_y(top) - (line_height_ - spacing_);
}

// The widget scrolls by whole pixels and keeps the fraction it fell short by: the view's top
// moves by the whole part of the way to its new place, so that once scrolled into a paragraph
// the top line shows a pixel lower when the view came down to it and level when it came up.
qreal LongTextEdit::view_after(int top) {
    const qreal now = view_top(top_) + fracture_;
    return top == top_ ? now : view_top(top) + fraction_after(now, top);
}

// What the view's top falls short of `top`'s place by, scrolled there from `now` by whole
// pixels; with less than a pixel to go the widget does not scroll, and keeps no fraction.
qreal LongTextEdit::fraction_after(qreal now, int top) {
    return fraction_scrolled(now, view_top(top));
}

qreal LongTextEdit::fraction_scrolled(qreal now, qreal to) {
    const auto pixels = static_cast<int>(now - to);
    return pixels != 0 ? now - pixels - to : 0;
}

void LongTextEdit::set_top(int top) {
    if (top == top_) return;
    fracture_ = view_after(top) - view_top(top);
    top_ = top;
}

// How tall a visual line is: the font's line height, or more where its paragraph holds a
// character drawn from a fallback font whose line is taller. The platform's plain text layout
// gives every line of such a paragraph that font's line gap; the paragraph is looked through as
// far as `reach` either way of the line, and the answer kept until the text changes.
int LongTextEdit::height_of(int line) {
    // Asked for after an edit has landed too: memory running out here costs the line its
    // fallback's height, never the edit.
    try {
        return find_height(line);
    } catch (const std::bad_alloc&) {
        return line_height_;
    }
}

int LongTextEdit::find_height(int line) {
    if (line < 0 || line >= lines_until(line + 1)) return line_height_;
    const qsizetype start = lineStart(line);
    if (heights_revision_ != revision_) {
        heights_.fill({-1, 0});
        heights_revision_ = revision_;
    }
    for (const auto& [at, height] : heights_)
        if (at == start) return height;
    // Far enough for a paragraph as people write them, near enough that a keystroke in a long
    // one costs no more than a layout.
    constexpr qsizetype reach = 4096;
    const auto falls_back = [&](qsizetype i) { return breaker_.falls_back(text_.at(i)); };
    qsizetype found = -1;
    for (qsizetype i = start; found < 0 && i < length() && i < start + reach; ++i) {
        if (text_.at(i) == u'\n') break;
        if (falls_back(i)) found = i;
    }
    for (qsizetype i = start; found < 0 && i > 0 && i > start - reach; --i) {
        if (text_.at(i - 1) == u'\n') break;
        if (falls_back(i - 1)) found = i - 1;
    }
    int height = line_height_;
    if (found >= 0) {
        const LineLayout laid(text(found, found + 1), font());
        height = std::max(line_height_, static_cast<int>(std::ceil(laid.line.height())));
    }
    heights_[next_height_++ % heights_.size()] = {start, height};
    return height;
}

// The first line of the fewest that end with `line` and show it whole in `room` pixels.
int LongTextEdit::first_showing(int line, int room) {
    int top = line;
    for (int used = height_of(line); top > 0 && used + height_of(top - 1) <= room; --top)
        used += height_of(top - 1);
    return top;
}

int LongTextEdit::visible_lines() const {
    return std::max(1, (viewport()->height() - top_offset()) / line_height_);
}

// Where the first line break is; the text's length where there is none.
qsizetype LongTextEdit::first_break() const {
    qsizetype found = length();
    text_.visit(0, length(), [&](QStringView run, qsizetype start) {
        const qsizetype at = run.indexOf(u'\n');
        if (at >= 0) found = start + at;
        return at < 0;
    });
    return found;
}

// Whole lines that show below the first line on screen, once scrolled: no margin above them.
int LongTextEdit::lines_on_a_page() const {
    return std::max(1, viewport()->height() / line_height_);
}

// The furthest the view scrolls, counting lines no further than `top` needs: as far as shows
// the last line whole with the margin below it, as the platform's plain text widget scrolls.
// The lines that show whole on the last page, with the margins above and below the text and
// the pixel the platform's widget keeps free.
int LongTextEdit::lines_of_the_last_page() const {
    return std::max(1, (viewport()->height() - 2 * margin - 1) / line_height_);
}

int LongTextEdit::last_top(int top) {
    const int room = viewport()->height() - 2 * margin - 1;
    const int last_page = lines_of_the_last_page();
    const int count = lines_until(top + last_page);
    // The text goes on beyond the page below `top`: it bounds nothing here.
    if (count > top + last_page) return count - last_page;
    return first_showing(std::max(0, count - 1), room);
}

void LongTextEdit::scroll_to(int top) {
    // Above the first line, the view stops at it; a wheel turned up there must not scroll past.
    const int wanted = std::max(top, 0);
    set_top(std::min(wanted, last_top(wanted)));
    viewport()->update();
}

// The fewest lines scrolled that show the caret's line whole, as the platform's plain text
// widget reckons them: it counts the margin above the text for every top line in the first
// paragraph, scrolled off or not.
void LongTextEdit::ensure_visible() {
    const int line = lineAt(position_);
    const int height = viewport()->height();
    int top = top_;
    if (line < top_) {
        top = line;
    } else if (line - top_ > lines_on_a_page() || line_top(line) + height_of(line) > height) {
        top = first_showing(line, height);
        const qsizetype paragraph_end = first_break();
        if (lineStart(top) <= paragraph_end) {
            top = first_showing(line, height - margin);
            if (lineStart(top) > paragraph_end) top = lineAt(paragraph_end + 1);
        }
    }
    // A text grown shorter scrolls back, as far as its last page.
    set_top(std::min(top, last_top(top)));
}

qreal LongTextEdit::cursor_x() {
    if (wanted_x_ >= 0) return wanted_x_;
    const int line = lineAt(position_);
    const qsizetype start = lineStart(line);
    LineLayout laid(text(start, shown_end(line)), font());
    return laid.line.cursorToX(static_cast<int>(position_ - start));
}

qsizetype LongTextEdit::position_in_line(int line, qreal x) {
    const qsizetype start = lineStart(line);
    const qsizetype end = shown_end(line);
    const bool wrapped = end == line_end(line) && end < length() && end > start;
    if (!wrapped) {
        const LineLayout laid(text(start, end), font());
        return std::clamp(start + laid.line.xToCursor(x), start, end);
    }
    // A line that wrapped is hit as the platform's layout hits it inside its paragraph: its
    // trailing spaces are no text to hit, its last character is as wide as beside the one
    // after it, and right of its text the hit lands before its last character, since the end
    // of such a line is the start of the next.
    qsizetype text_end = end;
    while (text_end > start && is_space(text_.at(text_end - 1))) --text_end;
    const LineLayout laid(text(start, text_end + 1), font());
    if (x >= laid.line.cursorToX(static_cast<int>(text_end - start))) return end - 1;
    return std::clamp(start + laid.line.xToCursor(x), start, text_end);
}

qsizetype LongTextEdit::positionAt(QPoint point) {
    // Above the first line and below the last the platform's plain text layout hits the ends of
    // the text, wherever the point is across.
    // The widget finds a point from where its lines really are, fraction and all.
    const qreal below_top = point.y() - top_line_y();
    int line = top_;
    if (below_top >= 0) {
        for (int y = 0;; y += height_of(line), ++line) {
            if (line >= lines_until(line + 1)) return length();
            if (below_top < y + height_of(line)) break;
        }
    } else {
        for (int y = 0; below_top < y; y -= height_of(line)) {
            if (--line < 0) return 0;
        }
    }
    return position_in_line(line, point.x() - margin);
}

QRect LongTextEdit::characterRect(qsizetype position) {
    const int line = lineAt(position);
    const qsizetype start = lineStart(line);
    LineLayout laid(text(start, shown_end(line)), font());
    const qreal x = laid.line.cursorToX(static_cast<int>(position - start));
    const qreal next = position < shown_end(line)
                           ? laid.line.cursorToX(static_cast<int>(position - start + 1))
                           : x + 1;
    return QRect(static_cast<int>(x) + margin, line_top(line),
                 std::max(1, static_cast<int>(next - x)), height_of(line));
}

QRect LongTextEdit::cursorRect() {
    QRect rect = characterRect(position_);
    rect.setWidth(1);
    return rect;
}

void LongTextEdit::paintEvent(QPaintEvent* /*event*/) {
    Guarded([&] {
        QPainter painter(viewport());
        const QPalette& colours = palette();
        const qsizetype sel_from = std::min(anchor_, position_);
        const qsizetype sel_to = std::max(anchor_, position_);
        const int last =
            std::min(top_ + visible_lines() + 1, lines_until(top_ + visible_lines() + 1) - 1);
        int top = line_top(top_);
        for (int line = top_; line <= last && top < viewport()->height();
             top += height_of(line), ++line) {
            const qsizetype start = lineStart(line);
            const qsizetype end = shown_end(line);
            LineLayout laid(text(start, end), font());
            const bool caret_here = position_ >= start && lineAt(position_) == line;
            if (caret_here && !preedit_.isEmpty()) {
                const auto at = static_cast<int>(position_ - start);
                laid.layout.setPreeditArea(at, preedit_);
                QList<QTextLayout::FormatRange> formats = preedit_formats_;
                for (QTextLayout::FormatRange& f : formats) f.start += at;
                laid.layout.setFormats(formats);
                laid.lay_out();
            }
            QList<QTextLayout::FormatRange> selections;
            if (sel_from < line_end(line) && sel_to > start) {
                QTextLayout::FormatRange range;
                range.start = static_cast<int>(std::max(sel_from, start) - start);
                range.length = static_cast<int>(std::min(sel_to, end) - start) - range.start;
                range.format.setBackground(colours.brush(QPalette::Highlight));
                range.format.setForeground(colours.brush(QPalette::HighlightedText));
                selections.append(range);
            }
            const QPointF origin(margin, top);
            laid.layout.draw(&painter, origin, selections);
            if (caret_here && caret_shown_ && hasFocus() && preedit_caret_shown_)
                laid.layout.drawCursor(&painter, origin,
                                       static_cast<int>(position_ - start) + preedit_caret_, 1);
            if (drop_position_ >= start && drop_position_ <= end && lineAt(drop_position_) == line)
                laid.layout.drawCursor(&painter, origin, static_cast<int>(drop_position_ - start),
                                       1);
        }
    });
}

void LongTextEdit::resizeEvent(QResizeEvent* event) {
    Guarded([&] {
        QAbstractScrollArea::resizeEvent(event);
        if (viewport()->width() - 2 * margin != width_) set_width_and_font(false);
    });
}

void LongTextEdit::changeEvent(QEvent* event) {
    Guarded([&] {
        QAbstractScrollArea::changeEvent(event);
        if (event->type() == QEvent::FontChange) set_width_and_font(true);
    });
}

void LongTextEdit::restart_blink() {
    caret_shown_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0 && hasFocus()) {
        blink_.start(flash / 2, this);
    } else {
        blink_.stop();
    }
    viewport()->update();
}

// A blink repaints the caret alone, a pixel either side, as the platform's widget repaints it;
// while composing, the caret's whole line, as the composed text moves the caret along it.
void LongTextEdit::update_caret() {
    if (!preedit_.isEmpty()) {
        const int line = lineAt(position_);
        viewport()->update(0, line_top(line), viewport()->width(), height_of(line));
        return;
    }
    viewport()->update(cursorRect().adjusted(-1, 0, 1, 0));
}

void LongTextEdit::timerEvent(QTimerEvent* event) {
    Guarded([&] {
        if (event->timerId() == blink_.timerId()) {
            caret_shown_ = !caret_shown_;
            update_caret();
        } else if (event->timerId() == triple_click_.timerId()) {
            triple_click_.stop();
        } else {
            QAbstractScrollArea::timerEvent(event);
        }
    });
}

void LongTextEdit::focusInEvent(QFocusEvent* event) {
    Guarded([&] {
        QAbstractScrollArea::focusInEvent(event);
        restart_blink();
    });
}

void LongTextEdit::focusOutEvent(QFocusEvent* event) {
    Guarded([&] {
        QAbstractScrollArea::focusOutEvent(event);
        blink_.stop();
        caret_shown_ = false;
        viewport()->update();
    });
}

// ---- Mouse ----

void LongTextEdit::mousePressEvent(QMouseEvent* event) {
    Guarded([&] {
        if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
            // The primary selection goes in where the click is; with nothing in it, nothing.
            move_to(positionAt(event->position().toPoint()), false);
            insert_mime(QApplication::clipboard()->mimeData(QClipboard::Selection), position_);
            history_.end_run();
            return;
        }
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        const QPoint point = event->position().toPoint();
        const qsizetype at = positionAt(point);
        const qsizetype from = std::min(anchor_, position_);
        const qsizetype to = std::max(anchor_, position_);
        press_point_ = point;
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        if (triple_click_.isActive() &&
            (point - double_click_point_).manhattanLength() < QApplication::startDragDistance()) {
            triple_click_.stop();
            unit_ = Unit::line;
            auto [start, end] = logical_line_at(text_, at);
            if (end < length()) ++end;  // the line break too
            unit_anchor_ = {start, end};
            clicked_line_ = {start, end};
            anchor_ = start;
            move_to(end, true);
            selecting_ = true;
            return;
        }
        if (from != to && at >= from && at < to && !shift) {
            may_drag_ = true;
            return;
        }
        unit_ = Unit::character;
        selecting_ = true;
        if (!shift) {
            // A click elsewhere than in the selection forgets the word and the line clicked
            // before; one in it that drags nothing keeps them.
            clicked_word_ = none;
            clicked_line_ = none;
            move_to(at, false);
        } else if (clicked_line_ != none) {
            extend_by_line(at);
        } else if (clicked_word_ != none) {
            extend_by_word(at, point.x() - margin);
        } else {
            move_to(at, true);
        }
        restart_blink();
    });
}

// Shift+click after a triple click: from the clicked line's far side to the end of the line the
// click meets that is furthest from it, the clicked line whole where the click meets it.
void LongTextEdit::extend_by_line(qsizetype at) {
    auto [start, end] = logical_line_at(text_, at);
    if (end < length()) ++end;
    if (at >= clicked_line_.first && at < clicked_line_.second) {
        anchor_ = clicked_line_.first;
        move_to(clicked_line_.second, true);
    } else if (at < clicked_line_.first) {
        anchor_ = clicked_line_.second;
        move_to(start, true);
    } else {
        anchor_ = clicked_line_.first;
        move_to(end, true);
    }
}

// Shift+click after a double click: from the clicked word's far side to the nearer edge of the
// word the click meets, at `x` across its line; the clicked word whole where the click meets it.
// A click at a word's start or beside the word, or on a word that goes on on the next line,
// changes nothing, as in the platform's text widget.
void LongTextEdit::extend_by_word(qsizetype at, qreal x) {
    if (at >= clicked_word_.first && at <= clicked_word_.second) {
        anchor_ = clicked_word_.first;
        move_to(clicked_word_.second, true);
        return;
    }
    const auto [start, end] = word_at(text_, at);
    const int line = lineAt(start);
    if (at == start || end == start || lineAt(end) != line) return;
    const qsizetype first = lineStart(line);
    LineLayout laid(text(first, shown_end(line)), font());
    const qreal start_x = laid.line.cursorToX(static_cast<int>(start - first));
    const qreal end_x = laid.line.cursorToX(static_cast<int>(end - first));
    if (x < start_x || x > end_x) return;
    anchor_ = at < clicked_word_.second ? clicked_word_.second : clicked_word_.first;
    move_to(x - start_x < end_x - x ? start : end, true);
}

// Where a remembered stretch of text lies once [from, to) became `added` characters; none once
// nothing of it is left.
void LongTextEdit::follow_edit(std::pair<qsizetype, qsizetype>& stretch, qsizetype from,
                               qsizetype to, qsizetype added) {
    if (stretch == none) return;
    // As the platform's text cursors follow an edit: the removal first, which draws what it
    // took to its start, then the insertion there, which carries along the stretch's start
    // where it stands at or after it and its end only where the stretch lies wholly after it.
    auto [start, end] = stretch;
    const auto removed = [&](qsizetype at) {
        return at <= from ? at : std::max(from, at - (to - from));
    };
    start = removed(start);
    end = removed(end);
    if (added > 0) {
        if (end > from || (end == from && start >= end)) end += added;
        if (start >= from) start += added;
    }
    stretch = start < end ? std::pair{start, end} : none;
}

void LongTextEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    Guarded([&] {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        const QPoint point = event->position().toPoint();
        const auto [start, end] = word_at(text_, positionAt(point));
        unit_ = Unit::word;
        unit_anchor_ = {start, end};
        clicked_word_ = {start, end};
        anchor_ = start;
        move_to(end, true);
        selecting_ = true;
        may_drag_ = false;
        double_click_point_ = point;
        triple_click_.start(QApplication::doubleClickInterval(), this);
        offer_selection();
    });
}

void LongTextEdit::mouseMoveEvent(QMouseEvent* event) {
    Guarded([&] {
        if (!(event->buttons() & Qt::LeftButton)) return;
        const QPoint point = event->position().toPoint();
        if (may_drag_) {
            if ((point - press_point_).manhattanLength() < QApplication::startDragDistance())
                return;
            may_drag_ = false;
            auto* drag = new QDrag(this);
            drag->setMimeData(selection_mime());
            const qsizetype from = std::min(anchor_, position_);
            const qsizetype to = std::max(anchor_, position_);
            const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
            // Moved to another place: the text leaves this view.
            if (done == Qt::MoveAction && drag->target() != viewport() && drag->target() != this) {
                put_shown(from, to, QString(), Step::other);
                history_.end_run();
            }
            return;
        }
        if (!selecting_) return;
        const qsizetype at = positionAt(point);
        if (unit_ == Unit::character) {
            move_to(at, true);
            return;
        }
        // Keys pressed while the button is down may have shortened the text under the words.
        unit_anchor_.first = std::min(unit_anchor_.first, length());
        unit_anchor_.second = std::min(unit_anchor_.second, length());
        std::pair<qsizetype, qsizetype> here =
            unit_ == Unit::word ? word_at(text_, at) : logical_line_at(text_, at);
        if (unit_ == Unit::line && here.second < length()) ++here.second;
        if (at < unit_anchor_.first) {
            anchor_ = unit_anchor_.second;
            move_to(here.first, true);
        } else {
            anchor_ = unit_anchor_.first;
            move_to(std::max(here.second, unit_anchor_.second), true);
        }
    });
}

void LongTextEdit::mouseReleaseEvent(QMouseEvent* event) {
    Guarded([&] {
        if (may_drag_) {
            // A click inside the selection without a drag puts the caret there, and the
            // platform's widget leaves the view as it is, the caret's line cut or not.
            move_to(positionAt(event->position().toPoint()), false, false, Told::selection_first,
                    Scroll::none);
            may_drag_ = false;
        } else if (selecting_ && QAccessible::isActive()) {
            // The selection the press and the moves made, told once more where they end.
            QAccessibleTextSelectionEvent selection(this, static_cast<int>(anchor_),
                                                    static_cast<int>(position_));
            QAccessible::updateAccessibility(&selection);
        }
        selecting_ = false;
        if (event->button() == Qt::LeftButton) offer_selection();
    });
}

void LongTextEdit::wheelEvent(QWheelEvent* event) {
    Guarded([&] {
        // No turn scrolls further than the lines of a page, as the platform's scroll bar has it.
        const int page = lines_of_the_last_page();
        const int lines = std::clamp(
            -event->angleDelta().y() * QApplication::wheelScrollLines() / 120, -page, page);
        if (lines == 0) {
            event->ignore();
            return;
        }
        scroll_to(top_ + lines);
        event->accept();
    });
}

// ---- Menu ----

// The platform's widget leaves the view where it was after cutting or deleting from its menu,
// the caret off the screen or not.
void LongTextEdit::keeping_view(const std::function<void()>& edit) {
    edit();
    std::tie(top_, fracture_) = view_after_edit_;
    set_top(std::min(top_, last_top(top_)));
    viewport()->update();
}

QMenu* LongTextEdit::createStandardContextMenu() {
    auto* menu = new QMenu(this);
    const bool selection = anchor_ != position_;
    QAction* action =
        menu->addAction(menu_text("&Undo", QKeySequence::Undo), this, &LongTextEdit::undo);
    action->setEnabled(isUndoAvailable());
    action->setObjectName("edit-undo");
    action = menu->addAction(menu_text("&Redo", QKeySequence::Redo), this, &LongTextEdit::redo);
    action->setEnabled(isRedoAvailable());
    action->setObjectName("edit-redo");
    menu->addSeparator();
    action = menu->addAction(menu_text("Cu&t", QKeySequence::Cut), this,
                             [this] { keeping_view([this] { cut(); }); });
    action->setEnabled(selection);
    action->setObjectName("edit-cut");
    action = menu->addAction(menu_text("&Copy", QKeySequence::Copy), this, &LongTextEdit::copy);
    action->setEnabled(selection);
    action->setObjectName("edit-copy");
    action = menu->addAction(menu_text("&Paste", QKeySequence::Paste), this, &LongTextEdit::paste);
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    action->setEnabled(mime && mime->hasText());
    action->setObjectName("edit-paste");
    action = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "Delete"), this,
                             [this] { keeping_view([this] { delete_key(true, false); }); });
    action->setEnabled(selection);
    action->setObjectName("edit-delete");
    menu->addSeparator();
    action = menu->addAction(menu_text("Select All", QKeySequence::SelectAll), this,
                             &LongTextEdit::selectAll);
    action->setEnabled(length() > 0);
    action->setObjectName("select-all");
    return menu;
}

void LongTextEdit::contextMenuEvent(QContextMenuEvent* event) {
    Guarded([&] {
        QMenu* menu = createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    });
}

// ---- Input methods ----

void LongTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    Guarded([&] {
        const QString commit = event->commitString();
        if (!commit.isEmpty() || event->replacementLength() > 0) {
            qsizetype from = std::min(anchor_, position_);
            qsizetype to = std::max(anchor_, position_);
            if (event->replacementLength() > 0 || event->replacementStart() != 0) {
                from = std::clamp(position_ + event->replacementStart(), qsizetype{0}, length());
                to = std::clamp(from + event->replacementLength(), from, length());
            }
            take(from, to, commit, from == to ? Step::typing : Step::other, Source::keys);
        }
        // The text being composed, drawn at the caret as the input method formats it.
        preedit_ = event->preeditString();
        preedit_formats_.clear();
        preedit_caret_ = static_cast<int>(preedit_.size());
        preedit_caret_shown_ = true;
        for (const QInputMethodEvent::Attribute& a : event->attributes()) {
            if (a.type == QInputMethodEvent::Cursor) {
                preedit_caret_ = a.start;
                preedit_caret_shown_ = a.length != 0;
            } else if (a.type == QInputMethodEvent::TextFormat) {
                const QTextCharFormat format = a.value.value<QTextFormat>().toCharFormat();
                if (format.isValid()) preedit_formats_.append({a.start, a.length, format});
            }
        }
        viewport()->update();
        event->accept();
    });
}

QVariant LongTextEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    return Guarded(QVariant(), [&]() -> QVariant {
        auto* self = const_cast<LongTextEdit*>(this);
        switch (query) {
            case Qt::ImEnabled:
                return true;
            case Qt::ImCursorRectangle:
                return self->cursorRect();
            case Qt::ImFont:
                return font();
            case Qt::ImCursorPosition:
                return static_cast<int>(position_ - logical_line_at(self->text_, position_).first);
            case Qt::ImAnchorPosition:
                return static_cast<int>(anchor_ - logical_line_at(self->text_, position_).first);
            case Qt::ImSurroundingText: {
                const auto [start, end] = logical_line_at(self->text_, position_);
                return text(start, std::min(end, start + 1024));
            }
            case Qt::ImCurrentSelection:
                return selectedText();
            case Qt::ImHints:
                return static_cast<int>(Qt::ImhMultiLine);
            default:
                return QAbstractScrollArea::inputMethodQuery(query);
        }
    });
}
