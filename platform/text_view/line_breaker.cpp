// SPDX-License-Identifier: MIT
#include "platform/text_view/line_breaker.h"

#include <QFontMetricsF>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/code_page.h"

namespace {

// A width in 64ths of a pixel, as the layout counts.
std::int32_t fixed(qreal width) {
    return static_cast<std::int32_t>(std::lround(width * 64));
}

// Whether a character may be part of a number, whose line breaking rules look beyond a pair: a
// letter, a space or a stand-in never is.
bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool may_be_in_a_number(QChar c) {
    const bool picture = c.unicode() >= 0x2400 && c.unicode() < 0x2440;
    return !c.isLetter() && !c.isSpace() && !picture;
}

}  // namespace

void LineBreaker::set_font(const QFont& font) {
    font_ = font;
    widths_.clear();
}

// Each shown character measured once, and each pair of them the first time it occurs: a wrap
// is then a sum over a table.
void LineBreaker::measure() {
    const QFontMetricsF metrics(font_);
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b) all[static_cast<std::size_t>(b)] = static_cast<char>(b);
    shown_ = bytes_to_display(all);
    // Only the characters of the code page occur; anything else counts as a "?".
    byte_of_.assign(65536, '?');
    byte_of_[u'\n'] = line_break;
    widths_.assign((first_on_line + 1) * columns, unmeasured);
    if (breaks_.empty()) breaks_.assign(256 * 256, Break::unknown);
    joins_.assign(256 * 256, join_unknown);
    ligature_steps_.clear();
    ligature_widths_.clear();
    ligature_overhangs_.clear();
    widest_ligature_overhang_ = 0;
    ligature_runs_.clear();
    in_numbers_.assign(columns, false);  // a line break ends a number too
    for (unsigned b = 0; b < 256; ++b)
        in_numbers_[b] = may_be_in_a_number(shown_[static_cast<qsizetype>(b)]);
    overhangs_.assign(256, 0);
    widest_overhang_ = 0;
    const QRawFont raw = QRawFont::fromFont(font_);
    falls_back_.assign(columns, 0);
    for (unsigned b = 0; b < 256; ++b)
        falls_back_[b] = raw.supportsCharacter(shown_[static_cast<qsizetype>(b)]) ? 0 : 1;
    widths_grow_ = true;
    for (int b = 0; b < 256; ++b) {
        const QChar c = shown_[b];
        byte_of_[c.unicode()] = static_cast<std::uint16_t>(b);
        const std::int32_t overhang = fixed(std::max(0.0, -metrics.rightBearing(c)));
        overhangs_[static_cast<std::size_t>(b)] = overhang;
        widest_overhang_ = std::max(widest_overhang_, overhang);
    }
    for (unsigned b = 0; b < 256; ++b)
        widths_[first_on_line * columns + b] =
            checked(fixed(metrics.horizontalAdvance(shown_[static_cast<qsizetype>(b)])));
}

// Whether the font draws two characters as one glyph, a ligature, as the platform's layout has it
// for the pair alone: learnt the first time a line could end between them.
inline bool LineBreaker::joined_bytes(unsigned before, unsigned byte) {
    if ((before | byte) >= 256) return false;
    std::uint8_t& join = joins_[std::size_t{before} << 8 | byte];
    if (join == join_unknown) [[unlikely]] {
        const QChar first = shown_[static_cast<qsizetype>(before)];
        const QChar second = shown_[static_cast<qsizetype>(byte)];
        // Spaces hang: never part of a cluster.
        join = join_apart;
        if (first != u' ' && second != u' ' && clusters(QString(first) + second).front() == 2) {
            const std::size_t ligatures = ligature_steps_.size() / (2 * columns);
            join = static_cast<std::uint8_t>(std::min(join_first + ligatures, std::size_t{255}));
            if (join < 255)
                ligature_steps_.resize(ligature_steps_.size() + 2 * columns, unmeasured);
            widest_ligature_overhang_ =
                std::max(widest_ligature_overhang_, ligature_overhang(before, byte));
        }
    }
    return join >= join_first;
}

// What a character adds to a line after another: its advance and the pair's kerning. Where the
// two are drawn as one glyph, the character before them counts too.
std::int32_t LineBreaker::width_after(unsigned before, unsigned byte) {
    if (joined_bytes(before, byte)) return in_a_ligature;
    const QFontMetricsF metrics(font_);
    const QChar pair[] = {shown_[before], shown_[byte]};
    return checked(
        fixed(metrics.horizontalAdvance(QString(pair, 2)) - metrics.horizontalAdvance(pair[0])));
}

// What the character at `at` adds where it or the one before it is the second of a ligature: as
// the ligatures and their kerning depend on every letter that joins and the character before
// them, the run of them is measured whole, within the line from `start`.
std::int32_t LineBreaker::width_in_ligatures(qsizetype start, qsizetype at) {
    // A ligature alone, the usual case: a table by the ligature and the character on its far side.
    const auto byte = [&](qsizetype i) { return byte_of_[text_.at(i)]; };
    const bool second = joined_bytes(byte(at - 1), byte(at));
    const qsizetype first = second ? at - 1 : at - 2;
    const bool alone = first <= start || !joined_bytes(byte(first - 1), byte(first));
    const std::uint8_t join = joins_[std::size_t{byte(first)} << 8 | byte(first + 1)];
    std::int32_t* known = nullptr;
    if (alone && join >= join_first && join < 255) {
        const unsigned far = second ? (first > start ? byte(first - 1) : first_on_line) : byte(at);
        known = &ligature_steps_[(std::size_t{join} - join_first) * 2 * columns +
                                 (second ? 0 : columns) + far];
        if (*known != unmeasured) return *known;
    }
    const std::int32_t width = width_of_run(start, at);
    if (known) *known = width;
    return width;
}

// The same for any run, measured whole.
std::int32_t LineBreaker::width_of_run(qsizetype start, qsizetype at) {
    constexpr qsizetype reach = 32;  // longer runs of joining letters are measured in part
    const auto pair_joins = [&](qsizetype i) {
        return joined_bytes(byte_of_[text_.at(i - 1)], byte_of_[text_.at(i)]);
    };
    qsizetype from = at - 1;
    while (from > start && from > at - reach && pair_joins(from)) --from;
    // The character before the run counts for the run's own letters; the one after it, kerned
    // against the run's last glyph, does not need it.
    if (from > start && pair_joins(at)) --from;
    // Most runs are a few bytes: their bytes and length make the key, with no string to build.
    constexpr qsizetype in_a_key = 7;
    std::uint64_t key = static_cast<std::uint64_t>(at + 1 - from) << 56;
    if (at + 1 - from <= in_a_key) {
        for (qsizetype i = from; i <= at; ++i)
            key |= std::uint64_t{byte_of_[text_.at(i)]} << (8 * (i - from));
        const auto known = ligature_widths_.find(key);
        if (known != ligature_widths_.end()) return known->second;
    }
    const QString run = text_.slice(from, at + 1);
    const QFontMetricsF metrics(font_);
    const std::int32_t width =
        checked(fixed(metrics.horizontalAdvance(run) - metrics.horizontalAdvance(run.chopped(1))));
    if (at + 1 - from <= in_a_key) {
        if (ligature_widths_.size() >= 4096) ligature_widths_.clear();
        ligature_widths_[key] = width;
    }
    return width;
}

std::int32_t LineBreaker::checked(std::int32_t width) {
    if (width < 0) widths_grow_ = false;
    return std::min(width, in_a_ligature - 1);
}

// Whether a line may end before the character at `at`, as the platform's layout has it: after a
// space, never before one, and elsewhere where its line breaking rules allow.
inline bool LineBreaker::may_break_before(qsizetype at) {
    const char16_t c = text_.at(at);
    const char16_t before = text_.at(at - 1);
    if (c == u' ') return false;
    if (before == u' ') return true;
    Break& rule = breaks_[std::size_t{byte_of_[before]} << 8 | byte_of_[c]];
    if (rule == Break::unknown) [[unlikely]]
        rule = break_between(before, c);
    const bool alone = rule == Break::allowed || rule == Break::allowed_outside_numbers;
    return rule == Break::never || rule == Break::allowed ? alone : breaks_in_context(at, alone);
}

// Inside a number the rules look further than one pair: the pair is judged by the platform among
// the signs and digits about it, and on either side every number that follows past spaces, as
// far as `2 * reach`, and one character more: the platform's rules for numbers reach that far (a
// currency sign after a closing bracket and a space moves a break inside the number; "% 1" after
// ":;$(12) " keeps "$(" together). With no digit among them there is no number, and the pair's
// own rule holds. The same few numbers come again and again, so the answers are kept.
[[gnu::cold]] bool LineBreaker::breaks_in_context(qsizetype at, bool alone) {
    constexpr qsizetype reach = 16;
    const qsizetype size = text_.size();
    const auto part = [&](qsizetype i) { return in_numbers_[byte_of_[text_.at(i)]]; };
    const auto beyond = [&](qsizetype i) { return text_.at(i) != u'\n'; };
    bool digits = false;
    qsizetype from = at;
    while (from > 0 && from > at - reach && part(from - 1)) digits |= is_digit(text_.at(--from));
    qsizetype to = at;
    while (to < size && to < at + reach && part(to)) digits |= is_digit(text_.at(to++));
    if (!digits) return alone;
    for (qsizetype before = from; before > at - 2 * reach; from = before) {
        while (before > 0 && before > at - 2 * reach && text_.at(before - 1) == u' ') --before;
        if (before == from || before == 0 || !part(before - 1)) break;
        while (before > 0 && before > at - 2 * reach && part(before - 1)) --before;
    }
    if (from > 0 && beyond(from - 1)) --from;
    for (qsizetype after = to; after < at + 2 * reach; to = after) {
        while (after < size && after < at + 2 * reach && text_.at(after) == u' ') ++after;
        if (after == to || after == size || !part(after)) break;
        while (after < size && after < at + 2 * reach && part(after)) ++after;
    }
    if (to < size && beyond(to)) ++to;
    const QString around = text_.slice(from, to);
    const auto known = numbers_seen_.constFind({around, at - from});
    if (known != numbers_seen_.constEnd()) return *known;
    QTextBoundaryFinder rules(QTextBoundaryFinder::Line, around);
    rules.setPosition(at - from);
    if (numbers_seen_.size() >= 4096) numbers_seen_.clear();
    return numbers_seen_[{around, at - from}] = rules.isAtBoundary();
}

LineBreaker::Finder::Finder(LineBreaker& breaker)
    : text_(breaker.text_), length_(breaker.text_.size()), breaker_(breaker) {
    if (breaker.widths_.empty()) breaker.measure();
    byte_of_ = breaker.byte_of_.data();
    widths_ = breaker.widths_.data();
    overhangs_ = breaker.overhangs_.data();
    limit_ = static_cast<std::int64_t>(std::floor(breaker.width_ * 64));
    block_limit_ = breaker.widths_grow_ ? limit_ - breaker.widest_overhang_ : -1;
    space_ = byte_of_[u' '];
}

// The last place at or before `over` where the line that begins at `start` may break, with more
// than spaces before it; -1 where there is none.
inline qsizetype LineBreaker::Finder::last_break(qsizetype start, qsizetype over) const {
    qsizetype words = start;
    while (words < over && text_.at(words) == u' ') ++words;
    for (qsizetype at = over; at > words; --at)
        if (breaker_.may_break_before(at)) return at;
    return -1;
}

// Where a line that begins at `start` ends when the character at `over` does not fit: at the last
// place it may break, else before `over` itself, though never inside a cluster of characters drawn
// as one glyph.
inline qsizetype LineBreaker::Finder::end_before(qsizetype start, qsizetype over) const {
    const qsizetype at = last_break(start, over);
    return at >= 0 ? at : breaker_.cluster_edge(start, over);
}

// Where the visual line that begins at `start` ends: greedily, at the last place the line may
// break that fits, else at the first character that does not. -1 for the last line of the text.
//
// Each run of text beside the gap is summed in blocks that only add: where a block's sum and the
// widest overhang fit, each of its characters does. A block that holds a line break or a pair not
// yet measured is too wide for any block, and it and the line's end go character by character; the
// place to break is looked for backwards once the line is full.
//
// The platform shapes a paragraph whole, so a character's advance takes its kerning with the one
// after it, on the next line or not: a character is known to fit only once the next is seen.
qsizetype LineBreaker::Finder::next(qsizetype start) {
    if (start >= length_) return -1;
    constexpr qsizetype block = 8;
    std::int64_t width = 0;
    unsigned before = first_on_line;
    // The character after a ligature is kerned against the ligature, not its last letter.
    bool after_ligature = false;
    // Whether the character before `at`, the last on the line were it to end there, reaches past
    // the width. Spaces hang past the edge; a glyph that reaches past its advance must fit whole,
    // as the platform's layout has it; the first glyph on a line stays on it, after the spaces a
    // paragraph may begin with too.
    qsizetype first_glyph = start;
    while (first_glyph < length_ && text_.at(first_glyph) == u' ') ++first_glyph;
    const auto over = [&](qsizetype at, unsigned byte, std::int64_t kerning) {
        if (at - 1 <= first_glyph || before == space_) return false;
        const std::int64_t end = width + kerning;
        const std::int32_t most =
            after_ligature ? std::max(overhangs_[before], breaker_.widest_ligature_overhang_)
                           : overhangs_[before];
        if (end + most <= limit_) return false;
        if (breaker_.joined_bytes(before, byte) && breaker_.joined(at)) return false;
        if (end > limit_) return true;
        const std::int32_t overhang =
            after_ligature && breaker_.joined(at - 1)
                ? breaker_.ligature_overhang(byte_of_[text_.at(at - 2)], before)
                : overhangs_[before];
        // The layout lets a word it has to cut reach into the space after it.
        return end + overhang > limit_ && (byte != space_ || last_break(start, at - 1) >= 0);
    };
    const std::vector<QStringView>& runs = text_.pieces();
    // Lines are found one after another: most begin in the piece the last one began in.
    if (run_ >= runs.size() || start < text_.piece_start(run_) ||
        start >= text_.piece_start(run_ + 1))
        run_ = text_.piece_at(start);
    for (std::size_t run = run_; run < runs.size(); ++run) {
        const char16_t* chars = runs[run].utf16();
        const qsizetype size = runs[run].size();
        const qsizetype base = text_.piece_start(run);
        for (qsizetype i = std::max(start - base, qsizetype{0}); i < size;) {
            if (i + block <= size && !after_ligature) {
                std::int64_t sum = width;
                unsigned last = before;
                for (qsizetype k = i; k < i + block; ++k) {
                    const unsigned byte = byte_of_[chars[k]];
                    sum += widths_[last * columns + byte];
                    last = byte;
                }
                if (sum <= block_limit_) {
                    width = sum;
                    before = last;
                    i += block;
                    continue;
                }
            }
            for (const qsizetype stop = std::min(size, i + block); i < stop; ++i) {
                const char16_t c = chars[i];
                const qsizetype at = base + i;
                if (c == u'\n') {
                    if (over(at, line_break, 0)) return end_before(start, at - 1);
                    return at + 1;
                }
                // Spaces a paragraph begins with that fill the line end it alone.
                if (at == first_glyph && width > limit_ && at > start) return at;
                const unsigned byte = byte_of_[c];
                std::int32_t& pair = widths_[before * columns + byte];
                if (pair == unmeasured) pair = breaker_.width_after(before, byte);
                std::int32_t step = pair;
                const bool ligature = pair == in_a_ligature;
                if (ligature || after_ligature) step = breaker_.width_in_ligatures(start, at);
                if (over(at, byte, step - widths_[first_on_line * columns + byte]))
                    return end_before(start, at - 1);
                const bool ligature_ended = after_ligature && !ligature;
                after_ligature = ligature;
                width += step;
                before = byte;
                // Past a ligature, blocks may sum again.
                if (ligature_ended) {
                    ++i;
                    break;
                }
            }
        }
    }
    if (over(length_, line_break, 0)) return end_before(start, length_ - 1);
    return -1;
}

// Whether the characters on either side of `at` are drawn as one glyph, a ligature. Letters that
// join pair by pair, as "fff" does, are cut into ligatures as the font chooses: the
// platform is asked about the whole run.
bool LineBreaker::joined(qsizetype at) {
    if (at <= 0 || at >= text_.size()) return false;
    const auto pair_joins = [&](qsizetype i) {
        return i > 0 && i < text_.size() &&
               joined_bytes(byte_of_[text_.at(i - 1)], byte_of_[text_.at(i)]);
    };
    if (!pair_joins(at)) return false;
    if (!pair_joins(at - 1) && !pair_joins(at + 1)) return true;
    constexpr qsizetype reach = 32;  // longer runs of such letters are cut where they are met
    qsizetype from = at - 1;
    while (from > at - reach && pair_joins(from)) --from;
    qsizetype to = at + 1;
    while (to < at + reach && pair_joins(to)) ++to;
    const QString run = text_.slice(from, to);
    auto known = ligature_runs_.find(run);
    if (known == ligature_runs_.end()) {
        if (ligature_runs_.size() >= 1024) ligature_runs_.clear();
        known = ligature_runs_.emplace(run, clusters(run)).first;
    }
    qsizetype edge = from;
    for (const qsizetype cluster : known->second) {
        if (edge == at) return false;
        edge += cluster;
    }
    return edge != at;
}

// How far a ligature's glyph reaches past its advance, where it ends a line.
std::int32_t LineBreaker::ligature_overhang(unsigned before, unsigned byte) {
    const auto key = static_cast<std::uint16_t>(before << 8 | byte);
    const auto known = ligature_overhangs_.find(key);
    if (known != ligature_overhangs_.end()) return known->second;
    const QString pair =
        QString(shown_[static_cast<qsizetype>(before)]) + shown_[static_cast<qsizetype>(byte)];
    QTextLayout layout(pair, font_);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return ligature_overhangs_[key] = fixed(std::max(
               0.0, line.naturalTextWidth() - QFontMetricsF(font_).horizontalAdvance(pair)));
}

// The lengths of the glyph clusters of a short text, as a layout that may wrap anywhere cuts it
// when no width is left: one cluster, and the spaces after it, a line.
std::vector<qsizetype> LineBreaker::clusters(const QString& text) const {
    QTextLayout layout(text, font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    std::vector<qsizetype> lengths;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(0);
        lengths.push_back(line.textLength());
    }
    layout.endLayout();
    return lengths;
}

// The last edge of a glyph cluster at or before `at` that leaves one on the line that begins at
// `start`, else the end of the line's first cluster. Where a ligature meets `at`, the platform is
// asked about the characters around it, as three letters may join otherwise than two.
qsizetype LineBreaker::cluster_edge(qsizetype start, qsizetype at) {
    if (!joined(at)) return at;
    constexpr qsizetype reach = 8;  // further than any ligature of a code page's letters
    const qsizetype from = std::max(start, at - reach);
    qsizetype to = at;
    while (to < text_.size() && to < at + reach && text_.at(to) != u'\n') ++to;
    qsizetype best = -1;
    qsizetype edge = from;
    for (const qsizetype cluster : clusters(text_.slice(from, to))) {
        edge += cluster;
        if (edge > at) break;
        if (edge > start) best = edge;
    }
    if (best > start) return best;
    return edge > start ? edge : at;
}

// The platform's rule for a line break between two characters. Inside a number the rules look
// further than one pair, so a pair that may be part of one is tried among digits, signs and
// brackets; a letter never is.
LineBreaker::Break LineBreaker::break_between(QChar before, QChar c) {
    const auto breaks = [](const QString& text, qsizetype at) {
        QTextBoundaryFinder rules(QTextBoundaryFinder::Line, text);
        rules.setPosition(at);
        return rules.isAtBoundary();
    };
    const QString pair = QString(before) + c;
    const bool alone = breaks(pair, 1);
    if (may_be_in_a_number(before) && may_be_in_a_number(c)) {
        // Of the many digits and signs tried about each pair of the code page, these showed
        // every pair whose rule they change.
        constexpr std::pair<const char*, const char*> numbers[] = {
            {"00", "0"}, {"0", "0"}, {"0", ""}, {"", "0"}, {"00", "0%"}, {"$(", "0)"}};
        for (const auto& [ahead, behind] : numbers) {
            const QString around = QString::fromLatin1(ahead) + pair + QString::fromLatin1(behind);
            if (breaks(around, static_cast<qsizetype>(std::strlen(ahead)) + 1) != alone)
                return alone ? Break::allowed_outside_numbers : Break::never_outside_numbers;
        }
    }
    return alone ? Break::allowed : Break::never;
}
