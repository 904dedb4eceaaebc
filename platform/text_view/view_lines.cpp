// SPDX-License-Identifier: MIT
// The view: its visual lines, the top line, scrolling, and where positions show.
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <new>

#include "platform/long_text_edit.h"
#include "platform/text_view/view_parts.h"
#include "platform/text_view/words.h"

using text_view::margin;

// ---- Wrapping ----

// A new font or width: the lines are found again, and a new font measured again when a line
// is next wrapped. An empty view measures nothing, so a window starts without it.
void LongTextEdit::set_width_and_font(bool font_changed) {
    if (font_changed) breaker_.set_font(font());
    // A line of the platform's plain text layout takes the font's leading too, where it has one.
    const QFontMetricsF metrics(font());
    spacing_ = metrics.height() + std::max(qreal(0), metrics.leading());
    line_height_ = std::max(1, static_cast<int>(std::ceil(spacing_)));
    heights_.set_font(font(), line_height_);
    width_ = viewport()->width() - 2 * margin;
    breaker_.set_width(width_);
    const qsizetype top = std::max(top_start(), qsizetype{0});
    lines_.begin_at(top);
    top_ = lineAt(top);
    fracture_ = 0;
    viewport()->update();
}

// Finds the lines back to the paragraph that holds `position`, and on until one begins after
// it and `line` is found.
void LongTextEdit::wrap_until(qsizetype position, int line) {
    if (position >= 0 && position < lines_.front()) lines_.find_back_to_position(position);
    lines_.find_until(position, line);
}

void LongTextEdit::rewrap(qsizetype from, qsizetype old_to, qsizetype new_to) {
    // A few screens: the top line and the page below it stay found over any edit.
    lines_.edited(from, old_to, new_to, static_cast<std::size_t>(2 * visible_lines() + 64));
    top_ = std::clamp(top_, lines_.first(), lines_.end() - 1);
}

// How many visual lines there are, counting no further than `line`.
int LongTextEdit::lines_until(int line) {
    wrap_until(-1, line);
    return lines_.end();
}

// Found apart from the view's own, which stay as they were.
std::vector<qsizetype> LongTextEdit::lineStarts() {
    LineIndex all(text_, breaker_);
    all.find_until(length(), INT_MIN);
    std::vector<qsizetype> starts;
    for (int line = all.first(); line < all.end(); ++line) starts.push_back(all.start(line));
    return starts;
}

qsizetype LongTextEdit::lineStart(int line) {
    find_lines_back_to(line);
    wrap_until(-1, line - 1);
    return lines_.start(std::clamp(line, lines_.first(), lines_.end() - 1));
}

int LongTextEdit::lineAt(qsizetype position) {
    wrap_until(position, INT_MIN);
    return lines_.line_at(position);
}

// Whether a line is the text's first, or one before it.
bool LongTextEdit::first_line(int line) {
    return lineStart(line) == 0;
}

bool LongTextEdit::before_text(int line) {
    find_lines_back_to(line);
    return line < lines_.first();
}

void LongTextEdit::find_lines_back_to(int line) {
    if (line < lines_.first()) lines_.find_back_to_line(line);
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
    find_lines_back_to(line);
    wrap_until(-1, line);
    return line + 1 < lines_.end() ? lines_.start(std::max(line + 1, lines_.first())) : length();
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
    const qsizetype start = top_start();
    if (start == 0) return margin - fracture_;
    if (start < 0) return 0;
    return (top_inside_paragraph() ? line_height_ - spacing_ : 0) - fracture_;
}

// Where the top line begins; none while an edit finds its lines again and the old start may
// lie past the text.
qsizetype LongTextEdit::top_start() const {
    if (top_ < lines_.first() || top_ >= lines_.end()) return -1;
    const qsizetype start = lines_.start(top_);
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
    if (first_line(top)) return line_y(top) - margin;
    return starts_paragraph(top) ? line_y(top) : line_y(top) - (line_height_ - spacing_);
}

// Where the view's top lies, to a fraction of a pixel, as the platform's plain text widget has
// it for the clicks it hands on: from the top of the paragraph the top line is in, the margin
// above the text's first line counted.
qreal LongTextEdit::view_y() {
    if (first_line(top_)) return fracture_ - margin;
    int first = top_;
    while (!starts_paragraph(first)) --first;
    return (top_ - first) * spacing_ + fracture_;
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

// How tall a visual line is; lines outside the text are as tall as the font's.
int LongTextEdit::height_of(int line) {
    // Asked for after an edit has landed too: memory running out in finding the line costs it
    // its fallback's height, never the edit.
    try {
        if (before_text(line) || line >= lines_until(line + 1)) return line_height_;
        return heights_.of_line(
            lineStart(line), length(), revision_, [this](qsizetype i) { return text_.at(i); },
            [this](char16_t c) { return breaker_.falls_back(c); });
    } catch (const std::bad_alloc&) {
        return line_height_;
    }
}

// The first line of the fewest that end with `line` and show it whole in `room` pixels.
int LongTextEdit::first_showing(int line, int room) {
    int top = line;
    for (int used = height_of(line); !first_line(top) && used + height_of(top - 1) <= room; --top)
        used += height_of(top - 1);
    return top;
}

int LongTextEdit::visible_lines() const {
    return std::max(1, (viewport()->height() - top_offset()) / line_height_);
}

// Whole lines that show below the first line on screen, once scrolled: no margin above them.
int LongTextEdit::lines_on_a_page() const {
    return std::max(1, viewport()->height() / line_height_);
}

// The lines that show whole on the last page, with the margins above and below the text and
// the pixel the platform's widget keeps free.
int LongTextEdit::lines_of_the_last_page() const {
    return std::max(1, (viewport()->height() - 2 * margin - 1) / line_height_);
}

// The furthest the view scrolls, counting lines no further than `top` needs: as far as shows
// the last line whole with the margin below it, as the platform's plain text widget scrolls.
int LongTextEdit::last_top(int top) {
    const int room = viewport()->height() - 2 * margin - 1;
    const int last_page = lines_of_the_last_page();
    const int count = lines_until(top + last_page);
    // The text goes on beyond the page below `top`: it bounds nothing here.
    if (count > top + last_page) return count - last_page;
    // Lines are numbered from where they were first found, so the last may be below zero.
    return first_showing(count - 1, room);
}

void LongTextEdit::scroll_to(int top) {
    // Above the first line, the view stops at it; a wheel turned up there must not scroll past.
    const int wanted = before_text(top) ? lines_.first() : top;
    set_top(std::min(wanted, last_top(wanted)));
    viewport()->update();
}

// The fewest lines scrolled that show the caret's line whole, as the platform's plain text
// widget reckons them: it counts the margin above the text for every top line in the first
// paragraph, scrolled off or not.
void LongTextEdit::ensure_visible() {
    if (far_from_found_lines(position_)) return jump_to_caret();
    const int line = lineAt(position_);
    int top = top_;
    if (line < top_) {
        top = line;
    } else if (line - top_ > lines_on_a_page() ||
               line_top(line) + height_of(line) > viewport()->height()) {
        top = lowest_top_showing(line);
    }
    // A text grown shorter scrolls back, as far as its last page.
    set_top(std::min(top, last_top(top)));
}

// The top line that shows `line` whole at the bottom of the view.
int LongTextEdit::lowest_top_showing(int line) {
    const int height = viewport()->height();
    int top = first_showing(line, height);
    const qsizetype paragraph_end = first_break();
    if (lineStart(top) <= paragraph_end) {
        top = first_showing(line, height - margin);
        if (lineStart(top) > paragraph_end) top = lineAt(paragraph_end + 1);
    }
    return top;
}

// Whether finding the lines from those found so far to a position would cost more than
// finding them about it: it lies more than so many characters off, a paragraph or more away.
// Finding 64 Ki characters of lines costs well under a millisecond.
bool LongTextEdit::far_from_found_lines(qsizetype position) const {
    constexpr qsizetype far = 64 * 1024;
    if (position < lines_.front()) return lines_.front() - position > far;
    if (lines_.to_text_end() || position - lines_.back() <= far) return false;
    // In the first paragraph, the lines on the way are the only way there.
    if (position <= first_break()) return false;
    return lines_.paragraph_start(position, lines_.back()) > lines_.back();
}

// A caret far from the lines found so far: they are dropped and found again from its paragraph
// on, as the platform's widget lays out only the paragraphs it shows. The view goes where it
// goes over any long way, the caret's line at the top going up, at the bottom going down, and
// keeps the fraction that scrolling by whole pixels leaves, which over so many lines depends on
// neither end's distance.
void LongTextEdit::jump_to_caret() {
    const bool down = position_ > top_start();
    const qreal from = view_top(top_) - line_y(top_) + fracture_;
    const qreal far = 1024.0 * line_height_;
    lines_.begin_at(position_);
    const int line = lineAt(position_);
    top_ = line;
    fracture_ = 0;
    int top = down ? lowest_top_showing(line) : line;
    top = std::min(top, last_top(top));
    top_ = top;
    fracture_ = fraction_scrolled(down ? from - far : from + far, view_top(top));
}

qreal LongTextEdit::cursor_x() {
    if (wanted_x_ >= 0) return wanted_x_;
    const int line = lineAt(position_);
    const qsizetype start = lineStart(line);
    return line_geometry::character_span(text(start, shown_end(line)), position_ - start, font(),
                                         width_)
        .first;
}

qsizetype LongTextEdit::position_in_line(int line, qreal x) {
    const qsizetype start = lineStart(line);
    const qsizetype end = shown_end(line);
    const bool wrapped = end == line_end(line) && end < length() && end > start;
    const QChar next = wrapped ? QChar(text_.at(end)) : QChar();
    return start + line_geometry::hit(text(start, end), wrapped, next, font(), width_, x);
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
            if (before_text(--line)) return 0;
        }
    }
    return position_in_line(line, point.x() - margin);
}

QRect LongTextEdit::characterRect(qsizetype position) {
    const int line = lineAt(position);
    const qsizetype start = lineStart(line);
    const auto [x, next] = line_geometry::character_span(text(start, shown_end(line)),
                                                         position - start, font(), width_);
    return QRect(static_cast<int>(x) + margin, line_top(line),
                 std::max(1, static_cast<int>(next - x)), height_of(line));
}

QRect LongTextEdit::cursorRect() {
    QRect rect = characterRect(position_);
    rect.setWidth(1);
    return rect;
}
