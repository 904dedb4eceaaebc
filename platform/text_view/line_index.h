// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>
#include <vector>

#include "platform/text_view/line_breaker.h"
#include "platform/text_view/piece_table.h"

// The starts of the visual lines of a stretch of whole paragraphs, found as they are asked for:
// on from the stretch's end, and back a paragraph at a time from its start. A view over a long
// text keeps the stretch about what it shows, and begins a new one where it jumps far, so that
// a jump costs the paragraphs it lands in, as the platform's per-paragraph layout does.
//
// Lines are numbered from the stretch's first, which need not be the text's: the numbers hold
// while the stretch grows either way, and begin again when it is begun anew.
class LineIndex {
public:
    LineIndex(const PieceTable& text, LineBreaker& breaker) : text_(text), breaker_(breaker) {}

    // The first line found and one past the last.
    int first() const { return first_; }
    int end() const { return first_ + static_cast<int>(starts_.size()); }
    // Whether the stretch begins the text, and whether it reaches its end.
    bool from_text_start() const { return front() == 0; }
    bool to_text_end() const { return complete_; }
    // Where the stretch begins and its last line found so far does.
    qsizetype front() const { return at(0); }
    qsizetype back() const { return at(starts_.size() - 1); }
    // Where a found line begins.
    qsizetype start(int line) const { return at(static_cast<std::size_t>(line - first_)); }

    // Finds lines on until one begins after `position` and `line` is found, or the text ends.
    void find_until(qsizetype position, int line);
    // Finds paragraphs before the stretch until it holds `position`, or `line`, or begins the
    // text.
    void find_back_to_position(qsizetype position);
    void find_back_to_line(int line);
    // The found line that holds a position in the stretch's found lines.
    int line_at(qsizetype position) const;

    // Begins anew at the start of the paragraph that holds `position`, numbered from 0.
    void begin_at(qsizetype position);
    // After [from, old_to) became [from, new_to): the lines from the one before the edit are
    // found again until one begins where an old one did, and the old ones after it move along.
    // Where none does within `enough` lines, the rest is found again when it is asked for.
    void edited(qsizetype from, qsizetype old_to, qsizetype new_to, std::size_t enough);

    // Where the paragraph holding `position` begins, or `floor` where that is further back.
    qsizetype paragraph_start(qsizetype position, qsizetype floor = 0) const;

private:
    qsizetype at(std::size_t i) const { return starts_[i] + (i < shifted_ ? low_ : high_); }
    void shift_from(std::size_t i);
    void find_back(qsizetype position, int line);

    const PieceTable& text_;
    LineBreaker& breaker_;
    // The starts before `shifted_` are kept short by `low_`, the others by `high_`: an edit
    // moves the lines after it by changing one figure, and a run of edits in one place moves
    // nothing else. Moving the point between them rewrites the fewer lines: those it passes, or
    // those on its far side.
    std::vector<qsizetype> starts_{0};
    std::size_t shifted_ = 1;
    qsizetype low_ = 0;
    qsizetype high_ = 0;
    int first_ = 0;
    bool complete_ = false;
};
