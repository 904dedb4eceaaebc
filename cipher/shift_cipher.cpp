// SPDX-License-Identifier: MIT
#include "cipher/shift_cipher.h"

namespace {

// Bytes shifted per step. A fixed count the compiler can see lets it turn the step into whole
// vector adds at -O2 as well as at -O3, on whatever the target's vectors are.
constexpr std::size_t block = 32;

// out[i] = in[i] + the shift of position i + 1, mod 256; decoding adds the negated shifts. out is
// a new text's buffer, never the bytes read: saying so lets the compiler add whole blocks at once.
void shift_bytes(const unsigned char* __restrict in, unsigned char* __restrict out, std::size_t n,
                 std::int32_t key, bool decode) {
    std::uint8_t odd = position_shift(key, 1);
    std::uint8_t even = position_shift(key, 2);
    if (decode) {
        odd = static_cast<std::uint8_t>(-odd);
        even = static_cast<std::uint8_t>(-even);
    }
    // A block starts at an odd position, so its shifts are always this pattern.
    std::uint8_t shifts[block];
    for (std::size_t j = 0; j < block; j += 2) {
        shifts[j] = odd;
        shifts[j + 1] = even;
    }

    std::size_t i = 0;
    for (; i + block <= n; i += block) {
        for (std::size_t j = 0; j < block; ++j) {
            out[i + j] = static_cast<std::uint8_t>(in[i + j] + shifts[j]);
        }
    }
    for (; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] + shifts[i % 2]);
}

std::string transform_text(std::string_view text, std::int32_t key, bool decode) {
    std::string result;
    // Sized once and every byte written once: no zero fill ahead of the shifted bytes. The size
    // comes from the text, not from the callback's argument, which g++ 12's library may pass
    // rounded up to the capacity it chose.
    const std::size_t n = text.size();
    result.resize_and_overwrite(n, [&](char* out, std::size_t /*capacity*/) {
        shift_bytes(reinterpret_cast<const unsigned char*>(text.data()),
                    reinterpret_cast<unsigned char*>(out), n, key, decode);
        return n;
    });
    return result;
}

}  // namespace

std::string encrypt_text(std::string_view text, std::int32_t key) {
    return transform_text(text, key, false);
}

std::string decode_text(std::string_view text, std::int32_t key) {
    return transform_text(text, key, true);
}
