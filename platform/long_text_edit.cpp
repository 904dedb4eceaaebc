// SPDX-License-Identifier: MIT
#include "platform/long_text_edit.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/code_page.h"
#include "platform/guard.h"
#include "platform/messages.h"
#include "platform/text_view/accessible.h"
#include "platform/text_view/accessible_news.h"
#include "platform/text_view/selection_units.h"
#include "platform/text_view/view_parts.h"
#include "platform/text_view/words.h"

using text_view::margin;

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
    const bool untold = std::exchange(selection_untold_, false);
    const bool had_selection = anchor_ != position_ || untold;
    put(
        0, length(), static_cast<qsizetype>(text.size()),
        [text](PieceTable& buffer) {
            for (std::size_t from = 0; from < text.size();) {
                std::size_t to = std::min(text.size(), from + piece);
                if (text[to - 1] == '\r' && to < text.size()) ++to;
                buffer.write(bytes_to_display(text.substr(from, to - from)));
                from = to;
            }
            return breaks_unread;
        },
        Step::other, Record::none, News::whole);
    clearUndoRedoStacks();
    // The platform's document drops a selection as it empties itself, and says so once the new
    // text is in.
    if (had_selection) accessible_news::selection(this, -1, -1);
    const bool caret_moves = position_ != 0;
    move_to(0, false);
    if (!caret_moves) accessible_news::caret(this, 0);
}

void LongTextEdit::clearUndoRedoStacks() {
    history_.clear();
}

QString LongTextEdit::toPlainText() const {
    return text(0, length());
}

QString LongTextEdit::text(qsizetype from, qsizetype to) const {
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
            qsizetype written = 0;
            qsizetype first_break = -1;
            for (QString& part : pieces) {
                qsizetype found = -1;
                const qsizetype n = write_entry(part, buffer.next(), u'\n', &found);
                if (first_break < 0 && found >= 0) first_break = written + found;
                buffer.wrote(n);
                written += n;
                part = QString();
            }
            return first_break;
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
    while (!starts_paragraph(first)) --first;
    const qsizetype start = lineStart(first);
    TopLine top{true, false, top_};
    top.paragraph = start;
    top.breaks_after_edit = from < start ? breaks(from, start, start - from) : 0;
    top.line_in_paragraph = top_ - first;
    return top;
}

void LongTextEdit::keep_top_line(const TopLine& top, qsizetype from, bool as_many_paragraphs) {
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
            top_ = last_top(lines_.end() - 1);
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
    if (lines == top.line_in_paragraph && as_many_paragraphs &&
        first + lines < lines_until(first + lines + 1)) {
        // An edit across paragraphs that leaves as many of them: the platform's layout only
        // marks them to be laid out again, and its widget keeps its top line's number in the
        // paragraph, now past the paragraph's end. The view's top stays at that paragraph's
        // bottom, the fraction kept: the next paragraph shows from there, unscrolled.
        top_ = first + lines;
        fracture_ -= line_height_ - spacing_;
        return;
    }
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
    if (start < 0 || first_break_ < start) return {};
    TopLine top{true, false, top_};
    top.line_in_paragraph = top_ - lines_.first();
    return top;
}

// A text set whole: the platform's document first empties itself, and its widget finds its top
// line in the empty text before the new text goes in after it. A top line past the first
// paragraph is gone with it: the view stands at the top in whole pixels. One past the first
// line scrolls back to the top from where the widget believes it stands: below the empty
// line's bottom where it was the second line, else at the text's top.
void LongTextEdit::top_line_over_a_new_text(const TopLine& top) {
    top_ = lines_.first();
    if (!top.known) {
        fracture_ = 0;
        return;
    }
    const int line = top.line_in_paragraph;
    if (line == 0) return;
    fracture_ = fraction_scrolled((line == 1 ? spacing_ : 0) + fracture_, -margin);
}

// Where the first line break is, or the text's end, kept over each edit: a text of one long line
// is not searched whole at every keystroke. Only an edit that removes it searches on, as far as
// the next.
void LongTextEdit::keep_first_break(qsizetype from, qsizetype to, qsizetype added,
                                    qsizetype written_break) {
    if (first_break_ < from) return;
    const qsizetype in_added = written_break == breaks_unread
                                   ? text_.index_of(u'\n', from, from + added)
                               : written_break < 0 ? -1
                                                   : from + written_break;
    if (in_added >= 0) {
        first_break_ = in_added;
    } else if (first_break_ < to) {
        const qsizetype after = text_.index_of(u'\n', from + added, length());
        first_break_ = after >= 0 ? after : length();
    } else {
        first_break_ += added - (to - from);
    }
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

void LongTextEdit::put_shown(qsizetype from, qsizetype to, const QString& shown, Step::Kind kind) {
    put(
        from, to, shown.size(),
        [&shown](PieceTable& buffer) {
            buffer.write(shown);
            return breaks_unread;
        },
        kind, Record::step);
}

// The one edit all text goes through, typed, pasted, dropped, set or undone: [from, to) gives
// way to the pieces, at most `most` characters. It is an undo step, or joins the last one as a
// run of typing or of deleting does in the platform's text widgets.
void LongTextEdit::put(qsizetype from, qsizetype to, qsizetype most, const Pieces& pieces,
                       Step::Kind kind, Record record, News news) {
    // All that may run out of memory comes before the text changes: the removed text, room for
    // the undo step, the new text itself. Once it is in, nothing more is asked for.
    const bool caret_kept = std::exchange(caret_kept_at_edit_, false);
    const bool telling = accessible_news::listening();
    const QString removed = record == Record::step || (telling && news == News::edit)
                                ? text_.slice(from, to)
                                : QString();
    std::optional<UndoHistory::Entry> entry;
    if (record == Record::step) entry = history_.plan(kind, from, to, removed, caret_kept);
    const TopLine top = news == News::whole ? top_line_in_first_paragraph() : top_line_before(from);
    // Counted only where the edit may take the top line's place in its paragraph: across
    // paragraphs, whether their number stays decides what the platform's widget does then.
    const qsizetype removed_breaks =
        top.known && !top.below && top.line_in_paragraph > 0 ? breaks(from, to, to - from) : 0;
    const qsizetype before = length();
    text_.open(from, to, most);
    qsizetype written_break = breaks_unread;
    try {
        written_break = pieces(text_);
    } catch (...) {
        text_.discard();
        throw;
    }
    text_.close();
    const qsizetype added = length() - (before - (to - from));
    if (added == 0 && from == to) return;
    ++revision_;
    keep_first_break(from, to, added, written_break);
    rewrap(from, to, from + added);
    if (news == News::whole)
        top_line_over_a_new_text(top);
    else
        keep_top_line(
            top, from,
            removed_breaks > 0 && breaks(from, from + added, removed_breaks + 1) == removed_breaks);
    view_after_edit_ = {top_start(), fracture_};
    for (auto* clicked : {&clicked_word_, &clicked_line_})
        *clicked = selection_units::follow_edit(*clicked, from, to, added);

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
                accessible_news::whole(this, text_, to - from, added);
            else
                accessible_news::change(this, text_, from, removed, added, record == Record::step);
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
    const bool untold = std::exchange(selection_untold_, false);
    const bool had_selection = anchor_ != position_ || untold;
    position_ = follow(position_);
    anchor_ = follow(anchor_);
    // A text set whole tells its caret anew once it is in.
    const bool tells_caret = telling && news == News::edit;
    if (tells_caret && caret_hears) accessible_news::caret(this, position_);
    if (tells_caret && had_selection && anchor_ == position_)
        accessible_news::selection(this, anchor_, position_);
    viewport()->update();
    emit textChanged();
    if (caret_hears) emit cursorPositionChanged();
    if (record == Record::step) move_to(from + added, false);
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
                [&step](PieceTable& buffer) {
                    buffer.write(step.removed);
                    return breaks_unread;
                },
                step.kind, Record::none);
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
                [&step](PieceTable& buffer) {
                    buffer.write(step.inserted);
                    return breaks_unread;
                },
                step.kind, Record::none);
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
    if (told_again) accessible_news::caret(this, position_);
}
