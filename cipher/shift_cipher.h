// SPDX-License-Identifier: MIT
// Shift cipher for pane texts: each byte moves by a shift made from the key and the parity of
// its 1-based position. Pure functions: no state, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr std::int32_t min_key() {
    return 2;
}
constexpr std::int32_t max_key() {
    return 1024;
}

// Compared as signed values before any reduction, so 0, negatives and keys that are equal to a
// valid one mod 256 but out of range are all rejected.
constexpr bool is_valid_key(std::int32_t key) {
    return key >= min_key() && key <= max_key();
}

// Added to the key at odd (first, third, ...) and even 1-based positions. Every cipher text
// made so far depends on these two values: they never change.
inline constexpr std::uint8_t odd_position_addend = 0x35;
inline constexpr std::uint8_t even_position_addend = 0xB5;

// Shift applied at a 1-based position: (key + addend of its parity) mod 256. Only the key's low
// 8 bits matter, so any key is well defined; position 0 counts as even.
constexpr std::uint8_t position_shift(std::int32_t key, std::size_t position) {
    const std::uint8_t addend = position % 2 == 1 ? odd_position_addend : even_position_addend;
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(key) + addend);
}

// A new text of the same length; the caller's text is only read. The key is expected to satisfy
// is_valid_key(); any other key simply acts through its low 8 bits.
std::string encrypt_text(std::string_view text, std::int32_t key);
std::string decode_text(std::string_view text, std::int32_t key);
