// SPDX-License-Identifier: MIT
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <QChar>
#include <QString>
#include <array>
#include <cstdio>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// Shows a QString as code points, so that a failure names the stand-in that went wrong.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"';
    for (const QChar c : text) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c.unicode()));
        *os << buf << ' ';
    }
    *os << '"';
}

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

std::string byte(unsigned b) {
    return std::string(1, static_cast<char>(b));
}

QString u16(std::u16string_view s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

QString unit(unsigned u) {
    return QString(QChar(static_cast<char16_t>(u)));
}

char16_t shown(unsigned b) {
    return bytes_to_display(byte(b)).at(0).unicode();
}

constexpr std::array<unsigned, 5> undefined_bytes = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

bool is_undefined(unsigned b) {
    for (unsigned u : undefined_bytes)
        if (u == b) return true;
    return false;
}

TEST(CodePage, EveryByteAloneIsOneCharacterAndReadsBack) {
    for (unsigned b = 0; b < 256; ++b) {
        SCOPED_TRACE("byte " + std::to_string(b));
        const QString text = bytes_to_display(byte(b));
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(display_to_bytes(text), byte(b));
        EXPECT_EQ(normalise_entry(text), text);
    }
}

TEST(CodePage, AllBytesInOneStringRoundTripAtBothParities) {
    std::string ascending;
    std::string descending;
    for (unsigned b = 0; b < 256; ++b) {
        ascending += static_cast<char>(b);
        descending += static_cast<char>(255 - b);
    }
    for (const std::string& all : {ascending, descending}) {
        for (const std::string& bytes : {all, "x" + all, all + all, "x" + all + all}) {
            SCOPED_TRACE("length " + std::to_string(bytes.size()) + ", first byte " +
                         std::to_string(static_cast<unsigned char>(bytes[0])));
            const QString text = bytes_to_display(bytes);
            // No CR LF pair in these, so each byte is exactly its own character.
            ASSERT_EQ(text.size(), static_cast<qsizetype>(bytes.size()));
            for (std::size_t i = 0; i < bytes.size(); ++i)
                EXPECT_EQ(text.at(static_cast<qsizetype>(i)).unicode(),
                          shown(static_cast<unsigned char>(bytes[i])));
            EXPECT_EQ(display_to_bytes(text), bytes);
        }
    }
}

TEST(CodePage, RandomByteStringsRoundTrip) {
    // A small alphabet makes runs of CR and LF next to stand-ins common.
    const std::string alphabet = {'\r', '\n', '\r', '\n', '\0', 'a', '?', '\x81', '\xAD', '\x7F'};
    std::mt19937 rng(12345);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 12);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        for (std::size_t n = length(rng); n > 0; --n) bytes += alphabet[pick(rng)];
        SCOPED_TRACE(::testing::PrintToString(bytes));
        const QString text = bytes_to_display(bytes);
        ASSERT_EQ(display_to_bytes(text), bytes);
        ASSERT_EQ(normalise_entry(text), text);

        // A message also breaks at a lone LF, which then reads back as CR LF.
        std::string via_lf;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                via_lf += "\r\n";
                ++i;
            } else if (bytes[i] == '\n') {
                via_lf += "\r\n";
            } else {
                via_lf += bytes[i];
            }
        }
        ASSERT_EQ(display_to_bytes(bytes_to_display(bytes, LineBreaks::lf)), via_lf);
    }
}

TEST(CodePage, EveryShownCharacterIsVisible) {
    for (unsigned b = 0; b < 256; ++b) {
        SCOPED_TRACE("byte " + std::to_string(b));
        const char16_t c = shown(b);
        // Space and no-break space are the code page's own blank characters.
        if (b == 0x20 || b == 0xA0) {
            EXPECT_EQ(c, static_cast<char16_t>(b));
            continue;
        }
        EXPECT_TRUE(QChar::isPrint(c)) << "U+" << std::hex << unsigned{c};
        EXPECT_FALSE(QChar::isSpace(c)) << "U+" << std::hex << unsigned{c};
        EXPECT_FALSE(QChar::isSurrogate(c));
    }
}

TEST(CodePage, NoTwoBytesShareACharacter) {
    std::map<char16_t, unsigned> owner;
    for (unsigned b = 0; b < 256; ++b) {
        const char16_t c = shown(b);
        // The line break stands for CR LF, so no single byte may look like it.
        EXPECT_NE(c, u'\n') << "byte " << b;
        const auto [it, fresh] = owner.emplace(c, b);
        EXPECT_TRUE(fresh) << "bytes " << it->second << " and " << b << " both show as U+"
                           << std::hex << unsigned{c};
    }
}

TEST(CodePage, StandInsForControlDeleteUndefinedAndSoftHyphen) {
    for (unsigned b = 0; b < 0x20; ++b) EXPECT_EQ(shown(b), 0x2400 + b) << "byte " << b;
    EXPECT_EQ(shown(0x7F), 0x2421);
    for (unsigned i = 0; i < undefined_bytes.size(); ++i)
        EXPECT_EQ(shown(undefined_bytes[i]), 0x2422 + i) << "byte " << undefined_bytes[i];
    EXPECT_EQ(shown(0xAD), 0x2010);
}

TEST(CodePage, Windows1252Characters) {
    // 0x80..0x9F as Windows-1252 defines them; 0 marks the undefined bytes.
    const std::array<char16_t, 32> high = {
        u'€', 0,    u'‚', u'ƒ', u'„', u'…', u'†', u'‡', u'ˆ', u'‰', u'Š', u'‹', u'Œ', 0, u'Ž', 0,
        0,    u'‘', u'’', u'“', u'”', u'•', u'–', u'—', u'˜', u'™', u'š', u'›', u'œ', 0, u'ž', u'Ÿ',
    };
    for (unsigned b = 0x80; b < 0xA0; ++b) {
        const char16_t c = high[b - 0x80];
        EXPECT_EQ(c == 0, is_undefined(b)) << "byte " << b;
        if (c == 0) continue;
        EXPECT_EQ(shown(b), c) << "byte " << b;
        EXPECT_EQ(display_to_bytes(unit(c)), byte(b)) << "byte " << b;
    }
    // Elsewhere the code page agrees with Latin-1.
    for (unsigned b = 0x20; b < 0x100; ++b) {
        if ((b >= 0x7F && b < 0xA0) || b == 0xAD) continue;
        EXPECT_EQ(shown(b), b) << "byte " << b;
    }
    EXPECT_EQ(bytes_to_display("Caf\xE9 \x80"
                               "5 \x93ok\x94"),
              u16(u"Café €5 “ok”"));
    EXPECT_EQ(display_to_bytes(u"Œuvre – ½ ÿ"), "\x8Cuvre \x96 \xBD \xFF");
}

TEST(CodePage, LineBreaksInBytes) {
    struct Case {
        std::string bytes;
        LineBreaks breaks;
        std::u16string_view text;
    };
    const std::vector<Case> cases = {
        {"\r\n", LineBreaks::crlf, u"\n"},
        {"a\r\nb", LineBreaks::crlf, u"a\nb"},
        {"\r\n\r\n", LineBreaks::crlf, u"\n\n"},
        {"\r", LineBreaks::crlf, u"\u240D"},
        {"\n", LineBreaks::crlf, u"\u240A"},
        {"x\r", LineBreaks::crlf, u"x\u240D"},
        {"\n\r", LineBreaks::crlf, u"\u240A\u240D"},
        {"\r\r\n", LineBreaks::crlf, u"\u240D\n"},
        {"\r\n\n", LineBreaks::crlf, u"\n\u240A"},
        {"\r\n\r", LineBreaks::crlf, u"\n\u240D"},
        {"\t", LineBreaks::crlf, u"\u2409"},
        {"\n", LineBreaks::lf, u"\n"},
        {"\r\n", LineBreaks::lf, u"\n"},
        {"a\nb\r\nc", LineBreaks::lf, u"a\nb\nc"},
        {"\r", LineBreaks::lf, u"\u240D"},
        {"\n\r", LineBreaks::lf, u"\n\u240D"},
        {"\r\r\n", LineBreaks::lf, u"\u240D\n"},
        {"\r\n\n", LineBreaks::lf, u"\n\n"},
        {"\t\x7F", LineBreaks::lf, u"\u2409\u2421"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes) +
                     (c.breaks == LineBreaks::lf ? " as a message" : " in an edit"));
        EXPECT_EQ(bytes_to_display(c.bytes, c.breaks), u16(c.text));
        if (c.breaks == LineBreaks::crlf) {
            EXPECT_EQ(display_to_bytes(c.text), c.bytes);
        }
    }
}

TEST(CodePage, PastedTextReadsBackAsBytes) {
    struct Case {
        std::u16string_view text;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        // Every way a line break arrives becomes CR LF.
        {u"\n", "\r\n"},
        {u"\r\n", "\r\n"},
        {u"\u2028", "\r\n"},
        {u"\u2029", "\r\n"},
        {u"a\nb\r\nc\u2028d\u2029e", "a\r\nb\r\nc\r\nd\r\ne"},
        {u"\n\n", "\r\n\r\n"},
        {u"\r\n\n", "\r\n\r\n"},
        // A lone CR, as old Mac files break lines, is a break too.
        {u"\r", "\r\n"},
        {u"a\rb", "a\r\nb"},
        {u"\n\r", "\r\n\r\n"},
        {u"\r\r\n", "\r\n\r\n"},
        {u"\r\r", "\r\n\r\n"},
        {u"\r\u2028", "\r\n\r\n"},
        // Stand-ins and the control characters they picture are the same bytes.
        {u"\u240D\u240A", "\r\n"},
        {u"\u240D\n", "\r\r\n"},
        {u"\t\u2409", "\t\t"},
        {u"\u007F\u2421", "\x7F\x7F"},
        {u"\u00AD\u2010", "\xAD\xAD"},
        {u"\u0081\u2422\u009D\u2426", "\x81\x81\x9D\x9D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(u16(c.text)));
        EXPECT_EQ(display_to_bytes(c.text), c.bytes);
    }

    for (unsigned b = 0; b < 0x20; ++b) {
        if (b == '\n' || b == '\r') continue;
        EXPECT_EQ(display_to_bytes(unit(b)), byte(b)) << "U+" << b;
    }
    for (unsigned b : undefined_bytes) EXPECT_EQ(display_to_bytes(unit(b)), byte(b)) << "U+" << b;
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    struct Case {
        std::u16string_view text;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {u"\u0101", "?"},
        {u"\u4E2D", "?"},
        {u"\U0001F600", "?"},  // a surrogate pair is one character
        {u"a\U0001F600\U0001F44Db", "a??b"},
        {u"\xD800", "?"},
        {u"\xDC00", "?"},
        {u"\xD800"
         u"a",
         "?a"},
        {u"a\xDC00\xD800", "a??"},
        {u"\xD800\xD800\xDC00", "??"},
        // C1 controls that are not the undefined bytes: 0x80 and 0x9F hold € and Ÿ.
        {u"\u0080", "?"},
        {u"\u0085", "?"},
        {u"\u009F", "?"},
        {u"\u2420", "?"},
        {u"\uFEFF\uFFFD", "??"},
        {u"€\u0101€", "\x80?\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(u16(c.text)));
        EXPECT_EQ(display_to_bytes(c.text), c.bytes);
    }
}

TEST(CodePage, EveryCodeUnitReadsBackAsItsByteOrQuestionMark) {
    std::map<char16_t, unsigned> byte_of;
    for (unsigned b = 0; b < 256; ++b) byte_of[shown(b)] = b;
    for (unsigned b = 0; b < 0x20; ++b) byte_of[static_cast<char16_t>(b)] = b;
    byte_of[0x7F] = 0x7F;
    for (unsigned b : undefined_bytes) byte_of[static_cast<char16_t>(b)] = b;
    byte_of[0xAD] = 0xAD;

    int mismatches = 0;
    for (unsigned u = 0; u < 0x10000; ++u) {
        const auto c = static_cast<char16_t>(u);
        std::string want;
        if (c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029)
            want = "\r\n";
        else if (const auto it = byte_of.find(c); it != byte_of.end())
            want = byte(it->second);
        else
            want = "?";
        const std::string got = display_to_bytes(unit(u));
        if (got != want && ++mismatches <= 20)
            ADD_FAILURE() << "U+" << std::hex << u << " reads back as "
                          << ::testing::PrintToString(got) << ", not "
                          << ::testing::PrintToString(want);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(CodePage, NormaliseEntry) {
    struct Case {
        std::u16string_view text;
        std::u16string_view normalised;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {u"", u"", ""},
        {u"plain", u"plain", "plain"},
        {u"a\r\nb\u2028c\u2029d\ne", u"a\nb\nc\nd\ne", "a\r\nb\r\nc\r\nd\r\ne"},
        // Every form of line break, lone CR included, becomes CR LF.
        {u"\r", u"\n", "\r\n"},
        {u"\r\r\n\n\r", u"\n\n\n\n", "\r\n\r\n\r\n\r\n"},
        {u"\t\0\u007F"sv, u"\u2409\u2400\u2421", "\t\0\x7F"s},
        {u"\u00AD\u0081", u"\u2010\u2422", "\xAD\x81"},
        {u"\u0101\U0001F600\xD800", u"???", "???"},
        {u"\u240D\n", u"\u240D\n", "\r\r\n"},
        // Stand-ins for CR and LF side by side are the bytes of a break, and show as one.
        {u"\u240D\u240A", u"\n", "\r\n"},
        {u"\r\u240A", u"\n\u240A", "\r\n\n"},
        {u"\u240D\u240D\u240A\u240A", u"\u240D\n\u240A", "\r\r\n\n"},
        {u"Café €5 “ok”", u"Café €5 “ok”",
         "Caf\xE9 \x80"
         "5 \x93ok\x94"},
        // Composed before the code page: decomposed accents as some programs copy them.
        {u"cafe\u0301", u"café", "caf\xE9"},
        {u"A\u030A o\u0308 C\u0327", u"Å ö Ç", "\xC5 \xF6 \xC7"},
        {u"\u212B", u"Å", "\xC5"},  // the Angstrom sign is the letter
        // Still outside the code page once composed: "?" as before, one for each character.
        {u"q\u0301", u"q?", "q?"},
        {u"e\u0302\u0301", u"?", "?"},
        {u"\u2126", u"?", "?"},     // the Ohm sign composes to Greek Omega
        {u"\u0301e", u"?e", "?e"},  // an accent before its letter stays alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(u16(c.text)));
        const QString once = normalise_entry(c.text);
        EXPECT_EQ(once, u16(c.normalised));
        EXPECT_EQ(normalise_entry(once), once);
        EXPECT_EQ(display_to_bytes(once), c.bytes);
    }
    // A pane shows its breaks as it likes.
    EXPECT_EQ(normalise_entry(u"a\rb\r\nc", u'\u2028'), u16(u"a\u2028b\u2028c"));
}

// Long runs of printable ASCII are mapped a block at a time: what sits in them, at any place,
// and a pair across the end of a block, is mapped as alone.
TEST(CodePage, NormaliseEntryInLongPlainRuns) {
    const QString plain = u16(u"The quick brown fox jumps over the lazy dog ~ 0123456789!");
    using namespace std::string_view_literals;
    struct Case {
        std::u16string_view entered;
        std::u16string_view shown;
    };
    const Case cases[] = {
        {u"\u007F", u"\u2421"},   {u"\u001F", u"\u241F"}, {u"\0"sv, u"\u2400"},
        {u"\u00AD", u"\u2010"},   {u"\u00E9", u"\u00E9"}, {u"\u20AC", u"\u20AC"},
        {u"\u8000", u"?"},        {u"\uFFFF", u"?"},      {u"\u4E2D", u"?"},
        {u"\r", u"\n"},           {u"\n", u"\n"},         {u"\r\n", u"\n"},
        {u"\u240D\u240A", u"\n"}, {u"\u240D", u"\u240D"}, {u"\U0001F600", u"?"},
        {u"e\u0301", u"\u00E9"},
    };
    for (const Case& c : cases) {
        for (qsizetype at = 0; at <= 40; ++at) {
            const QString entered = QString(plain).insert(at, u16(c.entered));
            const QString shown = QString(plain).insert(at, u16(c.shown));
            ASSERT_EQ(normalise_entry(entered), shown)
                << ::testing::PrintToString(u16(c.entered)) << " at " << at;
            // Where the first line break went, a second one after it, in the block path or not.
            const QString twice = entered.normalized(QString::NormalizationForm_C) + u16(u"\r\n");
            std::u16string out(static_cast<std::size_t>(twice.size()), u'x');
            qsizetype found = -2;
            write_entry(twice, out.data(), u'\n', &found);
            const qsizetype expected =
                shown.indexOf(u'\n') >= 0 ? shown.indexOf(u'\n') : shown.size();
            ASSERT_EQ(found, expected) << ::testing::PrintToString(u16(c.entered)) << " at " << at;
            write_entry(entered.normalized(QString::NormalizationForm_C), out.data(), u'\n',
                        &found);
            ASSERT_EQ(found, shown.indexOf(u'\n'))
                << ::testing::PrintToString(u16(c.entered)) << " at " << at;
        }
    }
}

}  // namespace
