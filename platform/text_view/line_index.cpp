// SPDX-License-Identifier: MIT
#include "platform/text_view/line_index.h"

#include <algorithm>
#include <climits>
#include <cstdint>

void LineIndex::find_until(qsizetype position, int line) {
    if (complete_) return;
    LineBreaker::Finder finder(breaker_);
    while (!complete_ && (starts_.back() <= position || end() <= line + 1)) {
        const qsizetype next = finder.next(starts_.back());
        if (next < 0) {
            complete_ = true;
        } else {
            starts_.push_back(next);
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
        starts_.insert(starts_.begin(), fresh.begin(), fresh.end());
        first_ -= static_cast<int>(fresh.size());
    }
}

int LineIndex::line_at(qsizetype position) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
    return first_ + static_cast<int>(std::max(after - starts_.begin() - 1, std::ptrdiff_t{0}));
}

void LineIndex::begin_at(qsizetype position) {
    const qsizetype start = paragraph_start(position);
    starts_.assign(1, start);
    first_ = 0;
    complete_ = false;
}

void LineIndex::edited(qsizetype from, qsizetype old_to, qsizetype new_to, std::size_t enough) {
    const qsizetype delta = new_to - old_to;
    if (from < front()) {
        // Before the break the stretch begins after, the stretch moves along whole; an edit that
        // takes that break begins it anew.
        if (old_to < front()) {
            for (qsizetype& start : starts_) start += delta;
        } else {
            begin_at(from);
        }
        return;
    }
    // The line before the edit's may take in what the edit left at its line's start.
    auto first = std::upper_bound(starts_.begin(), starts_.end(), from) - starts_.begin() - 1;
    if (first > 0) --first;
    try {
        const auto keep = starts_.begin() + first + 1;
        auto old = std::lower_bound(keep, starts_.end(), old_to);
        std::vector<qsizetype> fresh;
        LineBreaker::Finder finder(breaker_);
        qsizetype start = starts_[static_cast<std::size_t>(first)];
        for (;;) {
            const qsizetype next = finder.next(start);
            if (next < 0) {
                complete_ = true;
                old = starts_.end();
                break;
            }
            if (next >= new_to) {
                while (old != starts_.end() && *old + delta < next) ++old;
                if (old != starts_.end() && *old + delta == next) {
                    for (auto i = old; i != starts_.end(); ++i) *i += delta;
                    break;
                }
            }
            fresh.push_back(next);
            if (fresh.size() > enough || (next >= new_to && old == starts_.end())) {
                complete_ = false;
                old = starts_.end();
                break;
            }
            start = next;
        }
        const auto at = starts_.erase(keep, old);
        starts_.insert(at, fresh.begin(), fresh.end());
    } catch (const std::bad_alloc&) {
        // The lines after the edit are found again when they are asked for.
        starts_.resize(static_cast<std::size_t>(first) + 1);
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
