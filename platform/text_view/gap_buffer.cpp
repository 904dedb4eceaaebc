// SPDX-License-Identifier: MIT
#include "platform/text_view/gap_buffer.h"

#include <algorithm>
#include <cstring>

QString GapBuffer::slice(qsizetype from, qsizetype to) const {
    if (from == to) return QString();
    QString part(to - from, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(part.data());
    const qsizetype head = std::clamp(gap_ - from, qsizetype{0}, to - from);
    std::memcpy(out, chars_.get() + from, static_cast<std::size_t>(head) * 2);
    std::memcpy(out + head, chars_.get() + from + head + (gap_end_ - gap_),
                static_cast<std::size_t>(to - from - head) * 2);
    return part;
}

void GapBuffer::open(qsizetype from, qsizetype to, qsizetype room) {
    // Grown first, so that memory running out changes nothing. Grown by an eighth of the text
    // and a little, so that a run of typing seldom copies it.
    if (gap_end_ - gap_ < room) {
        const qsizetype kept = size();
        const qsizetype capacity = kept + room + kept / 8 + 64;
        auto grown = std::make_unique_for_overwrite<char16_t[]>(static_cast<std::size_t>(capacity));
        const qsizetype tail = capacity_ - gap_end_;
        if (chars_) {  // none yet in a buffer never written to
            std::memcpy(grown.get(), chars_.get(), static_cast<std::size_t>(gap_) * 2);
            std::memcpy(grown.get() + capacity - tail, chars_.get() + gap_end_,
                        static_cast<std::size_t>(tail) * 2);
        }
        chars_ = std::move(grown);
        gap_end_ = capacity - tail;
        capacity_ = capacity;
    }
    // The gap goes to the end of the stretch replaced, which stays until close().
    char16_t* chars = chars_.get();
    if (to < gap_) {
        const qsizetype n = gap_ - to;
        std::memmove(chars + gap_end_ - n, chars + to, static_cast<std::size_t>(n) * 2);
        gap_end_ -= n;
    } else if (to > gap_) {
        const qsizetype n = to - gap_;
        std::memmove(chars + gap_, chars + gap_end_, static_cast<std::size_t>(n) * 2);
        gap_end_ += n;
    }
    gap_ = to;
    opened_from_ = from;
    opened_to_ = to;
}

void GapBuffer::write(QStringView piece) {
    if (piece.isEmpty()) return;
    std::memcpy(chars_.get() + gap_, piece.utf16(), static_cast<std::size_t>(piece.size()) * 2);
    gap_ += piece.size();
}

void GapBuffer::close() noexcept {
    const qsizetype written = gap_ - opened_to_;
    if (written > 0) {
        char16_t* chars = chars_.get();
        std::memmove(chars + opened_from_, chars + opened_to_,
                     static_cast<std::size_t>(written) * 2);
    }
    gap_ = opened_from_ + written;
}

void GapBuffer::discard() noexcept {
    gap_ = opened_to_;
}
