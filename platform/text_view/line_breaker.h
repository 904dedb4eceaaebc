// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringView>
#include <array>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/text_view/piece_table.h"

// Where a text's visual lines end at a width, as the platform's layout ends them, for texts of
// one code page's characters ("\n" for a line break).
//
// Every character is one of a small set, so a line is a linear sum over a table of advances,
// learnt a pair at a time; the places where a line may break are the platform's rules, learnt
// from it pair by pair, and among the digits and signs about a number where its rules reach
// further. Nothing is measured until a line is first found.
class LineBreaker {
public:
    explicit LineBreaker(const PieceTable& text) : text_(text) {}

    // A new font is measured again when a line is next found.
    void set_font(const QFont& font);
    void set_width(qreal width) { width_ = width; }

    // Whether the font lacks a character, which another font then draws.
    bool falls_back(char16_t c) {
        if (widths_.empty()) measure();
        return falls_back_[byte_of_[c]] != 0;
    }

    // Finds visual lines one after another: made once for a run of them, as texts are long.
    class Finder {
    public:
        explicit Finder(LineBreaker& breaker);
        // Where the visual line that begins at `start` ends: -1 for the text's last line.
        qsizetype next(qsizetype start);

    private:
        qsizetype end_before(qsizetype start, qsizetype over) const;
        qsizetype last_break(qsizetype start, qsizetype over) const;

        const PieceTable& text_;
        const qsizetype length_;
        LineBreaker& breaker_;
        const std::uint16_t* byte_of_ = nullptr;
        std::int32_t* widths_ = nullptr;
        const std::int32_t* overhangs_ = nullptr;
        std::int64_t limit_ = 0;
        std::int64_t block_limit_ = 0;
        unsigned space_ = 0;
        std::size_t run_ = 0;
    };

private:
    void measure();
    std::int32_t width_after(unsigned before, unsigned byte);
    std::int32_t checked(std::int32_t width);
    bool may_break_before(qsizetype at);
    bool joined(qsizetype at);
    bool joined_bytes(unsigned before, unsigned byte);
    std::int32_t width_in_ligatures(qsizetype start, qsizetype at);
    std::int32_t width_of_run(qsizetype start, qsizetype at);
    std::int32_t ligature_overhang(unsigned before, unsigned byte);
    std::vector<qsizetype> clusters(const QString& text) const;
    qsizetype cluster_edge(qsizetype start, qsizetype at);
    bool breaks_in_context(qsizetype at, bool alone);
    enum class Break : std::uint8_t;
    static Break break_between(QChar before, QChar c);

    const PieceTable& text_;
    QFont font_;
    qreal width_ = 0;

    // For each shown character its byte, or line_break; for each byte the width it adds to a
    // line after another byte (or first on it), and how far its glyph reaches past that. A
    // pair not measured yet, a line break, and a pair drawn as one glyph (whose width depends
    // on the character before it too) are wider than any line.
    static constexpr std::int32_t unmeasured = INT32_MAX;
    static constexpr std::int32_t in_a_ligature = INT32_MAX - 1;  // see width_in_ligatures()
    static constexpr unsigned line_break = 256;
    static constexpr unsigned columns = 257;
    static constexpr unsigned first_on_line = 256;
    QString shown_;
    std::vector<std::uint16_t> byte_of_;
    std::vector<std::int32_t> widths_;
    std::vector<std::int32_t> overhangs_;
    std::vector<std::uint8_t> falls_back_;  // for each byte whether another font draws it
    // For each pair of bytes whether a line may break between them, learnt from the platform the
    // first time a line could end there.
    enum class Break : std::uint8_t {
        unknown,
        never,
        allowed,
        // The pair's own rule, but inside a number the rules look beyond the pair.
        never_outside_numbers,
        allowed_outside_numbers,
    };
    std::vector<Break> breaks_;
    // For each pair of bytes whether the font draws them as one glyph; a pair that does counts
    // from join_first, and its ligature's widths are kept in ligature_steps_: what the second
    // letter adds after each byte before the pair, and what each byte adds after the pair.
    static constexpr std::uint8_t join_unknown = 0;
    static constexpr std::uint8_t join_apart = 1;
    static constexpr std::uint8_t join_first = 2;
    std::vector<std::uint8_t> joins_;
    std::vector<std::int32_t> ligature_steps_;
    // The standard containers, as Qt's hash cannot run out of memory and go on.
    std::unordered_map<std::uint64_t, std::int32_t> ligature_widths_;
    std::unordered_map<std::uint16_t, std::int32_t> ligature_overhangs_;
    std::int32_t widest_ligature_overhang_ = 0;  // of every pair learnt to join
    std::unordered_map<QString, std::vector<qsizetype>> ligature_runs_;
    std::vector<bool> in_numbers_;  // for each byte whether a number may hold it
    // For a pair inside a number: the number with what stands on either side, and the place.
    QHash<std::pair<QString, qsizetype>, bool> numbers_seen_;
    std::int32_t widest_overhang_ = 0;
    bool widths_grow_ = true;  // no pair of characters makes a line narrower
};
