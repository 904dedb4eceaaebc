// SPDX-License-Identifier: MIT
#include "cipher/shift_cipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Reference shift, written from the definition with plain int arithmetic.
int ref_shift(std::int64_t key, std::size_t position) {
    const int addend = position % 2 == 1 ? odd_position_addend : even_position_addend;
    const auto key_mod = static_cast<int>(((key % 256) + 256) % 256);
    return (key_mod + addend) % 256;
}

int byte_at(std::string_view text, std::size_t index) {
    return static_cast<unsigned char>(text[index]);
}

std::string ref_transform(std::string_view text, std::int32_t key, bool decode) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int shift = ref_shift(key, i + 1);
        const int b = byte_at(text, i);
        out.push_back(static_cast<char>(decode ? (b + 256 - shift) % 256 : (b + shift) % 256));
    }
    return out;
}

// Random bytes with roughly one in `zero_every` forced to '\0'.
std::string random_text(std::size_t n, std::uint32_t seed, int zero_every = 4) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> pick(0, zero_every - 1);
    std::string text;
    text.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        text.push_back(pick(gen) == 0 ? '\0' : static_cast<char>(byte(gen)));
    }
    return text;
}

// Every byte value once at an odd position (index 2v) and once at an even one (index 2v + 1).
std::string all_bytes_at_both_parities() {
    std::string text;
    for (int v = 0; v < 256; ++v) {
        text.push_back(static_cast<char>(v));
        text.push_back(static_cast<char>(v));
    }
    return text;
}

std::optional<std::int32_t> valid_key_with_shift(int shift, std::size_t position) {
    for (std::int32_t key = min_key(); key <= max_key(); ++key) {
        if (ref_shift(key, position) == shift) return key;
    }
    return std::nullopt;
}

TEST(KeyRange, AcceptsExactlyTwoThroughTenTwentyFour) {
    EXPECT_EQ(min_key(), 2);
    EXPECT_EQ(max_key(), 1024);
    struct Case {
        std::int32_t key;
        bool valid;
    };
    // 1026 and -254 equal a valid key mod 256, so they catch a range test done after reduction.
    const Case cases[] = {{kInt32Min, false}, {-254, false}, {-2, false},   {-1, false},
                          {0, false},         {1, false},    {2, true},     {3, true},
                          {255, true},        {256, true},   {257, true},   {1023, true},
                          {1024, true},       {1025, false}, {1026, false}, {kInt32Max, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(is_valid_key(c.key), c.valid) << "key " << c.key;
    }
}

TEST(PositionShift, MatchesFormulaAtBothParitiesForEveryValidKey) {
    for (std::int32_t key = min_key(); key <= max_key(); ++key) {
        for (const std::size_t position : {1U, 2U, 3U, 4U, 4095U, 4096U}) {
            ASSERT_EQ(position_shift(key, position), ref_shift(key, position))
                << "key " << key << " position " << position;
        }
        ASSERT_NE(position_shift(key, 1), position_shift(key, 2)) << "key " << key;
    }
}

TEST(PositionShift, InvalidKeysActThroughTheirLowEightBits) {
    const std::string text = random_text(37, 11);
    for (const std::int32_t key : {kInt32Min, -257, -1, 0, 1, 1025, 100000, kInt32Max}) {
        const int low = static_cast<int>(((static_cast<std::int64_t>(key) % 256) + 256) % 256);
        const std::int32_t same_valid = low < min_key() ? low + 256 : low;
        EXPECT_EQ(position_shift(key, 1), ref_shift(key, 1)) << "key " << key;
        EXPECT_EQ(position_shift(key, 2), ref_shift(key, 2)) << "key " << key;
        EXPECT_EQ(encrypt_text(text, key), encrypt_text(text, same_valid)) << "key " << key;
        EXPECT_EQ(decode_text(text, key), decode_text(text, same_valid)) << "key " << key;
    }
}

TEST(ShiftCipher, EveryByteAtBothParitiesUnderEveryValidKey) {
    const std::string text = all_bytes_at_both_parities();
    for (std::int32_t key = min_key(); key <= max_key(); ++key) {
        const std::string enc = encrypt_text(text, key);
        const std::string dec = decode_text(text, key);
        ASSERT_EQ(enc.size(), text.size());
        ASSERT_EQ(dec.size(), text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const int b = byte_at(text, i);
            const int shift = ref_shift(key, i + 1);
            ASSERT_EQ(byte_at(enc, i), (b + shift) % 256) << "key " << key << " index " << i;
            ASSERT_EQ(byte_at(dec, i), (b + 256 - shift) % 256) << "key " << key << " index " << i;
        }
        ASSERT_EQ(decode_text(enc, key), text) << "key " << key;
        ASSERT_EQ(encrypt_text(dec, key), text) << "key " << key;
    }
}

TEST(ShiftCipher, ExactlyTwoHundredFiftySixDistinctTransforms) {
    // The probe holds every byte at both parities, so equal outputs mean equal transforms.
    const std::string probe = all_bytes_at_both_parities();
    std::set<std::string> encrypted;
    std::set<std::string> decoded;
    for (std::int32_t key = min_key(); key <= max_key(); ++key) {
        encrypted.insert(encrypt_text(probe, key));
        decoded.insert(decode_text(probe, key));
    }
    EXPECT_EQ(encrypted.size(), 256U);
    EXPECT_EQ(decoded.size(), 256U);
}

TEST(ShiftCipher, KeysAMultipleOf256ApartAreInterchangeable) {
    const std::string text = random_text(257, 3);
    for (std::int32_t key = min_key(); key <= max_key(); ++key) {
        const std::string enc = encrypt_text(text, key);
        for (const std::int32_t apart : {256, 512, 768}) {
            const std::int32_t other = key + apart;
            if (other > max_key()) break;
            ASSERT_EQ(encrypt_text(text, other), enc) << "keys " << key << ", " << other;
            ASSERT_EQ(decode_text(enc, other), text) << "keys " << key << ", " << other;
            ASSERT_EQ(decode_text(encrypt_text(text, other), key), text)
                << "keys " << other << ", " << key;
        }
    }
}

TEST(ShiftCipher, WrapsAroundAtTheByteEdges) {
    struct Case {
        int shift;
        unsigned char plain;
        unsigned char cipher;
    };
    const Case cases[] = {
        {1, 0xFF, 0x00},   {1, 0xFE, 0xFF},   {255, 0x01, 0x00}, {255, 0x00, 0xFF},
        {128, 0x80, 0x00}, {128, 0x7F, 0xFF}, {200, 0x64, 0x2C},
    };
    for (const std::size_t position : {1U, 2U}) {
        for (const Case& c : cases) {
            const std::optional<std::int32_t> key = valid_key_with_shift(c.shift, position);
            ASSERT_TRUE(key.has_value()) << "shift " << c.shift;
            const std::string plain(2, static_cast<char>(c.plain));
            const std::string cipher(2, static_cast<char>(c.cipher));
            EXPECT_EQ(byte_at(encrypt_text(plain, *key), position - 1), c.cipher)
                << "shift " << c.shift << " position " << position;
            EXPECT_EQ(byte_at(decode_text(cipher, *key), position - 1), c.plain)
                << "shift " << c.shift << " position " << position;
        }
    }
}

TEST(ShiftCipher, ShortTextsUseOddThenEvenShift) {
    for (const std::int32_t key : {2, 3, 255, 256, 257, 1024}) {
        const std::string one = encrypt_text("A", key);
        ASSERT_EQ(one.size(), 1U);
        EXPECT_EQ(byte_at(one, 0), ('A' + ref_shift(key, 1)) % 256) << "key " << key;

        const std::string three = encrypt_text("AAA", key);
        ASSERT_EQ(three.size(), 3U);
        EXPECT_EQ(byte_at(three, 0), ('A' + ref_shift(key, 1)) % 256) << "key " << key;
        EXPECT_EQ(byte_at(three, 1), ('A' + ref_shift(key, 2)) % 256) << "key " << key;
        EXPECT_EQ(byte_at(three, 2), byte_at(three, 0)) << "key " << key;
        EXPECT_NE(byte_at(three, 0), byte_at(three, 1)) << "key " << key;

        EXPECT_EQ(decode_text(one, key), "A");
        EXPECT_EQ(decode_text(three, key), "AAA");
    }
}

TEST(ShiftCipher, PositionsRunOnAcrossLineBreaks) {
    // Ends of lines are ordinary bytes: counting does not restart after them.
    for (const std::string_view text : {"A\r\nB", "AB\r\nCD", "A\nB\nC", "\r\n\r\n\r", "x\r\n"}) {
        for (const std::int32_t key : {2, 300, 1024}) {
            EXPECT_EQ(encrypt_text(text, key), ref_transform(text, key, false))
                << "key " << key << " text of length " << text.size();
            EXPECT_EQ(decode_text(text, key), ref_transform(text, key, true))
                << "key " << key << " text of length " << text.size();
        }
    }
}

TEST(ShiftCipher, ZeroShiftLeavesThatParityUnchanged) {
    const std::string text = random_text(1001, 5);
    for (const std::size_t position : {1U, 2U}) {
        const std::optional<std::int32_t> key = valid_key_with_shift(0, position);
        ASSERT_TRUE(key.has_value()) << "position " << position;
        for (const std::string& out : {encrypt_text(text, *key), decode_text(text, *key)}) {
            ASSERT_EQ(out.size(), text.size());
            for (std::size_t i = 0; i < text.size(); ++i) {
                const bool same_parity = (i + 1) % 2 == position % 2;
                ASSERT_EQ(out[i] == text[i], same_parity) << "key " << *key << " index " << i;
            }
        }
    }
}

TEST(ShiftCipher, EveryByteCanBecomeZeroAtEachParity) {
    const std::string text = all_bytes_at_both_parities();
    std::vector<bool> reached_zero(text.size(), false);
    for (std::int32_t key = min_key(); key <= max_key(); ++key) {
        const std::string enc = encrypt_text(text, key);
        for (std::size_t i = 0; i < enc.size(); ++i) {
            if (enc[i] == '\0') reached_zero[i] = true;
        }
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        EXPECT_TRUE(reached_zero[i]) << "byte " << byte_at(text, i) << " at position " << i + 1;
    }
}

TEST(ShiftCipher, LongTextsWithZeroBytesRoundTrip) {
    const std::string text = random_text((1U << 20) + 3, 42, 3);
    ASSERT_GT(std::count(text.begin(), text.end(), '\0'),
              static_cast<std::ptrdiff_t>(text.size() / 4));
    for (const std::int32_t key : {2, 257, 700, 1024}) {
        const std::string enc = encrypt_text(text, key);
        const std::string dec = decode_text(text, key);
        ASSERT_EQ(enc.size(), text.size());
        ASSERT_EQ(dec.size(), text.size());
        EXPECT_TRUE(enc != text) << "key " << key;
        EXPECT_TRUE(dec != text) << "key " << key;
        // Compared as booleans: printing two mebibyte texts on failure helps nobody.
        EXPECT_TRUE(decode_text(enc, key) == text) << "key " << key;
        EXPECT_TRUE(encrypt_text(dec, key) == text) << "key " << key;
    }
}

TEST(ShiftCipher, EmptyTextGivesEmpty) {
    for (const std::int32_t key : {2, 1024}) {
        EXPECT_EQ(encrypt_text(std::string_view{}, key), "");
        EXPECT_EQ(decode_text(std::string_view{}, key), "");
        EXPECT_EQ(encrypt_text(std::string{}, key), "");
        EXPECT_EQ(decode_text(std::string{}, key), "");
    }
}

std::vector<std::size_t> assorted_lengths() {
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 70; ++n) lengths.push_back(n);
    for (const std::size_t n : {4095U, 4096U, 4097U}) lengths.push_back(n);
    return lengths;
}

TEST(ShiftCipher, MatchesReferenceOnAssortedLengths) {
    // Views at several offsets of one buffer: positions count from the start of the text,
    // whatever its address.
    const std::string buffer = random_text(4097 + 3, 9);
    const std::string original = buffer;
    for (const std::size_t n : assorted_lengths()) {
        for (std::size_t offset = 0; offset < 4; ++offset) {
            const std::string_view text = std::string_view(buffer).substr(offset, n);
            for (const std::int32_t key : {2, 77, 1024}) {
                ASSERT_EQ(encrypt_text(text, key), ref_transform(text, key, false))
                    << "length " << n << " offset " << offset << " key " << key;
                ASSERT_EQ(decode_text(text, key), ref_transform(text, key, true))
                    << "length " << n << " offset " << offset << " key " << key;
            }
        }
    }
    EXPECT_EQ(buffer, original);
}

TEST(ShiftBytes, MatchesReferenceWithoutTouchingBytesPastTheEnd) {
    constexpr unsigned char kGuard = 0xA5;
    constexpr std::size_t kGuardSize = 64;
    const std::string buffer = random_text(4097 + 3, 13);
    for (const std::size_t n : assorted_lengths()) {
        for (std::size_t offset = 0; offset < 4; ++offset) {
            const std::string_view text = std::string_view(buffer).substr(offset, n);
            const auto* in = reinterpret_cast<const unsigned char*>(text.data());
            for (const bool decode : {false, true}) {
                const std::int32_t key = decode ? 999 : 2;
                const std::string want = ref_transform(text, key, decode);

                std::vector<unsigned char> out(n + kGuardSize, kGuard);
                shift_bytes(in, out.data(), n, key, decode);
                ASSERT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)),
                          want)
                    << "length " << n << " offset " << offset << " decode " << decode;
                for (std::size_t i = n; i < out.size(); ++i) {
                    ASSERT_EQ(out[i], kGuard) << "length " << n << " wrote index " << i;
                }

                std::string in_place(text);
                auto* p = reinterpret_cast<unsigned char*>(in_place.data());
                shift_bytes(p, p, n, key, decode);
                ASSERT_EQ(in_place, want) << "in place, length " << n << " decode " << decode;
            }
        }
    }
}

}  // namespace
