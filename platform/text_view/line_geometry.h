// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

// Where things are across one visual line and how tall lines are, as the platform's plain text
// layout has them. A visual line is laid out alone; what its paragraph adds is passed in.
namespace line_geometry {

// Where `x` across a visual line of a view `width` wide hits it, as an offset into what it
// shows. A line that wrapped (its paragraph goes on, at `next`) is hit as inside its paragraph:
// its trailing spaces are no text to hit, its last character is as wide as beside the one after
// it, and right of its text the hit lands before its last character, since the end of such a
// line is the start of the next. At a paragraph's end, trailing spaces that go past the width
// hang beyond it: right of what fits, the hit lands at the line's end.
qsizetype hit(const QString& shown, bool wrapped, QChar next, const QFont& font, qreal width,
              qreal x);

// Where the character at `offset` begins across the line and where the next begins; past the
// line's end, one pixel on. Trailing spaces show no further than the width.
std::pair<qreal, qreal> character_span(const QString& shown, qsizetype offset, const QFont& font,
                                       qreal width);

// How tall visual lines are: the font's line height, or more where the paragraph holds a
// character drawn from a fallback font whose line is taller, which the platform's plain text
// layout gives every line of such a paragraph. Kept for a few lines at a time until the text
// changes, so that asking costs no memory once an edit has landed.
class LineHeights {
public:
    void set_font(const QFont& font, int line_height);

    // The height of the line that begins at `start` in a text of `length` characters, as of the
    // text's `revision`; `char_at(i)` is the character at a position and `falls_back(c)` whether
    // a fallback font draws it. Memory running out costs the line its fallback's height, never
    // the caller's edit.
    template <class CharAt, class FallsBack>
    int of_line(qsizetype start, qsizetype length, std::uint64_t revision, CharAt char_at,
                FallsBack falls_back);

private:
    int kept(qsizetype start, std::uint64_t revision);
    int keep(qsizetype start, std::optional<char16_t> fallback);

    QFont font_;
    int line_height_ = 1;
    std::uint64_t revision_ = ~std::uint64_t{0};  // none kept yet
    std::array<std::pair<qsizetype, int>, 64> kept_{};
    std::size_t next_ = 0;
};

template <class CharAt, class FallsBack>
int LineHeights::of_line(qsizetype start, qsizetype length, std::uint64_t revision, CharAt char_at,
                         FallsBack falls_back) {
    if (const int height = kept(start, revision)) return height;
    // Far enough for a paragraph as people write them, near enough that a keystroke in a long
    // one costs no more than a layout.
    constexpr qsizetype reach = 4096;
    qsizetype found = -1;
    for (qsizetype i = start; found < 0 && i < length && i < start + reach; ++i) {
        const char16_t c = char_at(i);
        if (c == u'\n') break;
        if (falls_back(c)) found = i;
    }
    for (qsizetype i = start; found < 0 && i > 0 && i > start - reach; --i) {
        const char16_t c = char_at(i - 1);
        if (c == u'\n') break;
        if (falls_back(c)) found = i - 1;
    }
    return keep(start, found < 0 ? std::nullopt : std::optional<char16_t>(char_at(found)));
}

}  // namespace line_geometry
