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

namespace {
// Texts are set and entered a piece of this many characters at a time: a piece's copy in the
// display characters stays small beside the text, and the pieces are few enough to cost
// nothing to count.
constexpr qsizetype piece_size = 16 * 1024;
}  // namespace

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
    shown_.set_font(font(), viewport()->size());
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
    constexpr auto piece = static_cast<std::size_t>(piece_size);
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

QRect LongTextEdit::cursorRect() {
    QRect rect = shown_.character_rect(position_);
    rect.setWidth(1);
    return rect;
}

// Where Up, Down and paging keep the caret across: where it stood when the run began.
qreal LongTextEdit::cursor_x() {
    return wanted_x_ >= 0 ? wanted_x_ : shown_.x_of(position_);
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
    std::vector<QString> pieces;
    qsizetype most = 0;
    for (qsizetype at = 0; at < typed.size();) {
        qsizetype end = std::min(typed.size(), at + piece_size);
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
    if (record == Record::step) {
        UndoHistory::Written written{};
        if (to > from) written = {text_.written_order(from), text_.written_order(to - 1)};
        entry = history_.plan(kind, from, to, removed, caret_kept, written);
    }
    const ShownLines::Before shown_before = shown_.before_edit(from, to, news == News::whole);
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
    // An empty text set again is still news to a screen reader, as in the platform's widget.
    if (added == 0 && from == to && news != News::whole) return;
    shown_.edited(shown_before, from, to, added, written_break);
    for (auto* clicked : {&clicked_word_, &clicked_line_})
        *clicked = selection_units::follow_edit(*clicked, from, to, added, caret_kept);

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
                accessible_news::whole(this, text_, to - from, added,
                                       told_selection_.first != told_selection_.second);
            else
                accessible_news::change(this, text_, from, removed, added, record == Record::step);
        } catch (const std::bad_alloc&) {
        }
    }
    // The platform's document moves the caret and the anchor along with an edit at them or
    // before them, and then tells of the caret, moved or not, and of a selection the edit took.
    // An edit that keeps the caret (a removal that runs on after it: Delete, Ctrl+Backspace, a
    // selection made backwards; and the undoing of Delete) leaves the caret and the anchor
    // where it starts as they are, and the caret there hears nothing of it; a run of pages goes
    // on across it.
    const auto follow = [&](qsizetype at) {
        if (at < from || (caret_kept && at == from)) return at;
        return at < to ? from + added : at - (to - from) + added;
    };
    const bool caret_hears = position_ > from || (position_ == from && !caret_kept);
    if (caret_hears) paging_y_kept_ = false;
    position_ = follow(position_);
    anchor_ = follow(anchor_);
    // A text set whole tells its caret anew once it is in. The platform's widget lets go of
    // its caret while a text goes in, and keeps it while its document empties.
    if (news == News::edit) {
        if (caret_hears) accessible_news::caret(this, position_);
        tell_selection(false);
    } else {
        told_selection_ = added > 0 ? std::pair<qsizetype, qsizetype>{-1, -1}
                                    : std::pair<qsizetype, qsizetype>{0, 0};
    }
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
// elsewhere than it began, though its document told of it where the edit left it. The
// selection the undo drops goes untold until the next news of it.
void LongTextEdit::move_to_after_undo(qsizetype began, qsizetype caret) {
    move_to(caret, false, false, Told::untold);
    if (position_ != began) tell_caret();
}
