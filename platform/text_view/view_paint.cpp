// SPDX-License-Identifier: MIT
// The view: painting, the caret's blink and the focus.
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

#include "platform/guard.h"
#include "platform/long_text_edit.h"
#include "platform/text_view/view_parts.h"

using text_view::LineLayout;
using text_view::margin;

void LongTextEdit::paintEvent(QPaintEvent* /*event*/) {
    Guarded([&] {
        QPainter painter(viewport());
        const QPalette& colours = palette();
        const qsizetype sel_from = std::min(anchor_, position_);
        const qsizetype sel_to = std::max(anchor_, position_);
        const int last =
            std::min(shown_.top() + shown_.visible_lines() + 1,
                     shown_.lines_until(shown_.top() + shown_.visible_lines() + 1) - 1);
        int top = shown_.line_top(shown_.top());
        for (int line = shown_.top(); line <= last && top < viewport()->height();
             top += shown_.height_of(line), ++line) {
            const qsizetype start = shown_.line_start(line);
            const qsizetype end = shown_.shown_end(line);
            LineLayout laid(text(start, end), font());
            const bool caret_here = position_ >= start && shown_.line_at(position_) == line;
            if (caret_here && !preedit_.isEmpty()) {
                const auto at = static_cast<int>(position_ - start);
                laid.layout.setPreeditArea(at, preedit_);
                QList<QTextLayout::FormatRange> formats = preedit_formats_;
                for (QTextLayout::FormatRange& f : formats) f.start += at;
                laid.layout.setFormats(formats);
                laid.lay_out();
            }
            QList<QTextLayout::FormatRange> selections;
            if (sel_from < shown_.line_end(line) && sel_to > start) {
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
            if (drop_position_ >= start && drop_position_ <= end &&
                shown_.line_at(drop_position_) == line)
                laid.layout.drawCursor(&painter, origin, static_cast<int>(drop_position_ - start),
                                       1);
        }
    });
}

void LongTextEdit::resizeEvent(QResizeEvent* event) {
    Guarded([&] {
        QAbstractScrollArea::resizeEvent(event);
        shown_.set_size(viewport()->size());
        viewport()->update();
    });
}

void LongTextEdit::changeEvent(QEvent* event) {
    Guarded([&] {
        QAbstractScrollArea::changeEvent(event);
        if (event->type() != QEvent::FontChange) return;
        shown_.set_font(font(), viewport()->size());
        viewport()->update();
    });
}

void LongTextEdit::restart_blink() {
    caret_shown_ = true;
    // The flash time covers a whole cycle, shown and hidden, so 1000 ms gives a tick every 500. At
    // zero or less the caret stays shown without blinking.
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
        const int line = shown_.line_at(position_);
        viewport()->update(0, shown_.line_top(line), viewport()->width(), shown_.height_of(line));
        return;
    }
    viewport()->update(cursorRect().adjusted(-1, 0, 1, 0));
}

void LongTextEdit::timerEvent(QTimerEvent* event) {
    Guarded([&] {
        if (event->timerId() == blink_.timerId()) {
            caret_shown_ = !caret_shown_;
            update_caret();
        } else if (event->timerId() == scroll_timer_.timerId()) {
            scroll_towards_pointer();
        } else if (event->timerId() == triple_click_.timerId()) {
            // The timer would go on firing until stopped. Once it is stopped, mousePressEvent
            // takes the next press as a plain click and not as a triple one.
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
        // Hidden until restart_blink shows it again, which focusInEvent calls.
        caret_shown_ = false;
        viewport()->update();
    });
}
