// SPDX-License-Identifier: MIT
// The view: the clipboard, the primary selection, and drag and drop.
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QTextLayout>
#include <algorithm>

#include "platform/guard.h"
#include "platform/long_text_edit.h"
#include "platform/text_view/accessible_news.h"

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
        tell_selection(true);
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
        drop_position_ = shown_.position_at(event->position().toPoint());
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
        qsizetype at = shown_.position_at(event->position().toPoint());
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
