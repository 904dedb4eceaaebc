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

// Checks the cipher in three ways: against a second implementation in plain int arithmetic,
// against cipher texts worked out by hand, and against properties such as round trips and
// wrap-around. ref_shift gives the shift of one position, ref_transform applies it along a text,
// and valid_key_with_shift searches backwards from a wanted shift to a key. Inputs are either
// seeded random texts or a text holding each byte value at both parities, so a failure can be
// repeated. The tests share no mutable state and need no order among themselves.
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// The addends every release has shipped with. Written here, not read from the code: a cipher text
// made by any release must decode with every later one.
constexpr int kOddAddend = 0x35;
// 0x80 above the odd addend, so for any key the two shifts lie exactly 128 apart mod 256. Several
// tests below lean on that: the shifts can never be equal, nor both be zero.
constexpr int kEvenAddend = 0xB5;

// Reference shift, written from the definition with plain int arithmetic.
int ref_shift(std::int64_t key, std::size_t position) {
    const int addend = position % 2 == 1 ? kOddAddend : kEvenAddend;
    // C++ keeps the dividend's sign in %, so adding 256 and reducing again is what brings negative
    // keys into 0..255: -1 gives -1, then 255. The key arrives as 64 bits, so the int32 extremes
    // need no special case.
    const auto key_mod = static_cast<int>(((key % 256) + 256) % 256);
    return (key_mod + addend) % 256;
}

// Goes through unsigned char because plain char may be signed: 0xFF would then read as -1 and
// never equal an expected 255. The index is not checked, so callers compare sizes first.
int byte_at(std::string_view text, std::size_t index) {
    return static_cast<unsigned char>(text[index]);
}

std::string ref_transform(std::string_view text, std::int32_t key, bool decode) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int shift = ref_shift(key, i + 1);
        const int b = byte_at(text, i);
        // Adding 256 before subtracting keeps the decoded value from going negative: byte 0 with
        // shift 55 gives 201, not -55.
        out.push_back(static_cast<char>(decode ? (b + 256 - shift) % 256 : (b + shift) % 256));
    }
    return out;
}

// Random bytes with roughly one in `zero_every` forced to '\0'.
std::string random_text(std::size_t n, std::uint32_t seed, int zero_every = 4) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    // zero_every must be at least 1, and 1 makes every byte zero. The second draw can also give 0,
    // so zeros come slightly more often than one in zero_every.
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

// Bytes from a text of two-digit hex numbers such as "78 F9", and back, for readable failures.
std::string from_hex(std::string_view digits) {
    std::string bytes;
    // Steps over two digits and one separator without looking at the separator, so exactly one
    // character must stand between numbers. Writing the bound as i + 1 < size, not i < size - 1,
    // keeps an empty text from underflowing the unsigned size.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 3) {
        bytes.push_back(
            static_cast<char>(std::stoi(std::string(digits.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

std::string to_hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        // Without the unsigned cast a signed 0xF9 would be -7, and shifting it right would index
        // digits with a negative number.
        const auto b = static_cast<unsigned char>(c);
        if (!text.empty()) text.push_back(' ');
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

// all_bytes_at_both_parities() under key 2: every odd position shifted by 0x37, every even one by
// 0xB7.
constexpr std::string_view kEveryByteUnderKey2 =
    "37 B7 38 B8 39 B9 3A BA 3B BB 3C BC 3D BD 3E BE 3F BF 40 C0 41 C1 42 C2 43 C3 44 C4 45 C5 46 "
    "C6 "
    "47 C7 48 C8 49 C9 4A CA 4B CB 4C CC 4D CD 4E CE 4F CF 50 D0 51 D1 52 D2 53 D3 54 D4 55 D5 56 "
    "D6 "
    "57 D7 58 D8 59 D9 5A DA 5B DB 5C DC 5D DD 5E DE 5F DF 60 E0 61 E1 62 E2 63 E3 64 E4 65 E5 66 "
    "E6 "
    "67 E7 68 E8 69 E9 6A EA 6B EB 6C EC 6D ED 6E EE 6F EF 70 F0 71 F1 72 F2 73 F3 74 F4 75 F5 76 "
    "F6 "
    "77 F7 78 F8 79 F9 7A FA 7B FB 7C FC 7D FD 7E FE 7F FF 80 00 81 01 82 02 83 03 84 04 85 05 86 "
    "06 "
    "87 07 88 08 89 09 8A 0A 8B 0B 8C 0C 8D 0D 8E 0E 8F 0F 90 10 91 11 92 12 93 13 94 14 95 15 96 "
    "16 "
    "97 17 98 18 99 19 9A 1A 9B 1B 9C 1C 9D 1D 9E 1E 9F 1F A0 20 A1 21 A2 22 A3 23 A4 24 A5 25 A6 "
    "26 "
    "A7 27 A8 28 A9 29 AA 2A AB 2B AC 2C AD 2D AE 2E AF 2F B0 30 B1 31 B2 32 B3 33 B4 34 B5 35 B6 "
    "36 "
    "B7 37 B8 38 B9 39 BA 3A BB 3B BC 3C BD 3D BE 3E BF 3F C0 40 C1 41 C2 42 C3 43 C4 44 C5 45 C6 "
    "46 "
    "C7 47 C8 48 C9 49 CA 4A CB 4B CC 4C CD 4D CE 4E CF 4F D0 50 D1 51 D2 52 D3 53 D4 54 D5 55 D6 "
    "56 "
    "D7 57 D8 58 D9 59 DA 5A DB 5B DC 5C DD 5D DE 5E DF 5F E0 60 E1 61 E2 62 E3 63 E4 64 E5 65 E6 "
    "66 "
    "E7 67 E8 68 E9 69 EA 6A EB 6B EC 6C ED 6D EE 6E EF 6F F0 70 F1 71 F2 72 F3 73 F4 74 F5 75 F6 "
    "76 "
    "F7 77 F8 78 F9 79 FA 7A FB 7B FC 7C FD 7D FE 7E FF 7F 00 80 01 81 02 82 03 83 04 84 05 85 06 "
    "86 "
    "07 87 08 88 09 89 0A 8A 0B 8B 0C 8C 0D 8D 0E 8E 0F 8F 10 90 11 91 12 92 13 93 14 94 15 95 16 "
    "96 "
    "17 97 18 98 19 99 1A 9A 1B 9B 1C 9C 1D 9D 1E 9E 1F 9F 20 A0 21 A1 22 A2 23 A3 24 A4 25 A5 26 "
    "A6 "
    "27 A7 28 A8 29 A9 2A AA 2B AB 2C AC 2D AD 2E AE 2F AF 30 B0 31 B1 32 B2 33 B3 34 B4 35 B5 36 "
    "B6";

// Returns the smallest valid key with the wanted shift: shift 0 gives 203 at an odd position and
// 75 at an even one. The valid range covers all 256 residues, so a shift in 0..255 always finds a
// key; nullopt means the shift was outside that range.
std::optional<std::int32_t> valid_key_with_shift(int shift, std::size_t position) {
    for (std::int32_t key = min_key(); key <= max_key(); ++key) {
        if (ref_shift(key, position) == shift) return key;
    }
    return std::nullopt;
}

// Tests both sides of each limit. 256 and 257 are valid although they reduce to 0 and 1 mod 256,
// so they catch a range test that wrongly rejects keys after reduction.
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

// Cipher texts worked out by hand from the rule, (key + 0x35) mod 256 at odd positions and
// (key + 0xB5) mod 256 at even ones: the format's promise, so these rows never change.
TEST(ShiftCipher, KnownAnswers) {
    struct Case {
        const char* name;
        std::int32_t key;
        std::string plain;
        std::string cipher;
    };
    // For key 300, the low 8 bits are 0x2C, so the shifts are 0x61 and 0xE1: 'A' (0x41) becomes
    // 0xA2, and 'B' (0x42) becomes 0x123, kept as 0x23.
    const Case cases[] = {
        {"one byte, at an odd position", 2, "A", from_hex("78")},
        {"smallest key", 2, "AB", from_hex("78 F9")},
        {"largest key, wrapping past 255", 1024, from_hex("FF 00"), from_hex("34 B5")},
        {"odd key", 3, "AB", from_hex("79 FA")},
        {"even key", 300, "AB", from_hex("A2 23")},
        {"203 + 0x35 = 256: odd positions unchanged", 203, "ABCD", from_hex("41 C2 43 C4")},
        {"256 above that, the same", 459, "ABCD", from_hex("41 C2 43 C4")},
        {"75 + 0xB5 = 256: even positions unchanged", 75, "ABCD", from_hex("C1 42 C3 44")},
        {"the default key", 7, "Hello, World!", from_hex("84 21 A8 28 AB E8 5C 13 AB 2E A8 20 5D")},
        {"positions run on across a line break", 1024, "ab\r\ncd", from_hex("96 17 42 BF 98 19")},
        {"zero bytes", 1000, std::string(3, '\0'), from_hex("1D 9D 1D")},
        {"every byte at an odd and at an even position", 2, all_bytes_at_both_parities(),
         from_hex(kEveryByteUnderKey2)},
        {"empty", 1024, "", ""},
    };
    for (const Case& c : cases) {
        // Each direction is held to the fixed bytes separately, because a wrong shift used by both
        // would still round-trip. Hex keeps zero and unprintable bytes readable in a failure.
        EXPECT_EQ(to_hex(encrypt_text(c.plain, c.key)), to_hex(c.cipher)) << c.name;
        EXPECT_EQ(to_hex(decode_text(c.cipher, c.key)), to_hex(c.plain)) << c.name;
    }
}

TEST(PositionShift, MatchesFormulaAtBothParitiesForEveryValidKey) {
    for (std::int32_t key = min_key(); key <= max_key(); ++key) {
        for (const std::size_t position : {1U, 2U, 3U, 4U, 4095U, 4096U}) {
            ASSERT_EQ(position_shift(key, position), ref_shift(key, position))
                << "key " << key << " position " << position;
        }
        // Equal shifts would mean the parity of the position had been lost.
        ASSERT_NE(position_shift(key, 1), position_shift(key, 2)) << "key " << key;
    }
}

TEST(PositionShift, InvalidKeysActThroughTheirLowEightBits) {
    const std::string text = random_text(37, 11);
    for (const std::int32_t key : {kInt32Min, -257, -1, 0, 1, 1025, 100000, kInt32Max}) {
        const int low = static_cast<int>(((static_cast<std::int64_t>(key) % 256) + 256) % 256);
        // Moves low residues 0 and 1 up by 256, since those are not valid keys themselves: -257
        // maps to 255, while 1025 leaves 1 and maps to 257.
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
        // Fatal size checks come first because byte_at below would read past the end of a shorter
        // result.
        ASSERT_EQ(enc.size(), text.size());
        ASSERT_EQ(dec.size(), text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const int b = byte_at(text, i);
            const int shift = ref_shift(key, i + 1);
            ASSERT_EQ(byte_at(enc, i), (b + shift) % 256) << "key " << key << " index " << i;
            ASSERT_EQ(byte_at(dec, i), (b + 256 - shift) % 256) << "key " << key << " index " << i;
        }
        // Both orders are tried, since each function must undo the other on any bytes, not just on
        // text that was encrypted first.
        ASSERT_EQ(decode_text(enc, key), text) << "key " << key;
        ASSERT_EQ(encrypt_text(dec, key), text) << "key " << key;
    }
}

TEST(ShiftCipher, ExactlyTwoHundredFiftySixDistinctTransforms) {
    // The probe holds every byte at both parities, so equal outputs mean equal transforms.
    const std::string probe = all_bytes_at_both_parities();
    std::set<std::string> encrypted;
    std::set<std::string> decoded;
    // The 1023 valid keys collapse to 256 results because only the low 8 bits act; the sets drop
    // the repeats. A larger count would mean higher key bits leak in, a smaller one that different
    // shifts coincide.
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
            // The distances rise, so once one passes the largest key the rest do too. Key 2 is
            // paired with 258, 514 and 770; keys above 768 have no partner here.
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
    // Both bytes of the text are the same, so one table serves either parity and only the byte at
    // the chosen position is compared. Shift 200 on 0x64 is 100 + 200 = 300, which wraps to 44, or
    // 0x2C.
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

TEST(ShiftCipher, ZeroShiftLeavesThatParityUnchanged) {
    const std::string text = random_text(1001, 5);
    for (const std::size_t position : {1U, 2U}) {
        const std::optional<std::int32_t> key = valid_key_with_shift(0, position);
        ASSERT_TRUE(key.has_value()) << "position " << position;
        for (const std::string& out : {encrypt_text(text, *key), decode_text(text, *key)}) {
            ASSERT_EQ(out.size(), text.size());
            for (std::size_t i = 0; i < text.size(); ++i) {
                // The comparison works both ways: when one parity has shift 0 the other has 128,
                // which changes every byte value. Bytes of the other parity must therefore differ,
                // not merely be allowed to.
                const bool same_parity = (i + 1) % 2 == position % 2;
                ASSERT_EQ(out[i] == text[i], same_parity) << "key " << *key << " index " << i;
            }
        }
    }
}

TEST(ShiftCipher, EveryByteCanBecomeZeroAtEachParity) {
    const std::string text = all_bytes_at_both_parities();
    // One flag per index, gathered over all keys. Byte b becomes zero under shift 256 - b, so byte
    // 1 at an odd position needs shift 255, which key 202 gives.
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
    // The extra 3 bytes leave a tail after the last whole 32-byte block, so both loops of the
    // cipher run on a long text.
    const std::string text = random_text((1U << 20) + 3, 42, 3);
    ASSERT_GT(std::count(text.begin(), text.end(), '\0'),
              static_cast<std::ptrdiff_t>(text.size() / 4));
    for (const std::int32_t key : {2, 257, 700, 1024}) {
        const std::string enc = encrypt_text(text, key);
        const std::string dec = decode_text(text, key);
        ASSERT_EQ(enc.size(), text.size());
        ASSERT_EQ(dec.size(), text.size());
        // Certain to hold for this text, as at least one parity always has a nonzero shift.
        EXPECT_TRUE(enc != text) << "key " << key;
        EXPECT_TRUE(dec != text) << "key " << key;
        // Compared as booleans: printing two mebibyte texts on failure helps nobody.
        EXPECT_TRUE(decode_text(enc, key) == text) << "key " << key;
        EXPECT_TRUE(encrypt_text(dec, key) == text) << "key " << key;
    }
}

TEST(ShiftCipher, EmptyTextGivesEmpty) {
    for (const std::int32_t key : {2, 1024}) {
        // A default string_view has a null data pointer, while an empty std::string has a real
        // one; both forms must give an empty result.
        EXPECT_EQ(encrypt_text(std::string_view{}, key), "");
        EXPECT_EQ(decode_text(std::string_view{}, key), "");
        EXPECT_EQ(encrypt_text(std::string{}, key), "");
        EXPECT_EQ(decode_text(std::string{}, key), "");
    }
}

std::vector<std::size_t> assorted_lengths() {
    std::vector<std::size_t> lengths;
    // Takes in 0, lengths shorter than a 32-byte block, and both sides of one and two blocks (31
    // to 33, 63 to 65). The three larger lengths do the same around 128 blocks.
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
            // substr shortens silently at the end of the buffer, so the 3 spare bytes are what let
            // length 4097 stay whole at offset 3.
            const std::string_view text = std::string_view(buffer).substr(offset, n);
            for (const std::int32_t key : {2, 77, 1024}) {
                ASSERT_EQ(encrypt_text(text, key), ref_transform(text, key, false))
                    << "length " << n << " offset " << offset << " key " << key;
                ASSERT_EQ(decode_text(text, key), ref_transform(text, key, true))
                    << "length " << n << " offset " << offset << " key " << key;
            }
        }
    }
    // The views point into this buffer, so a write through the input would show up here.
    EXPECT_EQ(buffer, original);
}

}  // namespace
