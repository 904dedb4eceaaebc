// SPDX-License-Identifier: MIT
#include "platform/text_view/line_geometry.h"

#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <new>

#include "platform/text_view/view_parts.h"
#include "platform/text_view/words.h"

namespace line_geometry {

using text_view::LineLayout;

namespace {

qsizetype without_trailing_spaces(const QString& shown) {
    qsizetype end = shown.size();
    while (end > 0 && is_space(shown.at(end - 1).unicode())) --end;
    return end;
}

// At a paragraph's end, trailing spaces hang past the width, all of them, once any goes past it.
bool spaces_hang(const QTextLine& line, qsizetype end, qsizetype text_end, qreal width) {
    // Text ending at 90 with spaces up to 110 hangs at a width of 100; without trailing spaces
    // nothing does, however wide the line.
    return text_end < end && line.cursorToX(static_cast<int>(end)) > width;
}

}  // namespace

// Returns an offset into `shown`, from 0 to its length, for the position `x`. `next` is the
// character that follows a wrapped line and is read only when that line has no trailing space.
qsizetype hit(const QString& shown, bool wrapped, QChar next, const QFont& font, qreal width,
              qreal x) {
    const auto end = shown.size();
    const qsizetype text_end = without_trailing_spaces(shown);
    if (!wrapped || end == 0) {
        const LineLayout laid(shown, font);
        if (!spaces_hang(laid.line, end, text_end, width))
            return std::clamp<qsizetype>(laid.line.xToCursor(x), 0, end);
        // Hanging spaces have no places of their own to hit: from the text's end onwards, `x`
        // means the end of the line.
        if (x >= laid.line.cursorToX(static_cast<int>(text_end))) return end;
        return std::clamp<qsizetype>(laid.line.xToCursor(x), 0, text_end);
    }
    // Laid out with what follows it, as inside its paragraph.
    const QString with_next = text_end < end ? shown.left(text_end + 1) : shown + next;
    const LineLayout laid(with_next, font);
    // Offset `end` is where the next visual line starts, so a hit past the text stays one short of
    // it: "ab" and two spaces give 3.
    if (x >= laid.line.cursorToX(static_cast<int>(text_end))) return end - 1;
    return std::clamp<qsizetype>(laid.line.xToCursor(x), 0, text_end);
}

std::pair<qreal, qreal> character_span(const QString& shown, qsizetype offset, const QFont& font,
                                       qreal width) {
    LineLayout laid(shown, font);
    const qsizetype text_end = without_trailing_spaces(shown);
    const bool hang = spaces_hang(laid.line, shown.size(), text_end, width);
    const auto x_of = [&](qsizetype at) {
        const qreal x = laid.line.cursorToX(static_cast<int>(at));
        // With a width of 100, a hanging space laid out from 100 to 105 becomes an empty span at
        // 100.
        return hang && at > text_end ? std::min(x, width) : x;
    };
    const qreal x = x_of(offset);
    return {x, offset < shown.size() ? x_of(offset + 1) : x + 1};
}

void LineHeights::set_font(const QFont& font, int line_height) {
    font_ = font;
    line_height_ = line_height;
    // Makes the next kept() with any other revision drop heights measured in the old font.
    revision_ = ~std::uint64_t{0};
}

// What is kept for a line's start, or 0.
int LineHeights::kept(qsizetype start, std::uint64_t revision) {
    // keep() takes no revision, so kept() must come first after a change, or a new height is wiped
    // with the stale ones.
    if (revision != revision_) {
        kept_.fill({-1, 0});
        revision_ = revision;
    }
    for (const auto& [at, height] : kept_)
        if (at == start) return height;
    return 0;
}

// Keeps a line's height: the font's, or the height of a line of the font that draws `fallback`.
int LineHeights::keep(qsizetype start, std::optional<char16_t> fallback) {
    int height = line_height_;
    if (fallback) {
        try {
            const LineLayout laid(QString(QChar(*fallback)), font_);
            height = std::max(line_height_, static_cast<int>(std::ceil(laid.line.height())));
        } catch (const std::bad_alloc&) {
            // Nothing is stored here, so a later call can measure again.
            return line_height_;
        }
    }
    // Once full, the oldest slot is overwritten.
    kept_[next_++ % kept_.size()] = {start, height};
    return height;
}

}  // namespace line_geometry
