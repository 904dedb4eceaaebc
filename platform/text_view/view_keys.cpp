// SPDX-License-Identifier: MIT
// The view: keys, caret moves and paging.
#include <QKeyEvent>
#include <QTextLayout>
#include <algorithm>
#include <utility>

#include "platform/guard.h"
#include "platform/long_text_edit.h"
#include "platform/messages.h"
#include "platform/text_view/accessible_news.h"
#include "platform/text_view/view_parts.h"
#include "platform/text_view/words.h"

using text_view::margin;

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
    const Step::Kind kind = selection || words || text_.index_of(u'\n', from, to) >= 0 ? Step::other
                            : forward ? Step::forward_delete
                                      : Step::backspace;
    // Ctrl+Backspace takes the word before as a selection made backwards, untold.
    if (!selection && !forward && words) move_to(from, true, false, Told::untold, Scroll::none);
    caret_kept_at_edit_ = selection ? position_ < anchor_ : forward != words;
    put_shown(from, to, QString(), kind);
    if (kind == Step::other) history_.end_run();
}

// From the anchor to the end of the caret's line; never the line break. With nothing between,
// the caret still goes to the line's end, as in the platform's widgets.
void LongTextEdit::delete_to_line_end() {
    const qsizetype end = logical_line_at(text_, position_).second;
    // At the line's end already, the platform's widget does and tells nothing, but for
    // forgetting the column that Up, Down and the page keys keep.
    if (anchor_ == end && position_ == end) {
        wanted_x_ = -1;
        return;
    }
    // The platform's widget moves its caret to the line's end untold, the anchor kept, and
    // removes what lies between: nothing where the anchor stands there too.
    move_to(end, true, false, Told::untold, Scroll::none);
    if (anchor_ == end) return show_caret();
    caret_kept_at_edit_ = end < anchor_;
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
            move_to(shown_.line_start(shown_.line_at(position_)), select);
            break;
        case KeyCommand::line_end:
            move_to(shown_.caret_end(shown_.line_at(position_)), select);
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
            const int target =
                shown_.line_at(position_) + (action.command == KeyCommand::line_up ? -1 : 1);
            if (shown_.before_text(target) || target >= shown_.lines_until(target)) {
                // Past the first or last line a selection still reaches the end; either way the
                // caret shows, and its selection is told where it changed untold.
                if (select)
                    move_to(action.command == KeyCommand::line_up ? 0 : length(), true);
                else
                    tell_selection(false);
                show_caret();
                break;
            }
            move_to(shown_.position_in_line(target, x), select, true);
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

// A page on, the caret's column kept, and its place down the screen kept over a run of pages
// as long as nothing else moves the caret.
void LongTextEdit::page(bool down, bool select) {
    ensure_visible();
    if (!paging_y_kept_) paging_y_ = shown_.screen_y(position_);
    const qreal x = cursor_x();
    const qsizetype at = shown_.page(position_, x, paging_y_, down);
    viewport()->update();
    // Where the caret cannot move, the widget leaves it as it was, selection and all; either
    // way it then shows the caret's line whole, and sets its cursor anew.
    if (at != position_) {
        move_to(at, select, true, Told::selection_first);
    } else {
        ensure_visible();
        tell_selection(false);
    }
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
    position_ = std::clamp(position, qsizetype{0}, length());
    if (!keep_anchor) anchor_ = position_;
    if (!keep_x) wanted_x_ = -1;
    if (scroll == Scroll::to_caret) ensure_visible();
    viewport()->update();
    const bool moved = position_ != old_position;
    if (moved) paging_y_kept_ = false;
    // A move the platform's widget makes untold is no signal either.
    if (moved && told != Told::untold) emit cursorPositionChanged();
    switch (told) {
        case Told::key:
        case Told::press:
        case Told::drag:
            if (moved) accessible_news::caret(this, position_);
            tell_selection(told == Told::key && keep_anchor);
            if (told == Told::drag) tell_selection(true);
            return;
        case Told::double_click:
            tell_selection(false);
            accessible_news::caret(this, position_);
            return;
        case Told::selection_first:
        case Told::taken_back:
            tell_selection(false);
            if (moved) accessible_news::caret(this, position_);
            if (moved && told == Told::taken_back) accessible_news::caret(this, position_);
            return;
        case Told::extended:
            tell_selection(true);
            if (moved) accessible_news::caret(this, position_);
            return;
        case Told::untold:
            return;
    }
}

// Where the caret stands, told after a move made untold, as a signal too.
void LongTextEdit::tell_caret() {
    accessible_news::caret(this, position_);
    emit cursorPositionChanged();
}

// As the platform's widget tells its selection: `always`, or where it changed since it was
// last told, unless it was empty then and is empty now.
void LongTextEdit::tell_selection(bool always) {
    if (always) accessible_news::selection(this, anchor_, position_);
    const std::pair now{anchor_, position_};
    if (now == told_selection_) return;
    const bool had = told_selection_.first != told_selection_.second;
    if (!always && (had || anchor_ != position_))
        accessible_news::selection(this, anchor_, position_);
    told_selection_ = now;
}
