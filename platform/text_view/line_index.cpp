// SPDX-License-Identifier: MIT
#include "platform/text_view/line_index.h"

#include <algorithm>
#include <climits>
#include <cstdint>

void LineIndex::find_until(qsizetype position, int line) {
    if (complete_) return;
    LineBreaker::Finder finder(breaker_);
    while (!complete_ && (back() <= position || end() <= line + 1)) {
        const qsizetype next = finder.next(back());
        if (next < 0) {
            complete_ = true;
        } else {
            starts_.push_back(next - high_);  // after the point, always
        }
    }
}

void LineIndex::find_back_to_position(qsizetype position) {
    find_back(position, INT_MAX);
}

void LineIndex::find_back_to_line(int line) {
    find_back(PTRDIFF_MAX, line);
}

void LineIndex::find_back(qsizetype position, int line) {
    while (!from_text_start() && (front() > position || first_ > line)) {
        // Every paragraph from the one that holds `position`, or else the one before.
        const qsizetype from = paragraph_start(std::min(position, front() - 1));
        std::vector<qsizetype> fresh{from};
        LineBreaker::Finder finder(breaker_);
        for (qsizetype next = finder.next(from); next < front(); next = finder.next(next))
            fresh.push_back(next);
        for (qsizetype& start : fresh) start -= low_;
        starts_.insert(starts_.begin(), fresh.begin(), fresh.end());
        shifted_ += fresh.size();
        first_ -= static_cast<int>(fresh.size());
    }
}

int LineIndex::line_at(qsizetype position) const {
    // The first line that begins after `position`, in the starts as they are.
    std::size_t low = 0;
    std::size_t high = starts_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (at(middle) <= position) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return first_ + static_cast<int>(low > 0 ? low - 1 : 0);
}

// Moves the point between the two figures to `i`. Keystrokes at the text's two ends in turn
// move it across every line: then the lines outside the two points take the other figure.
void LineIndex::shift_from(std::size_t i) {
    i = std::min(i, starts_.size());
    const std::size_t size = starts_.size();
    const qsizetype moved = high_ - low_;
    if (moved != 0 && i > shifted_) {
        if (i - shifted_ <= shifted_) {
            for (std::size_t k = shifted_; k < i; ++k) starts_[k] += moved;
        } else {
            for (std::size_t k = 0; k < shifted_; ++k) starts_[k] -= moved;
            low_ = high_;
        }
    } else if (moved != 0 && i < shifted_) {
        if (shifted_ - i <= size - shifted_) {
            for (std::size_t k = i; k < shifted_; ++k) starts_[k] -= moved;
        } else {
            for (std::size_t k = shifted_; k < size; ++k) starts_[k] += moved;
            high_ = low_;
        }
    }
    shifted_ = i;
}

void LineIndex::begin_at(qsizetype position) {
    const qsizetype start = paragraph_start(position);
    starts_.assign(1, start);
    shifted_ = 1;
    low_ = 0;
    high_ = 0;
    first_ = 0;
    complete_ = false;
}

void LineIndex::edited(qsizetype from, qsizetype old_to, qsizetype new_to, std::size_t enough) {
    const qsizetype delta = new_to - old_to;
    if (from < front()) {
        // Before the break the stretch begins after, the stretch moves along whole; an edit that
        // takes that break begins it anew.
        if (old_to < front()) {
            shift_from(0);
            high_ += delta;
        } else {
            begin_at(from);
        }
        return;
    }
    // The line before the edit's may take in what the edit left at its line's start.
    std::size_t first = static_cast<std::size_t>(line_at(from) - first_);
    if (first > 0) --first;
    // From here on the starts after `first` are read as kept plus the one figure.
    shift_from(first + 1);
    try {
        const auto kept = [&](std::size_t i) { return starts_[i] + high_; };
        std::size_t old = first + 1;
        while (old < starts_.size() && kept(old) < old_to) ++old;
        std::vector<qsizetype> fresh;
        LineBreaker::Finder finder(breaker_);
        qsizetype start = at(first);
        bool met = false;
        for (;;) {
            const qsizetype next = finder.next(start);
            if (next < 0) {
                complete_ = true;
                break;
            }
            if (next >= new_to) {
                while (old < starts_.size() && kept(old) + delta < next) ++old;
                if (old < starts_.size() && kept(old) + delta == next) {
                    met = true;
                    break;
                }
            }
            fresh.push_back(next);
            if (fresh.size() > enough || (next >= new_to && old == starts_.size())) {
                complete_ = false;
                break;
            }
            start = next;
        }
        if (!met) old = starts_.size();
        for (qsizetype& line : fresh) line -= low_;
        // The lines found again take the old ones' places, in place where as many remain.
        const auto keep = starts_.begin() + static_cast<std::ptrdiff_t>(first + 1);
        const std::size_t replaced = old - (first + 1);
        if (replaced == fresh.size()) {
            std::copy(fresh.begin(), fresh.end(), keep);
        } else {
            const auto at = starts_.erase(keep, keep + static_cast<std::ptrdiff_t>(replaced));
            starts_.insert(at, fresh.begin(), fresh.end());
        }
        shifted_ = first + 1 + fresh.size();
        high_ = met ? high_ + delta : low_;
    } catch (const std::bad_alloc&) {
        // The lines after the edit are found again when they are asked for.
        starts_.resize(first + 1);
        shifted_ = starts_.size();
        high_ = low_;
        complete_ = false;
    }
}

qsizetype LineIndex::paragraph_start(qsizetype position, qsizetype floor) const {
    if (position <= floor) return floor;
    const std::vector<QStringView>& pieces = text_.pieces();
    for (std::size_t k = text_.piece_at(position - 1) + 1; k-- > 0;) {
        const qsizetype begin = std::max(text_.piece_start(k), floor);
        const qsizetype offset = begin - text_.piece_start(k);
        const QStringView run =
            pieces[k].sliced(offset).first(std::min(pieces[k].size() - offset, position - begin));
        const qsizetype at = run.lastIndexOf(u'\n');
        if (at >= 0) return begin + at + 1;
        if (begin == floor) break;
    }
    return floor;
}
