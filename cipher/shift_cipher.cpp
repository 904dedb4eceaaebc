// SPDX-License-Identifier: MIT
#include "cipher/shift_cipher.h"

#include <iterator>

namespace {

// The two addends are 128 apart, so the shift of the next byte is always the current one plus
// 128 (mod 256), in both directions. That turns the per-byte shift into a plain induction
// variable instead of a parity test, and g++ vectorises the loop into load, add, store.
constexpr std::uint8_t parity_step = 0x80;
static_assert(static_cast<std::uint8_t>(even_position_addend - odd_position_addend) == parity_step,
              "the byte loop relies on the addends being 128 apart");

// Yields the shifted value of each input byte. A std::string built from a range of these is
// allocated once and has every byte written once: no zero fill and no second pass.
class shifted_iterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = char;

    shifted_iterator() = default;
    shifted_iterator(const unsigned char* bytes, std::size_t index, std::uint8_t shift)
        : bytes_(bytes), index_(index), shift_(shift) {}

    char operator*() const {
        return static_cast<char>(static_cast<std::uint8_t>(bytes_[index_] + shift_));
    }
    char operator[](difference_type n) const { return *(*this + n); }

    shifted_iterator& operator++() {
        ++index_;
        shift_ = static_cast<std::uint8_t>(shift_ + parity_step);
        return *this;
    }
    shifted_iterator& operator--() {
        --index_;
        shift_ = static_cast<std::uint8_t>(shift_ - parity_step);
        return *this;
    }
    shifted_iterator operator++(int) {
        const shifted_iterator old = *this;
        ++*this;
        return old;
    }
    shifted_iterator operator--(int) {
        const shifted_iterator old = *this;
        --*this;
        return old;
    }
    shifted_iterator& operator+=(difference_type n) {
        index_ += static_cast<std::size_t>(n);
        if ((n & 1) != 0) shift_ = static_cast<std::uint8_t>(shift_ + parity_step);
        return *this;
    }
    shifted_iterator& operator-=(difference_type n) { return *this += -n; }

    friend shifted_iterator operator+(shifted_iterator it, difference_type n) { return it += n; }
    friend shifted_iterator operator+(difference_type n, shifted_iterator it) { return it += n; }
    friend shifted_iterator operator-(shifted_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const shifted_iterator& a, const shifted_iterator& b) {
        return static_cast<difference_type>(a.index_ - b.index_);
    }
    friend bool operator==(const shifted_iterator& a, const shifted_iterator& b) {
        return a.index_ == b.index_;
    }
    friend auto operator<=>(const shifted_iterator& a, const shifted_iterator& b) {
        return a.index_ <=> b.index_;
    }

private:
    const unsigned char* bytes_ = nullptr;
    std::size_t index_ = 0;
    std::uint8_t shift_ = 0;  // shift of the byte at index_
};

struct shifted_range {
    shifted_iterator first;
    shifted_iterator last;
};

// Decoding adds the negated shift; negation keeps the 128 step, so both directions share the loop.
shifted_range make_range(const unsigned char* in, std::size_t n, std::int32_t key, bool decode) {
    const std::uint8_t first_shift = position_shift(key, 1);
    const auto shift = decode ? static_cast<std::uint8_t>(-first_shift) : first_shift;
    const shifted_iterator first(in, 0, shift);
    return {first, first + static_cast<std::ptrdiff_t>(n)};
}

// Compiled twice and picked at load time, so CPUs with AVX2 run the same loop 32 bytes at a time.
[[gnu::target_clones("avx2", "default")]] std::string transform_text(std::string_view text,
                                                                     std::int32_t key,
                                                                     bool decode) {
    const shifted_range range =
        make_range(reinterpret_cast<const unsigned char*>(text.data()), text.size(), key, decode);
    return std::string(range.first, range.last);
}

}  // namespace

[[gnu::target_clones("avx2", "default")]] void shift_bytes(const unsigned char* in,
                                                           unsigned char* out, std::size_t n,
                                                           std::int32_t key, bool decode) {
    // The same loop std::string runs over the range when transform_text builds its result.
    const shifted_range range = make_range(in, n, key, decode);
    for (shifted_iterator it = range.first; it != range.last; ++it, ++out) {
        *out = static_cast<unsigned char>(*it);
    }
}

std::string encrypt_text(std::string_view text, std::int32_t key) {
    return transform_text(text, key, false);
}

std::string decode_text(std::string_view text, std::int32_t key) {
    return transform_text(text, key, true);
}
