// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/text_view/line_breaker.h"
#include "platform/text_view/line_geometry.h"
#include "platform/text_view/line_index.h"
#include "platform/text_view/piece_table.h"

// The visual lines of a text about what a view of it shows, as the platform's plain text widget
// has them: which line is at the view's top and the fraction of a pixel its scrolling fell short
// by, where each line shows and how tall it is, which position a point meets, how far the view
// scrolls, and where the top line stands after an edit. Lines are numbered as the line index
// numbers them; the view's coordinates are those of its viewport.
class ShownLines {
public:
    explicit ShownLines(const PieceTable& text);

    // A new font, or a new size of the viewport: at a new font or width the lines are found
    // again about the top line's start, the top line unscrolled.
    void set_font(const QFont& font, QSize viewport);
    void set_size(QSize viewport);

    // ---- The lines ----

    qsizetype line_start(int line);
    int line_at(qsizetype position);
    // The end of a visual line, its line break included; what it shows, without it; where End
    // puts the caret on it.
    qsizetype line_end(int line);
    qsizetype shown_end(int line);
    qsizetype caret_end(int line);
    // How many visual lines there are, counting no further than `line`.
    int lines_until(int line);
    bool first_line(int line);
    bool before_text(int line);
    bool starts_paragraph(int line);
    // Every line's start, found apart from the lines kept about the view.
    std::vector<qsizetype> all_line_starts();

    // ---- The view ----

    int top() const { return top_; }
    // The line the platform's widget counts as its top, which its scroll bar stands at: past the
    // top line where an edit left it a number past its paragraph's end.
    int counted_top() const;
    int line_height() const { return line_height_; }
    // A line's height as the layout has it: whole pixels, or a fraction less.
    qreal spacing() const { return spacing_; }
    // A line's top on the screen, and from the top line's top.
    int line_top(int line);
    int line_y(int line);
    int height_of(int line);
    // Whole lines that show below the first line on screen, and whole lines that show on the
    // last page, margins and all.
    int visible_lines() const;
    int lines_on_a_page() const;
    int lines_of_the_last_page() const;
    // Where the view's top lies from the top of the top line's paragraph, to a fraction.
    qreal view_y();
    // Where the view's top would lie, from the top line's top, once scrolled to `top`; and where
    // it lies now.
    qreal view_after(int top);
    qreal view_now();
    void set_top(int top);
    // As far as the view may scroll towards `top`, and the furthest it scrolls at all.
    void scroll_to(int top);
    int last_top(int top);
    // The fewest lines scrolled that show `position`'s line whole, or a jump there when it
    // lies far from the lines found so far.
    void show(qsizetype position);

    // ---- Where positions show ----

    qsizetype position_at(QPoint point);
    qsizetype position_in_line(int line, qreal x);
    QRect character_rect(qsizetype position);
    qreal x_of(qsizetype position);

    // ---- Paging ----

    // How far down the view a position's line lies, in the platform's widget's own reckoning:
    // in fractions of a pixel from the top line's top.
    qreal screen_y(qsizetype position);
    // A page down or up from `caret`, its column `x` kept: the view's top moves, and the
    // caret's new place is returned.
    qsizetype page(qsizetype caret, qreal x, qreal screen_y, bool down);

    // ---- Edits ----

    // What the view keeps of its top line over an edit of [from, to), found before it.
    struct Before;
    Before before_edit(qsizetype from, qsizetype to, bool whole);
    // After [from, to) became `added` characters, in which the first line break lies at
    // `written_break` from `from` (-1 for none, `breaks_unread` where the writer did not look).
    void edited(const Before& before, qsizetype from, qsizetype to, qsizetype added,
                qsizetype written_break);
    static constexpr qsizetype breaks_unread = -2;
    // Where the last edit left the view: an edit from a menu leaves the view there, whatever
    // scrolled since.
    void back_to_view_after_edit();

    // The top line as the platform's widget keeps it over an edit: where the edit lies below
    // the top line's start, the line itself and whether it continues a paragraph; else its
    // paragraph's start, or so many breaks after the edit's start where the edit lies above
    // that, and its line in the paragraph.
    struct TopLine {
        bool known = false;
        bool below = false;
        int line = 0;
        bool inside_paragraph = false;
        qsizetype paragraph = 0;
        qsizetype breaks_after_edit = 0;
        int line_in_paragraph = 0;
        int kept_lines = -1;  // the line count the widget keeps for the paragraph edited first
        bool paragraph_taken = false;  // the edit takes the top paragraph whole, break and all
        qreal kept_below_line = 0;     // the view's offset that a number kept past the end gave
    };
    // What decides whether the widget counts its lines again over an edit, which its scroll
    // range follows: the breaks the edit removes, the line count it keeps for the paragraph the
    // edit begins in, and the lines of the paragraphs the edit spans; -1 where not counted.
    struct Spanned {
        qsizetype removed_breaks = -1;
        int kept_lines = -1;
        int lines = -1;
    };
    struct Before {
        TopLine top;
        bool whole = false;
        // The breaks the edit removes, counted only where they decide what the widget does.
        qsizetype removed_breaks = 0;
        Spanned spanned;
    };

private:
    void lay_out(qreal width);
    void wrap_until(qsizetype position, int line);
    void rewrap(qsizetype from, qsizetype old_to, qsizetype new_to);
    void find_lines_back_to(int line);
    bool far_from_found_lines(qsizetype position) const;
    void jump_to(qsizetype position);
    int lowest_top_showing(int line);
    int first_showing(int line, int room);
    qreal top_line_y() const;
    qsizetype top_start() const;
    bool top_inside_paragraph() const;
    int top_offset() const;
    qreal view_top(int top);
    qreal fraction_after(qreal now, int top);
    static qreal fraction_scrolled(qreal now, qreal to);

    TopLine top_line_before(qsizetype from, qsizetype to);
    int lines_of_paragraph(qsizetype position, int most);
    bool recounted(int kept_lines, qsizetype from, qsizetype added);
    bool takes_a_paragraph_whole(qsizetype from, qsizetype to);
    bool begins_after_it(int first, qsizetype position);
    int kept_lines_of(qsizetype from, qsizetype to, int most);
    int lines_of_paragraphs(qsizetype from, qsizetype to);
    Spanned spanned_by(qsizetype from, qsizetype to);
    void keep_range(const Spanned& spanned, qsizetype from, qsizetype added);
    int counted_on(int line, int past, qsizetype from, qsizetype added);
    bool fits_the_last_page(int line);
    static constexpr int most_counted = 1 << 16;
    void keep_top_line(const TopLine& top, qsizetype from, qsizetype added,
                       qsizetype removed_breaks);
    void lose_top_line(int from, int believed_line, bool below_that_line, int wanted);
    void go_by_the_kept_count(int paragraph, int wanted);
    int within_reach(int wanted);
    TopLine top_line_in_first_paragraph() const;
    void top_line_over_a_new_text(const TopLine& top);
    void keep_first_break(qsizetype from, qsizetype to, qsizetype added, qsizetype written_break);
    qsizetype breaks(qsizetype from, qsizetype to, qsizetype most) const;
    qsizetype length() const { return text_.size(); }

    const PieceTable& text_;
    LineBreaker breaker_;
    // The visual lines found so far, about the top line.
    LineIndex lines_{text_, breaker_};
    QFont font_;
    qreal width_ = 0;
    int height_ = 0;
    qsizetype first_break_ = 0;  // where the first line break is; the text's end where none is
    // Bumped by every edit, so that the heights kept for the text before it are forgotten.
    std::uint64_t revision_ = 0;
    line_geometry::LineHeights heights_;
    int line_height_ = 1;
    qreal spacing_ = 1;
    qreal fracture_ = 0;  // what the view's top fell short of its place by, scrolled by pixels
    int top_ = 0;
    // Where an edit left the widget's top line's number past its paragraph's end, the view
    // stands at the paragraph's first line, the number kept: valid while the view stays.
    // Lines are numbered from where they were first found, below zero too: no line's number
    // can mark that none is kept.
    struct KeptPast {
        int line = 0;
        int in_paragraph = 0;
        qreal fracture = 0;
        qreal below_line = 0;  // how far the number puts the view below the paragraph's top
    };
    std::optional<KeptPast> kept_past_;
    int kept_past() const;
    // How many lines further than the last page the widget's scroll range reaches: it counts
    // its range again only as it counts its lines again, which an edit that leaves each
    // paragraph's count as the widget kept it does not make it do.
    int range_past_ = 0;
    static constexpr qsizetype most_spanned = 1 << 16;  // characters, beyond which none is kept
    static constexpr int most_spanned_lines = 1 << 12;
    static constexpr qsizetype most_in_a_page = 1 << 12;  // characters: more fill a page
    // Where the top line the last edit left begins, and its fraction, unscrolled.
    std::pair<qsizetype, qreal> view_after_edit_;
};
