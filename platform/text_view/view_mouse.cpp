// SPDX-License-Identifier: MIT
// The view: the mouse and the context menu.
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QTextLayout>
#include <algorithm>
#include <utility>

#include "platform/guard.h"
#include "platform/long_text_edit.h"
#include "platform/text_view/accessible_news.h"
#include "platform/text_view/selection_units.h"
#include "platform/text_view/view_parts.h"
#include "platform/text_view/words.h"

using text_view::LineLayout;
using text_view::margin;

namespace {

QString menu_text(const char* text, QKeySequence::StandardKey key) {
    QString shown = QCoreApplication::translate("QWidgetTextControl", text);
    const QKeySequence sequence(key);
    if (!sequence.isEmpty()) shown += u'\t' + sequence.toString(QKeySequence::NativeText);
    return shown;
}

}  // namespace

// ---- Mouse ----

void LongTextEdit::mousePressEvent(QMouseEvent* event) {
    Guarded([&] {
        // The middle button pastes as it comes up.
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        const QPoint point = event->position().toPoint();
        const qsizetype at = shown_.position_at(point);
        may_drag_ = false;
        const qsizetype from = std::min(anchor_, position_);
        const qsizetype to = std::max(anchor_, position_);
        press_point_ = point;
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        if (triple_click_.isActive() && near_the_double_click(point)) {
            triple_click_.stop();
            // The caret's line, as in the platform's widget: where the double click left it,
            // unless a key moved it since. An empty last line selects nothing, and the mouse
            // then selects on by characters.
            auto [start, end] = logical_line_at(text_, position_);
            if (end < length()) ++end;  // the line break too
            unit_ = start != end ? Unit::line : Unit::character;
            unit_anchor_ = {start, end};
            clicked_line_ = start != end ? std::pair(start, end) : none;
            anchor_ = start;
            move_to(end, true, false, Told::press);
            clicked_line_x_ = shown_.x_of(end);
            selecting_ = true;
            return;
        }
        // Both ends count, as in the platform's widget: a press at either starts a drag.
        if (from != to && at >= from && at <= to && !shift) {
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
            move_to(at, true, false, Told::press);
        }
        // Even where Shift+click changed nothing, the platform's widget shows the caret.
        show_caret();
        restart_blink();
    });
}

// Whether a press at `point` is near enough to the double click before it to make a triple
// click, the view's scrolling since counted as the platform's widget counts it.
bool LongTextEdit::near_the_double_click(QPoint point) {
    const QPointF moved =
        QPointF(point - double_click_point_) + QPointF(0, shown_.view_y() - double_click_view_y_);
    return moved.toPoint().manhattanLength() < QApplication::startDragDistance();
}

// Shift+click after a triple click: from the clicked line's far side to the end of the line the
// click meets that is furthest from it, the clicked line whole where the click meets it.
void LongTextEdit::extend_by_line(qsizetype at) {
    auto [start, end] = logical_line_at(text_, at);
    if (end < length()) ++end;
    const auto [anchor, caret] = selection_units::extended_by_line(clicked_line_, {start, end}, at);
    anchor_ = anchor;
    // Inside the line, the platform's widget takes back the very cursor its triple click made,
    // column and all, though the line has changed since.
    const bool taken_back = selection_units::takes_back_line(clicked_line_, at);
    move_to(caret, true, false, taken_back ? Told::taken_back : Told::extended);
    if (taken_back) wanted_x_ = clicked_line_x_;
}

// Shift+click after a double click: from the clicked word's far side to the nearer edge of the
// word the click meets, at `x` across its line; the clicked word whole where the click meets it.
// A click where no word's start is found, or beside the word, or on a word that goes on on the
// next line, changes nothing, as in the platform's text widget.
void LongTextEdit::extend_by_word(qsizetype at, qreal x) {
    if (at >= clicked_word_.first && at <= clicked_word_.second) {
        anchor_ = clicked_word_.first;
        move_to(clicked_word_.second, true, false, Told::taken_back);
        return;
    }
    const auto [start, end] = word_at(text_, at);
    const int line = shown_.line_at(start);
    if (!finds_word_start(text_, at) || end == start || shown_.line_at(end) != line) return;
    const qsizetype first = shown_.line_start(line);
    LineLayout laid(text(first, shown_.shown_end(line)), font());
    const qreal start_x = laid.line.cursorToX(static_cast<int>(start - first));
    const qreal end_x = laid.line.cursorToX(static_cast<int>(end - first));
    if (x < start_x || x > end_x) return;
    anchor_ = at < clicked_word_.second ? clicked_word_.second : clicked_word_.first;
    move_to(x - start_x < end_x - x ? start : end, true, false, Told::extended);
}

void LongTextEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    Guarded([&] {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        const QPoint point = event->position().toPoint();
        const qsizetype at = shown_.position_at(point);
        const auto [start, end] = word_at(text_, at);
        // Where it met no word, a drag and Shift+click go on by characters, as in the
        // platform's widget.
        const bool word = start != end;
        unit_ = word ? Unit::word : Unit::character;
        unit_anchor_ = {start, end};
        clicked_word_ = word ? std::pair(start, end) : none;
        const int line = shown_.line_at(at);
        if (shown_.shown_end(line) == shown_.line_start(line)) {
            // On a line of no text the platform's widget moves its caret untold, so that a
            // page key goes on from where the one before left off.
            anchor_ = position_ = at;
            wanted_x_ = -1;
            viewport()->update();
        } else {
            // The view stays as it is, the word's end cut off or not.
            anchor_ = start;
            move_to(end, true, false, Told::double_click, Scroll::none);
        }
        selecting_ = true;
        may_drag_ = false;
        double_click_point_ = point;
        double_click_view_y_ = shown_.view_y();
        triple_click_.start(QApplication::doubleClickInterval(), this);
        offer_selection();
    });
}

void LongTextEdit::mouseMoveEvent(QMouseEvent* event) {
    Guarded([&] {
        if (!(event->buttons() & Qt::LeftButton)) return;
        const QPoint point = event->position().toPoint();
        if (!may_drag_)
            select_to(point);
        else if ((point - press_point_).manhattanLength() >= QApplication::startDragDistance())
            drag_selection();
        // With the pointer off the view a timer scrolls on towards it, as in the platform's
        // widget.
        if (viewport()->rect().contains(point))
            scroll_timer_.stop();
        else if (!scroll_timer_.isActive())
            scroll_timer_.start(100, this);
    });
}

// Called off, a drag starts again at the next move, and the release then puts the caret where
// it is, as in the platform's widget.
void LongTextEdit::drag_selection() {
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
}

// The mouse selects on to `point`. The platform's widget does not scroll to the caret here,
// lest the view jump under the pointer: only its timer scrolls.
void LongTextEdit::select_to(QPoint point) {
    if (!selecting_) return;
    const qsizetype at = shown_.position_at(point);
    if (unit_ == Unit::character) {
        move_to(at, true, false, Told::drag, Scroll::none);
        return;
    }
    // Keys pressed while the button is down may have shortened the text under the words.
    unit_anchor_.first = std::min(unit_anchor_.first, length());
    unit_anchor_.second = std::min(unit_anchor_.second, length());
    std::pair<qsizetype, qsizetype> here =
        unit_ == Unit::word ? word_at(text_, at) : logical_line_at(text_, at);
    if (unit_ == Unit::line && here.second < length()) ++here.second;
    const auto [anchor, caret] = selection_units::dragged(unit_anchor_, here, at);
    anchor_ = anchor;
    // As Shift+click tells it, and the selection once more, as any drag does.
    const bool inside = at >= unit_anchor_.first && at <= unit_anchor_.second;
    move_to(caret, true, false, inside ? Told::taken_back : Told::extended, Scroll::none);
    tell_selection(true);
}

// The pointer is off the view with the button down: the selection follows it, and the view
// scrolls a line towards it, the sooner the further off it is.
void LongTextEdit::scroll_towards_pointer() {
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    select_to(point);
    const QRect view = viewport()->rect();
    const int off_y = std::max(point.y() - view.top(), view.bottom() - point.y()) - view.height();
    const int off_x = std::max(point.x() - view.left(), view.right() - point.x()) - view.width();
    const int off = std::max(off_x, off_y);
    if (off < 0) return;
    const int near = std::max(off, 7);
    scroll_timer_.start(4900 / (near * near), this);
    if (off_y <= 0) return;
    shown_.scroll_to(shown_.counted_top() + (point.y() < view.center().y() ? -1 : 1));
    viewport()->update();
}

void LongTextEdit::mouseReleaseEvent(QMouseEvent* event) {
    Guarded([&] {
        if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
            paste_primary(event->position().toPoint());
            return;
        }
        if (may_drag_) {
            // A click inside the selection without a drag puts the caret there, and the
            // platform's widget leaves the view as it is, the caret's line cut or not.
            move_to(shown_.position_at(event->position().toPoint()), false, false,
                    Told::selection_first, Scroll::none);
            may_drag_ = false;
        } else if (selecting_) {
            // The selection the press and the moves made, told once more where they end.
            tell_selection(true);
        }
        selecting_ = false;
        if (event->button() == Qt::LeftButton) offer_selection();
        // Released off the view, where its timer was scrolling: the caret is shown.
        if (scroll_timer_.isActive()) {
            scroll_timer_.stop();
            show_caret();
        }
    });
}

// The primary selection goes in at `point`. As in the platform's widget, the caret goes there
// first, untold, the view scrolls to it only where a selection is on offer, text or not, and
// the caret is told once more where it ends.
void LongTextEdit::paste_primary(QPoint point) {
    const qsizetype old_position = position_;
    move_to(shown_.position_at(point), false, false, Told::untold, Scroll::none);
    if (const QMimeData* source = QApplication::clipboard()->mimeData(QClipboard::Selection)) {
        // As a paste, what is typed straight after it joins its undo step.
        insert_mime(source, position_);
        show_caret();
    }
    if (position_ != old_position) tell_caret();
}

void LongTextEdit::wheelEvent(QWheelEvent* event) {
    Guarded([&] {
        // No turn scrolls further than the lines of a page, as the platform's scroll bar has it.
        const int page = shown_.lines_of_the_last_page();
        const int lines = std::clamp(
            -event->angleDelta().y() * QApplication::wheelScrollLines() / 120, -page, page);
        if (lines == 0) {
            event->ignore();
            return;
        }
        shown_.scroll_to(shown_.counted_top() + lines);
        viewport()->update();
        event->accept();
    });
}

// ---- Menu ----

// The platform's widget leaves the view where it was after cutting or deleting from its menu,
// the caret off the screen or not.
void LongTextEdit::keeping_view(const std::function<void()>& edit) {
    edit();
    shown_.back_to_view_after_edit();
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
