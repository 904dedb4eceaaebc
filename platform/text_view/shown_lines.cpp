// SPDX-License-Identifier: MIT
#include "platform/text_view/shown_lines.h"

#include <QFontMetricsF>
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "platform/text_view/view_parts.h"
#include "platform/text_view/words.h"

using text_view::margin;

ShownLines::ShownLines(const PieceTable& text) : text_(text), breaker_(text) {}

// ---- Wrapping ----

// A new font is measured again when a line is next wrapped. An empty view measures nothing, so
// a window starts without it.
void ShownLines::set_font(const QFont& font, QSize viewport) {
    font_ = font;
    breaker_.set_font(font);
    // A line of the platform's plain text layout takes the font's leading too, where it has one.
    const QFontMetricsF metrics(font);
    spacing_ = metrics.height() + std::max(qreal(0), metrics.leading());
    line_height_ = std::max(1, static_cast<int>(std::ceil(spacing_)));
    heights_.set_font(font, line_height_);
    height_ = viewport.height();
    lay_out(viewport.width() - 2 * margin);
}

void ShownLines::set_size(QSize viewport) {
    height_ = viewport.height();
    range_past_ = 0;  // the widget counts its range again as it is resized
    if (viewport.width() - 2 * margin != width_) lay_out(viewport.width() - 2 * margin);
}

// The lines found again at a width, about the top line's start.
void ShownLines::lay_out(qreal width) {
    width_ = width;
    breaker_.set_width(width_);
    const qsizetype top = std::max(top_start(), qsizetype{0});
    lines_.begin_at(top);
    top_ = line_at(top);
    fracture_ = 0;
    kept_past_.reset();
    range_past_ = 0;
}

// Finds the lines back to the paragraph that holds `position`, and on until one begins after
// it and `line` is found.
void ShownLines::wrap_until(qsizetype position, int line) {
    if (position >= 0 && position < lines_.front()) lines_.find_back_to_position(position);
    lines_.find_until(position, line);
}

void ShownLines::rewrap(qsizetype from, qsizetype old_to, qsizetype new_to) {
    // A few screens: the top line and the page below it stay found over any edit.
    lines_.edited(from, old_to, new_to, static_cast<std::size_t>(2 * visible_lines() + 64));
    top_ = std::clamp(top_, lines_.first(), lines_.end() - 1);
}

// How many visual lines there are, counting no further than `line`.
int ShownLines::lines_until(int line) {
    wrap_until(-1, line);
    return lines_.end();
}

// Found apart from the view's own, which stay as they were.
std::vector<qsizetype> ShownLines::all_line_starts() {
    LineIndex all(text_, breaker_);
    all.find_until(length(), INT_MIN);
    std::vector<qsizetype> starts;
    for (int line = all.first(); line < all.end(); ++line) starts.push_back(all.start(line));
    return starts;
}

qsizetype ShownLines::line_start(int line) {
    find_lines_back_to(line);
    wrap_until(-1, line - 1);
    return lines_.start(std::clamp(line, lines_.first(), lines_.end() - 1));
}

int ShownLines::line_at(qsizetype position) {
    wrap_until(position, INT_MIN);
    return lines_.line_at(position);
}

// Whether a line is the text's first, or one before it.
bool ShownLines::first_line(int line) {
    return line_start(line) == 0;
}

bool ShownLines::before_text(int line) {
    find_lines_back_to(line);
    return line < lines_.first();
}

void ShownLines::find_lines_back_to(int line) {
    if (line < lines_.first()) lines_.find_back_to_line(line);
}

// Where End puts the caret: a line that wrapped after a space ends before it, as in the
// platform's widgets.
qsizetype ShownLines::caret_end(int line) {
    const qsizetype at = shown_end(line);
    const bool wrapped_at_space = at == line_end(line) && at < length() && at > line_start(line) &&
                                  is_space(text_.at(at - 1));
    return wrapped_at_space ? at - 1 : at;
}

// The end of a visual line, its line break included.
qsizetype ShownLines::line_end(int line) {
    find_lines_back_to(line);
    wrap_until(-1, line);
    return line + 1 < lines_.end() ? lines_.start(std::max(line + 1, lines_.first())) : length();
}

// The end of what a visual line shows: without its line break.
qsizetype ShownLines::shown_end(int line) {
    const qsizetype end = line_end(line);
    const qsizetype start = line_start(line);
    return end > start && text_.at(end - 1) == u'\n' ? end - 1 : end;
}

// ---- Showing ----

// How far below the view's top the first line on screen begins, to a fraction of a pixel, as
// the platform's widget reckons it: the margin above the text, or inside a paragraph what the
// line above falls short of the spacing by; less what its scrolling fell short by. The
// fraction holds at the text's top too, once the view has scrolled back there.
qreal ShownLines::top_line_y() const {
    const qsizetype start = top_start();
    if (start == 0) return margin - fracture_;
    if (start < 0) return 0;
    return (top_inside_paragraph() ? line_height_ - spacing_ : 0) - fracture_;
}

// Where the top line begins; none while an edit finds its lines again and the old start may
// lie past the text.
qsizetype ShownLines::top_start() const {
    if (top_ < lines_.first() || top_ >= lines_.end()) return -1;
    const qsizetype start = lines_.start(top_);
    return start < 0 || start > length() ? -1 : start;
}

bool ShownLines::top_inside_paragraph() const {
    const qsizetype start = top_start();
    return start > 0 && text_.at(start - 1) != u'\n';
}

// The same in whole pixels, where the widget shows its caret: it takes its scrolled offset's
// whole pixels towards zero, which inside a paragraph rounds the first line's place up.
int ShownLines::top_offset() const {
    const qreal y = top_line_y();
    return static_cast<int>(top_inside_paragraph() ? std::ceil(y) : y);
}

int ShownLines::line_top(int line) {
    return line_y(line) + top_offset();
}

// A line's top from the top line's. Lines far off the screen are reckoned as if none were
// taller: nothing shows there.
int ShownLines::line_y(int line) {
    const int far = 4 * lines_on_a_page();
    if (line - top_ > far || top_ - line > far) return (line - top_) * line_height_;
    int y = 0;
    for (int k = top_; k < line; ++k) y += height_of(k);
    for (int k = line; k < top_; ++k) y -= height_of(k);
    return y;
}

bool ShownLines::starts_paragraph(int line) {
    const qsizetype start = line_start(line);
    return start == 0 || text_.at(start - 1) == u'\n';
}

// Where the view's top is, from the top line's top, with `top` as the top line, as the
// platform's plain text widget reckons it: the margin above the text's first line, or inside a
// paragraph the bottom of the line above, whose height as laid out falls a fraction short of
// its spacing.
qreal ShownLines::view_top(int top) {
    if (first_line(top)) return line_y(top) - margin;
    return starts_paragraph(top) ? line_y(top) : line_y(top) - (line_height_ - spacing_);
}

// Where the view's top lies, to a fraction of a pixel, as the platform's plain text widget has
// it for the clicks it hands on: from the top of the paragraph the top line is in, the margin
// above the text's first line counted.
qreal ShownLines::view_y() {
    if (first_line(top_)) return fracture_ - margin;
    int first = top_;
    while (!starts_paragraph(first)) --first;
    return (top_ - first) * spacing_ + fracture_;
}

// The widget scrolls by whole pixels and keeps the fraction it fell short by: the view's top
// moves by the whole part of the way to its new place, so that once scrolled into a paragraph
// the top line shows a pixel lower when the view came down to it and level when it came up.
qreal ShownLines::view_after(int top) {
    const qreal now = view_now();
    return top == top_ && kept_past() < 0 ? now : view_top(top) + fraction_after(now, top);
}

qreal ShownLines::view_now() {
    return view_top(top_) + fracture_;
}

// What the view's top falls short of `top`'s place by, scrolled there from `now` by whole
// pixels; with less than a pixel to go the widget does not scroll, and keeps no fraction.
qreal ShownLines::fraction_after(qreal now, int top) {
    return fraction_scrolled(now, view_top(top));
}

qreal ShownLines::fraction_scrolled(qreal now, qreal to) {
    const auto pixels = static_cast<int>(now - to);
    return pixels != 0 ? now - pixels - to : 0;
}

void ShownLines::set_top(int top) {
    if (top == top_ && kept_past() < 0) return;
    fracture_ = view_after(top) - view_top(top);
    top_ = top;
    kept_past_.reset();
}

// How tall a visual line is; lines outside the text are as tall as the font's.
int ShownLines::height_of(int line) {
    // Asked for after an edit has landed too: memory running out in finding the line costs it
    // its fallback's height, never the edit.
    try {
        if (before_text(line) || line >= lines_until(line + 1)) return line_height_;
        return heights_.of_line(
            line_start(line), length(), revision_, [this](qsizetype i) { return text_.at(i); },
            [this](char16_t c) { return breaker_.falls_back(c); });
    } catch (const std::bad_alloc&) {
        return line_height_;
    }
}

// The first line of the fewest that end with `line` and show it whole in `room` pixels.
int ShownLines::first_showing(int line, int room) {
    int top = line;
    for (int used = height_of(line); !first_line(top) && used + height_of(top - 1) <= room; --top)
        used += height_of(top - 1);
    return top;
}

int ShownLines::visible_lines() const {
    return std::max(1, (height_ - top_offset()) / line_height_);
}

// Whole lines that show below the first line on screen, once scrolled: no margin above them.
int ShownLines::lines_on_a_page() const {
    return std::max(1, height_ / line_height_);
}

// The lines that show whole on the last page, with the margins above and below the text and
// the pixel the platform's widget keeps free.
int ShownLines::lines_of_the_last_page() const {
    return std::max(1, (height_ - 2 * margin - 1) / line_height_);
}

// The furthest the view scrolls, counting lines no further than `top` needs: as far as shows
// the last line whole with the margin below it, as the platform's plain text widget scrolls.
int ShownLines::last_top(int top) {
    const int room = height_ - 2 * margin - 1;
    const int last_page = lines_of_the_last_page();
    const int count = lines_until(top + last_page);
    // The text goes on beyond the page below `top`: it bounds nothing here.
    if (count > top + last_page) return count - last_page;
    // Lines are numbered from where they were first found, so the last may be below zero. The
    // widget's range may reach further, as far as the last line.
    return std::min(first_showing(count - 1, room) + range_past_, count - 1);
}

void ShownLines::scroll_to(int top) {
    // Above the first line, the view stops at it; a wheel turned up there must not scroll past.
    const int wanted = before_text(top) ? lines_.first() : top;
    set_top(std::min(wanted, last_top(wanted)));
}

// The fewest lines scrolled that show the caret's line whole, as the platform's plain text
// widget reckons them: it counts the margin above the text for every top line in the first
// paragraph, scrolled off or not.
void ShownLines::show(qsizetype position) {
    if (far_from_found_lines(position)) return jump_to(position);
    const int line = line_at(position);
    int top = top_;
    // The widget scrolls to a line whose top shows above the view's, in whole pixels: one above
    // the top line, or one of the paragraph above a top line's number kept past its end.
    const bool above = line < top_ || (kept_past() >= 0 && line_top(line) < 0);
    if (above) {
        top = line;
    } else if (line - top_ > lines_on_a_page() || line_top(line) + height_of(line) > height_) {
        top = lowest_top_showing(line);
    }
    // A text grown shorter scrolls back, as far as its last page.
    top = std::min(top, last_top(top));
    if (above || top != top_) set_top(top);
}

// The top line that shows `line` whole at the bottom of the view.
int ShownLines::lowest_top_showing(int line) {
    const int height = height_;
    int top = first_showing(line, height);
    const qsizetype paragraph_end = first_break_;
    if (line_start(top) <= paragraph_end) {
        top = first_showing(line, height - margin);
        if (line_start(top) > paragraph_end) top = line_at(paragraph_end + 1);
    }
    return top;
}

// Whether finding the lines from those found so far to a position would cost more than
// finding them about it: it lies more than so many characters off, a paragraph or more away.
// Finding 64 Ki characters of lines costs well under a millisecond.
bool ShownLines::far_from_found_lines(qsizetype position) const {
    constexpr qsizetype far = 64 * 1024;
    if (position < lines_.front()) return lines_.front() - position > far;
    if (lines_.to_text_end() || position - lines_.back() <= far) return false;
    // In the first paragraph, the lines on the way are the only way there.
    if (position <= first_break_) return false;
    return lines_.paragraph_start(position, lines_.back()) > lines_.back();
}

// A caret far from the lines found so far: they are dropped and found again from its paragraph
// on, as the platform's widget lays out only the paragraphs it shows. The view goes where it
// goes over any long way, the caret's line at the top going up, at the bottom going down, and
// keeps the fraction that scrolling by whole pixels leaves, which over so many lines depends on
// neither end's distance.
void ShownLines::jump_to(qsizetype position) {
    const bool down = position > top_start();
    const qreal from = view_top(top_) - line_y(top_) + fracture_;
    const qreal far = 1024.0 * line_height_;
    lines_.begin_at(position);
    const int line = line_at(position);
    top_ = line;
    fracture_ = 0;
    int top = down ? lowest_top_showing(line) : line;
    top = std::min(top, last_top(top));
    top_ = top;
    fracture_ = fraction_scrolled(down ? from - far : from + far, view_top(top));
    kept_past_.reset();
}

qreal ShownLines::x_of(qsizetype position) {
    const int line = line_at(position);
    const qsizetype start = line_start(line);
    return line_geometry::character_span(text_.slice(start, shown_end(line)), position - start,
                                         font_, width_)
        .first;
}

qsizetype ShownLines::position_in_line(int line, qreal x) {
    const qsizetype start = line_start(line);
    const qsizetype end = shown_end(line);
    const bool wrapped = end == line_end(line) && end < length() && end > start;
    const QChar next = wrapped ? QChar(text_.at(end)) : QChar();
    return start + line_geometry::hit(text_.slice(start, end), wrapped, next, font_, width_, x);
}

qsizetype ShownLines::position_at(QPoint point) {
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

QRect ShownLines::character_rect(qsizetype position) {
    const int line = line_at(position);
    const qsizetype start = line_start(line);
    const auto [x, next] = line_geometry::character_span(text_.slice(start, shown_end(line)),
                                                         position - start, font_, width_);
    return QRect(static_cast<int>(x) + margin, line_top(line),
                 std::max(1, static_cast<int>(next - x)), height_of(line));
}

// ---- Paging ----

qreal ShownLines::screen_y(qsizetype position) {
    return line_y(line_at(position)) - view_now();
}

// A page on, as the platform's plain text widget pages. Down, the view's top goes to the first
// line the page did not show whole, up, to the line a page above it; the caret then moves line
// by line, its column kept, until it is as far down the screen as `screen_y`, where it was when
// the run of pages began. With the rest of the text on screen the caret goes to the last line,
// and from the very top to the first.
qsizetype ShownLines::page(qsizetype caret, qreal x, qreal screen_y, bool down) {
    // In the widget's own reckoning, in fractions of a pixel from the top line's top.
    const qreal fraction = line_height_ - spacing_;
    const auto exists = [this](int l) { return l < lines_until(l); };
    const qreal view = view_now();
    const int height = height_;
    int line = line_at(caret);
    int new_top = top_;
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
            new_top = std::min(cut, last_top(cut));
        target = screen_y + view_after(new_top);
    } else {
        const qreal wanted = view - height;
        int first = top_;
        while (!first_line(first) && line_y(first - 1) >= wanted) --first;
        // A page up that ends inside the paragraph above the top one starts at its last line.
        bool top_paragraph = !first_line(first) && starts_paragraph(first);
        for (int l = first + 1; top_paragraph && l <= top_; ++l)
            top_paragraph = !starts_paragraph(l);
        if (top_paragraph) --first;
        // Only from the top line's own top: not where a number kept past the first
        // paragraph's end puts the view.
        if (first_line(top_) && kept_past() < 0) screen_y = 0;
        new_top = std::min(first, last_top(first));
        target = screen_y + view_after(new_top);
    }
    // Line by line, as long as each step moves the caret.
    qsizetype at = caret;
    do {
        const int next = line + (down ? 1 : -1);
        if (before_text(next) || !exists(next)) break;
        const qsizetype to = position_in_line(next, x);
        if (to == at) break;
        at = to;
        line = line_at(at);
    } while (down ? line_y(line) < target : line_y(line) > target);
    set_top(new_top);
    return at;
}

// ---- Edits ----

ShownLines::Before ShownLines::before_edit(qsizetype from, qsizetype to, bool whole) {
    Before before;
    before.whole = whole;
    before.top = whole ? top_line_in_first_paragraph() : top_line_before(from, to);
    if (whole) return before;
    before.spanned = spanned_by(from, to);
    // Counted only where the edit may take the top line's place in its paragraph: across
    // paragraphs, whether their number stays decides what the platform's widget does then.
    if (before.top.known && !before.top.below && before.top.line_in_paragraph > 0)
        before.removed_breaks = before.spanned.removed_breaks >= 0 ? before.spanned.removed_breaks
                                                                   : breaks(from, to, to - from);
    return before;
}

void ShownLines::edited(const Before& before, qsizetype from, qsizetype to, qsizetype added,
                        qsizetype written_break) {
    ++revision_;
    keep_first_break(from, to, added, written_break);
    rewrap(from, to, from + added);
    const qsizetype removed = before.removed_breaks;
    // The widget sets its top anew over any edit but one below its top line: a number kept past
    // a paragraph's end stays only where this edit keeps it again.
    if (before.whole || !before.top.below) kept_past_.reset();
    if (before.whole) {
        top_line_over_a_new_text(before.top);
        range_past_ = 0;
    } else {
        keep_top_line(before.top, from, added, removed);
        keep_range(before.spanned, from, added);
    }
    view_after_edit_ = {top_start(), fracture_};
}

void ShownLines::back_to_view_after_edit() {
    const auto [start, fraction] = view_after_edit_;
    if (start >= 0) top_ = line_at(start);
    fracture_ = fraction;
    set_top(std::min(top_, last_top(top_)));
}

// The platform's widget knows its top line by its paragraph's number and its line in that
// paragraph, and keeps both over an edit. Only an edit above the line can move either, or one
// that takes what the line held of its paragraph.
ShownLines::TopLine ShownLines::top_line_before(qsizetype from, qsizetype to) {
    if (top_start() < 0) return {};
    const int past = kept_past();
    const int counted = past < 0 ? top_ : top_ + past;
    const qsizetype top_begins =
        counted < lines_until(counted + 1) ? line_start(counted) : length();
    if (from >= top_begins) {
        TopLine top{true, true, top_};
        top.inside_paragraph = top_inside_paragraph();
        return top;
    }
    int first = top_;
    while (!starts_paragraph(first)) --first;
    const qsizetype start = line_start(first);
    TopLine top{true, false, top_};
    top.paragraph = start;
    top.breaks_after_edit = from < start ? breaks(from, start, start - from) : 0;
    top.line_in_paragraph = counted - first;
    if (past >= 0) top.kept_below_line = kept_past_->below_line;
    // The widget keeps a line count for each paragraph and counts again only as it lays one out.
    // The paragraph the edit begins in keeps its own, unless the edit takes it from its very
    // start and its break with it: then it keeps the count of the paragraph the edit ends in.
    // The top paragraph's own is more than the top line's number, and counted no further. A
    // number kept past the top paragraph's end may lie beyond an edit that begins in a later
    // paragraph: that one keeps its own.
    top.paragraph_taken = from == start && takes_a_paragraph_whole(from, to);
    const bool in_the_top_paragraph = from >= start && (past < 0 || !begins_after_it(first, from));
    if (in_the_top_paragraph && !top.paragraph_taken)
        top.kept_lines = top.line_in_paragraph + 1;
    else
        top.kept_lines = kept_lines_of(
            from, to, in_the_top_paragraph ? top.line_in_paragraph + 2 : most_counted);
    return top;
}

// Whether `position` lies past the paragraph that begins at line `first`: one whose top line's
// number is kept past its end, and so short.
bool ShownLines::begins_after_it(int first, qsizetype position) {
    const int lines = lines_of_paragraph(line_start(first), most_counted);
    return first + lines < lines_until(first + lines + 1) && position >= line_start(first + lines);
}

bool ShownLines::takes_a_paragraph_whole(qsizetype from, qsizetype to) {
    return (from == 0 || text_.at(from - 1) == u'\n') && breaks(from, to, 1) > 0;
}

// The line count the widget keeps over an edit of [from, to) for the paragraph the edit begins
// in: its own, or, where the edit takes it from its very start and its break with it, the
// count of the paragraph the edit ends in. Counted no further than `most`.
int ShownLines::kept_lines_of(qsizetype from, qsizetype to, int most) {
    return lines_of_paragraph(takes_a_paragraph_whole(from, to) ? to : from, most);
}

// The lines from the one holding `from` to the last of the paragraph holding `to`, or -1 for
// more than are counted. Those before `from` in its paragraph stand as they were.
int ShownLines::lines_of_paragraphs(qsizetype from, qsizetype to) {
    const int first = line_at(from);
    int last = line_at(to);
    while (last - first < most_spanned_lines && last + 1 < lines_until(last + 2) &&
           !starts_paragraph(last + 1))
        ++last;
    return last - first < most_spanned_lines ? last - first + 1 : -1;
}

// Counted only where the edit may leave every count the widget keeps as it was: where it
// removes a break, or where the range already reaches past the last page. An edit too long to
// count is taken as one the widget counts again over, and so is one that takes the whole text:
// the widget then measures its widest line again, and that changes its size.
ShownLines::Spanned ShownLines::spanned_by(qsizetype from, qsizetype to) {
    Spanned spanned;
    if (to - from > most_spanned || (from == 0 && to == length())) return spanned;
    spanned.removed_breaks = breaks(from, to, to - from);
    if (spanned.removed_breaks == 0 && range_past_ == 0) return spanned;
    spanned.kept_lines = kept_lines_of(from, to, most_spanned_lines + 1);
    if (spanned.removed_breaks > 0) spanned.lines = lines_of_paragraphs(from, to);
    return spanned;
}

// The widget counts its lines and its range again where the edit changes the number of
// paragraphs or a count it kept; else its range stays, reaching as many lines further as the
// edit took from the text.
void ShownLines::keep_range(const Spanned& spanned, qsizetype from, qsizetype added) {
    if (spanned.removed_breaks == 0 && range_past_ == 0) return;
    const bool counted = spanned.removed_breaks >= 0 && spanned.kept_lines >= 0 &&
                         spanned.kept_lines <= most_spanned_lines;
    if (!counted ||
        breaks(from, from + added, spanned.removed_breaks + 1) != spanned.removed_breaks ||
        recounted(spanned.kept_lines, from, added)) {
        range_past_ = 0;
        return;
    }
    // In one paragraph, its count as kept, the text has as many lines as before.
    if (spanned.removed_breaks == 0) return;
    const int lines = lines_of_paragraphs(from, from + added);
    if (lines < 0 || spanned.lines < 0) {
        range_past_ = 0;
        return;
    }
    // The range reached the last page's top before, and reaches as many lines further as the
    // edit took. A text now within a page keeps the range it had: the lines it had past a page.
    const int taken = spanned.lines - lines;
    const int page = lines_of_the_last_page();
    const int text_lines =
        length() > most_in_a_page ? page + 1 : lines_until(line_at(0) + page + 1) - line_at(0);
    range_past_ += text_lines > page ? taken : std::max(0, text_lines + taken - page);
}

// How many lines the paragraph holding `position` has, counted as far as `most`.
int ShownLines::lines_of_paragraph(qsizetype position, int most) {
    int first = line_at(position);
    while (!starts_paragraph(first)) --first;
    int lines = 1;
    while (lines < most && first + lines < lines_until(first + lines + 1) &&
           !starts_paragraph(first + lines))
        ++lines;
    return lines;
}

void ShownLines::keep_top_line(const TopLine& top, qsizetype from, qsizetype added,
                               qsizetype removed_breaks) {
    if (!top.known) return;
    if (top.below) {
        // The lines above stand as they were; the top line may be gone from its paragraph.
        if (top.inside_paragraph &&
            (top.line >= lines_until(top.line + 1) || starts_paragraph(top.line)))
            lose_top_line(top.line - 1, top.line, true, top.line);
        return;
    }
    // The fraction as the widget keeps it, from where its top line's number puts the view.
    fracture_ -= top.kept_below_line;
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
    const int first = line_at(start);
    const int line = first + top.line_in_paragraph;
    const int lines = lines_of_paragraph(start, top.line_in_paragraph + 1);
    if (lines > top.line_in_paragraph) {
        top_ = std::min(line, lines_until(line) - 1);
        return;
    }
    // Whether as many paragraphs stay, looked for only here: a paste is not searched for breaks.
    const bool as_many_paragraphs =
        breaks(from, from + added, removed_breaks + 1) == removed_breaks;
    if (as_many_paragraphs && line < lines_until(line + 1) &&
        !recounted(top.kept_lines, from, added)) {
        // No count changes, so the widget does not scroll: it keeps its top line's number in
        // the paragraph, now past the paragraph's end. Its view stays where the paragraph puts
        // that number: at the bottom of its last line where that is the line before, else at
        // its top, the fraction kept and no margin counted.
        const qreal kept_at = lines == top.line_in_paragraph
                                  ? line_y(first + lines) - (line_height_ - spacing_)
                                  : line_y(first);
        const qreal below_line = kept_at - view_top(first);
        fracture_ += below_line;
        top_ = first;
        kept_past_ = KeptPast{first, top.line_in_paragraph, fracture_, below_line};
        return;
    }
    const int wanted = counted_on(first + lines, top.line_in_paragraph - lines, from, added);
    lose_top_line(first, lines == top.line_in_paragraph ? first + lines : first,
                  lines == top.line_in_paragraph, wanted);
    // An edit that takes the top paragraph whole and changes the number of paragraphs: the
    // widget finds its top line's number at once, by the count it kept for the paragraph, unless
    // the lines below it fit the last page, which it lays out first to find its range. Going
    // there lays the paragraph out; told of its new count on the way, the widget first goes
    // where that puts the number, as above, and then on to where the kept count put it.
    if (!as_many_paragraphs && top.paragraph_taken && top.kept_lines != lines &&
        top.kept_lines <= top.line_in_paragraph && !fits_the_last_page(first + lines))
        go_by_the_kept_count(
            first, counted_on(first + lines, top.line_in_paragraph - top.kept_lines, from, added));
}

// The line the widget scrolls to for `wanted`: no further than the text's last line and its
// scroll range.
int ShownLines::within_reach(int wanted) {
    return std::min({wanted, lines_until(wanted) - 1, last_top(wanted)});
}

// The widget reckons that last way from its view in the paragraph it went to first, as if that
// paragraph began where the top paragraph does. A scroll of less than a pixel keeps no fraction.
void ShownLines::go_by_the_kept_count(int paragraph, int wanted) {
    int in = top_;
    while (!starts_paragraph(in)) --in;
    const qreal believed = line_y(paragraph) + view_now() - line_y(in);
    const int top = within_reach(wanted);
    fracture_ = fraction_scrolled(believed, view_top(top));
    top_ = top;
}

// The line `past` lines on from line `line`, counted as the widget counts before it lays the
// paragraphs there out again: one that begins at a break the edit wrote is new to it, and one
// line long, unless the lines below it fit the last page. Before it scrolls, the widget lays out
// the paragraphs from the text's end up to the first that passes that page, to find how far it
// may scroll.
int ShownLines::counted_on(int line, int past, qsizetype from, qsizetype added) {
    while (line < lines_until(line + 1)) {
        const qsizetype start = line_start(line);
        const bool wrote = start > from && start <= from + added;
        const int lines = lines_of_paragraph(start, wrote ? most_counted : past + 1);
        const bool new_to_it = wrote && !fits_the_last_page(line + lines);
        const int counted = new_to_it ? 1 : lines;
        if (past < counted) return line + past;
        past -= counted;
        line += lines;
    }
    return line + past;
}

// Whether the lines from `line` to the text's end fit the last page, margins and all: the
// widget lays out each paragraph from the end up to the first that passes it.
bool ShownLines::fits_the_last_page(int line) {
    const int room = height_ - 2 * margin - 1;
    int used = 0;
    for (int k = line; used <= room && k < lines_until(k + 1); ++k) used += height_of(k);
    return used <= room;
}

int ShownLines::kept_past() const {
    return kept_past_ && kept_past_->line == top_ && kept_past_->fracture == fracture_
               ? kept_past_->in_paragraph
               : -1;
}

int ShownLines::counted_top() const {
    const int past = kept_past();
    return past < 0 ? top_ : top_ + past;
}

// Whether laying out the paragraphs the edit wrote into changes a line count the widget kept:
// the one the edit begins in keeps the count it had, and one that begins at a written break is
// new to it, and counted as one line. Any change makes it scroll.
bool ShownLines::recounted(int kept_lines, qsizetype from, qsizetype added) {
    if (lines_of_paragraph(from, kept_lines + 1) != kept_lines) return true;
    for (qsizetype at = text_.index_of(u'\n', from, from + added); at >= 0;
         at = text_.index_of(u'\n', at + 1, from + added)) {
        if (lines_of_paragraph(at + 1, 2) != 1) return true;
    }
    return false;
}

// The edit left the top paragraph no line of the top line's number. The widget then takes the
// visual line of the number it had for its top, `wanted`, scrolling there from where it
// believes it stands: at `believed_line`'s top, or just below the line before it where the
// paragraph lost only its top line; no margin counts. Lines are reckoned from line `from`. A
// scroll of less than a pixel keeps no fraction.
void ShownLines::lose_top_line(int from, int believed_line, bool below_that_line, int wanted) {
    top_ = from;
    const qreal believed = line_y(believed_line) - (below_that_line ? line_height_ - spacing_ : 0);
    const int top = within_reach(wanted);
    fracture_ = fraction_after(believed + fracture_, top);
    top_ = top;
}

// The top line where it lies in the text's first paragraph, and none where it lies further on.
ShownLines::TopLine ShownLines::top_line_in_first_paragraph() const {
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
void ShownLines::top_line_over_a_new_text(const TopLine& top) {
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
void ShownLines::keep_first_break(qsizetype from, qsizetype to, qsizetype added,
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
qsizetype ShownLines::breaks(qsizetype from, qsizetype to, qsizetype most) const {
    qsizetype found = 0;
    text_.visit(from, to, [&](QStringView run, qsizetype) {
        for (qsizetype i = 0; i < run.size() && found < most; ++i) found += run[i] == u'\n';
        return found < most;
    });
    return found;
}
