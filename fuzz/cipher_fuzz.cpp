// SPDX-License-Identifier: MIT
// The cipher undoes itself both ways for any text and any valid key, keeps the length, and its
// byte loop agrees with the shift defined byte by byte, with the addends every release has used.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cipher/shift_cipher.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the key among all valid ones; the rest is the text.
    const auto span = static_cast<std::uint32_t>(max_key() - min_key() + 1);
    const auto key =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(min_key()) +
                                  static_cast<std::uint32_t>(data[0] | (data[1] << 8)) % span);
    require(is_valid_key(key));
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    const std::string cipher = encrypt_text(text, key);
    const std::string plain = decode_text(text, key);
    require(cipher.size() == text.size() && plain.size() == text.size());
    require(decode_text(cipher, key) == text);
    require(encrypt_text(plain, key) == text);

    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto in = static_cast<unsigned char>(text[i]);
        const auto addend = static_cast<std::uint32_t>(i % 2 == 0 ? 0x35 : 0xB5);
        const auto shift = static_cast<std::uint8_t>(static_cast<std::uint32_t>(key) + addend);
        require(static_cast<unsigned char>(cipher[i]) == static_cast<std::uint8_t>(in + shift));
        require(static_cast<unsigned char>(plain[i]) == static_cast<std::uint8_t>(in - shift));
    }

    return 0;
}
