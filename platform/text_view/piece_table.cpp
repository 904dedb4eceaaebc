// SPDX-License-Identifier: MIT
#include "platform/text_view/piece_table.h"

#include <algorithm>
#include <cstring>

namespace {

// A chunk that many edits share: a keystroke seldom allocates, and a run of typing stays one
// piece however long it grows.
constexpr qsizetype shared_chunk = 64 * 1024;

}  // namespace

void PieceTable::find(qsizetype i) const {
    const std::size_t piece = piece_at(i);
    hint_from_ = starts_[piece];
    hint_to_ = starts_[piece + 1];
    hint_chars_ = pieces_[piece].utf16();
}

std::size_t PieceTable::piece_at(qsizetype i) const {
    if (pieces_.empty()) return 0;
    const auto after = std::upper_bound(starts_.begin(), starts_.end() - 1, i);
    return std::min(static_cast<std::size_t>(after - starts_.begin()) - 1, pieces_.size() - 1);
}

std::uintptr_t PieceTable::written_order(qsizetype i) const {
    if (i < hint_from_ || i >= hint_to_) find(i);
    const char16_t* at = hint_chars_ + (i - hint_from_);
    for (auto chunk = chunks_.rbegin(); chunk != chunks_.rend(); ++chunk) {
        const char16_t* begin = chunk->chars.get();
        if (at >= begin && at < begin + chunk->capacity)
            return chunk->first_written + static_cast<std::uintptr_t>(at - begin);
    }
    return 0;
}

QString PieceTable::slice(qsizetype from, qsizetype to) const {
    from = std::clamp(from, qsizetype{0}, size());
    to = std::clamp(to, from, size());
    if (from == to) return QString();
    QString part(to - from, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(part.data());
    visit(from, to, [&](QStringView run, qsizetype) {
        std::memcpy(out, run.utf16(), static_cast<std::size_t>(run.size()) * 2);
        out += run.size();
        return true;
    });
    return part;
}

void PieceTable::open(qsizetype from, qsizetype to, qsizetype room) {
    // Everything close() needs is allocated first, so that memory running out changes nothing:
    // an edit inside a piece leaves it two, with the new text between.
    pieces_.reserve(pieces_.size() + 2);
    starts_.reserve(starts_.size() + 2);
    // The chunk last written to, once the text holds nothing of it, is written again from its
    // start: a text set anew after one as long takes no fresh memory, which costs more than
    // the writing.
    if (room_ < room && !chunks_.empty() && chunks_.back().capacity >= room &&
        !holds(chunks_.back())) {
        free_ = chunks_.back().chars.get();
        room_ = chunks_.back().capacity;
        chunks_.back().first_written = written_ever_;
    }
    if (room_ < room) {
        chunks_.reserve(chunks_.size() + 1);
        const qsizetype capacity = std::max(room, shared_chunk);
        chunks_.push_back(
            {std::make_unique_for_overwrite<char16_t[]>(static_cast<std::size_t>(capacity)),
             capacity, written_ever_});
        free_ = chunks_.back().chars.get();
        room_ = capacity;
    }
    opened_from_ = from;
    opened_to_ = to;
    written_ = 0;
}

void PieceTable::write(QStringView piece) {
    if (piece.isEmpty()) return;
    std::memcpy(free_ + written_, piece.utf16(), static_cast<std::size_t>(piece.size()) * 2);
    written_ += piece.size();
}

void PieceTable::close() noexcept {
    const qsizetype from = opened_from_;
    const qsizetype to = opened_to_;
    if (from == to && written_ == 0) return;
    const qsizetype old_size = size();
    QStringView added(free_, written_);
    free_ += written_;
    room_ -= written_;
    written_ever_ += static_cast<std::uintptr_t>(written_);
    written_ = 0;

    const std::size_t count = pieces_.size();
    const std::size_t first = from < old_size ? piece_at(from) : count;
    const std::size_t last = to < old_size ? piece_at(to) : count;  // holds what stays after
    QStringView head = first < count ? pieces_[first].first(from - starts_[first]) : QStringView();
    const QStringView tail =
        last < count ? pieces_[last].sliced(to - starts_[last]) : QStringView();
    // Typing on where the last keystroke wrote grows the piece it wrote.
    std::size_t begin = first;
    if (head.isEmpty() && first > 0 && !added.isEmpty() &&
        pieces_[first - 1].utf16() + pieces_[first - 1].size() == added.utf16()) {
        --begin;
        head = pieces_[begin];
    }
    if (!head.isEmpty() && !added.isEmpty() && head.utf16() + head.size() == added.utf16()) {
        head = QStringView(head.utf16(), head.size() + added.size());
        added = QStringView();
    }
    const std::size_t end = std::min(last + 1, count);
    QStringView fresh[3];
    std::size_t made = 0;
    for (const QStringView piece : {head, added, tail})
        if (!piece.isEmpty()) fresh[made++] = piece;
    // Within the room reserved in open(): nothing here allocates.
    const std::size_t removed = end - begin;
    if (made > removed) {
        pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(end), made - removed,
                       QStringView());
    } else {
        pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(begin + made),
                      pieces_.begin() + static_cast<std::ptrdiff_t>(end));
    }
    std::copy(fresh, fresh + made, pieces_.begin() + static_cast<std::ptrdiff_t>(begin));
    starts_.resize(pieces_.size() + 1);
    for (std::size_t k = begin; k < pieces_.size(); ++k)
        starts_[k + 1] = starts_[k] + pieces_[k].size();
    hint_to_ = hint_from_;  // none: the pieces have moved
    // A long stretch removed may leave chunks that hold nothing of the text now.
    if (to - from >= shared_chunk || to - from > old_size / 2) drop_unused_chunks();
}

bool PieceTable::holds(const Chunk& chunk) const noexcept {
    const char16_t* begin = chunk.chars.get();
    return std::any_of(pieces_.begin(), pieces_.end(), [&](QStringView piece) {
        return piece.utf16() >= begin && piece.utf16() < begin + chunk.capacity;
    });
}

void PieceTable::drop_unused_chunks() noexcept {
    if (chunks_.empty()) return;
    // The last chunk is the one written to next.
    std::size_t kept = 0;
    for (std::size_t k = 0; k + 1 < chunks_.size(); ++k)
        if (holds(chunks_[k])) chunks_[kept++] = std::move(chunks_[k]);
    if (kept + 1 < chunks_.size()) chunks_[kept] = std::move(chunks_.back());
    ++kept;
    chunks_.resize(kept);
}
