// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// A text of UTF-16 code units kept as pieces of the chunks it was written in, so that an edit
// costs the edit wherever it lands: nothing else moves. Typing in one place grows one piece; a
// text set or pasted whole is one chunk, written where it stays.
//
// An edit opens room for the new text in place of a stretch, writes the new text, then closes;
// memory running out while it opens, or while the caller makes what it writes, leaves the text
// as it was. Closing allocates nothing.
class PieceTable {
public:
    qsizetype size() const { return starts_.back(); }
    char16_t at(qsizetype i) const {
        if (i < hint_from_ || i >= hint_to_) find(i);
        return hint_chars_[i - hint_from_];
    }
    // Where the character at `i` stands in the order the text was written: the count of the
    // characters written before it, as though every edit's new text went to the end of one
    // store that nothing leaves, as the platform's document keeps its text.
    std::uintptr_t written_order(qsizetype i) const;
    // The characters of [from, to), the stretch cut to the text.
    QString slice(qsizetype from, qsizetype to) const;
    // Calls `visit(run, start)` for each run of [from, to) in order, while it returns true.
    template <typename Visit>
    void visit(qsizetype from, qsizetype to, Visit visit) const {
        for (std::size_t k = piece_at(from); from < to && k < pieces_.size(); ++k) {
            const qsizetype offset = from - starts_[k];
            const qsizetype n = std::min(pieces_[k].size() - offset, to - from);
            if (!visit(pieces_[k].sliced(offset, n), from)) return;
            from += n;
        }
    }

    // Where `c` first stands in [from, to); -1 where it does not.
    qsizetype index_of(char16_t c, qsizetype from, qsizetype to) const {
        qsizetype found = -1;
        visit(from, to, [&](QStringView run, qsizetype start) {
            const qsizetype at = run.indexOf(QChar(c));
            if (at >= 0) found = start + at;
            return at < 0;
        });
        return found;
    }

    // The pieces in the text's order, and which of them holds a position (the last for the
    // text's end) and where it begins.
    const std::vector<QStringView>& pieces() const { return pieces_; }
    std::size_t piece_at(qsizetype i) const;
    qsizetype piece_start(std::size_t piece) const { return starts_[piece]; }

    // Makes room for `room` characters to replace [from, to), which stays until close().
    void open(qsizetype from, qsizetype to, qsizetype room);
    // Writes into the room that open() left.
    void write(QStringView piece);
    // Where the next characters go, for a writer of its own that then says how many it wrote.
    char16_t* next() { return free_ + written_; }
    void wrote(qsizetype count) { written_ += count; }
    // What was written replaces [from, to); or is dropped, and the text is as before.
    void close() noexcept;
    void discard() noexcept { written_ = 0; }

private:
    struct Chunk {
        std::unique_ptr<char16_t[]> chars;
        qsizetype capacity = 0;
        std::uintptr_t first_written = 0;  // the count of characters written before its first
    };
    void find(qsizetype i) const;
    bool holds(const Chunk& chunk) const noexcept;
    void drop_unused_chunks() noexcept;

    std::vector<Chunk> chunks_;  // the last is the one written to
    char16_t* free_ = nullptr;   // where the last chunk's free room begins
    qsizetype room_ = 0;         // and how much there is
    std::vector<QStringView> pieces_;
    std::vector<qsizetype> starts_{0};  // each piece's start, and the text's size
    // The piece last read, as reads come in runs: its stretch of the text and its characters.
    mutable qsizetype hint_from_ = 0;
    mutable qsizetype hint_to_ = 0;
    mutable const char16_t* hint_chars_ = nullptr;
    qsizetype opened_from_ = 0;
    qsizetype opened_to_ = 0;
    qsizetype written_ = 0;
    std::uintptr_t written_ever_ = 0;
};
