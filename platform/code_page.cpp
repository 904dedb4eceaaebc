// SPDX-License-Identifier: MIT
#include "platform/code_page.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned char unmapped = '?';
// Marks a code unit whose byte depends on its neighbours, or that takes two bytes: a line
// break, CR (which may begin one) and the first half of a surrogate pair.
constexpr std::uint16_t line_break_or_surrogate = 0x100;

// The code page's own characters for 0x80..0x9F; 0 marks the five undefined bytes.
constexpr std::array<char16_t, 32> windows_1252_high = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Visible stand-ins for the undefined bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, in that order:
// the last five pictures of the control-pictures block, which no other byte uses.
constexpr std::array<unsigned char, 5> undefined_bytes = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
constexpr char16_t first_undefined_picture = 0x2422;

constexpr char16_t control_pictures = 0x2400;  // U+2400 + byte for 0x00..0x1F
constexpr char16_t delete_picture = 0x2421;
constexpr unsigned char soft_hyphen = 0xAD;
constexpr char16_t soft_hyphen_picture = 0x2010;  // the widget would hide a real soft hyphen

struct Tables {
    std::array<char16_t, 256> shown{};
    // For each UTF-16 code unit its byte, "?" where the code page has none, or
    // line_break_or_surrogate.
    std::array<std::uint16_t, 65536> byte{};
    // For each code unit what it shows as once entered, or 0 where that depends on its
    // neighbours: a line break, a surrogate, the stand-in of a CR.
    std::array<char16_t, 65536> entry{};

    Tables() {
        byte.fill(unmapped);
        for (unsigned b = 0; b < 256; ++b) shown[b] = static_cast<char16_t>(b);
        for (unsigned b = 0; b < 0x20; ++b) shown[b] = static_cast<char16_t>(control_pictures + b);
        shown[0x7F] = delete_picture;
        for (unsigned b = 0x80; b < 0xA0; ++b) shown[b] = windows_1252_high[b - 0x80];
        for (unsigned i = 0; i < undefined_bytes.size(); ++i)
            shown[undefined_bytes[i]] = static_cast<char16_t>(first_undefined_picture + i);
        shown[soft_hyphen] = soft_hyphen_picture;

        // Every stand-in and every character of its own reads back as its byte.
        for (unsigned b = 0; b < 256; ++b) byte[shown[b]] = static_cast<std::uint16_t>(b);
        // The characters themselves, typed or pasted, are the same bytes.
        for (unsigned b = 0; b < 0x20; ++b) byte[b] = static_cast<std::uint16_t>(b);
        byte[0x7F] = 0x7F;
        for (unsigned char b : undefined_bytes) byte[b] = b;
        byte[soft_hyphen] = soft_hyphen;
        for (char16_t c : {u'\n', u'\r', char16_t{0x2028}, char16_t{0x2029}})
            byte[c] = line_break_or_surrogate;
        for (unsigned c = 0xD800; c < 0xDC00; ++c) byte[c] = line_break_or_surrogate;
        for (unsigned c = 0; c < 65536; ++c)
            entry[c] = byte[c] == line_break_or_surrogate || byte[c] == '\r' ? 0 : shown[byte[c]];
    }
};

const Tables& tables() {
    static const Tables instance;
    return instance;
}

}  // namespace

QString bytes_to_display(std::string_view bytes, LineBreaks breaks, char16_t shown_break) {
    const char16_t* shown = tables().shown.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    QString text(static_cast<qsizetype>(n), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    std::size_t written = 0;
    std::size_t i = 0;
    // Runs between the bytes that may break a line go through the table alone: texts are long.
    const bool lf_breaks = breaks == LineBreaks::lf;
    while (i < n) {
        const void* found = std::memchr(in + i, '\r', n - i);
        std::size_t stop =
            found ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - in) : n;
        if (lf_breaks) {
            const void* lf = std::memchr(in + i, '\n', stop - i);
            if (lf) stop = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - in);
        }
        // Eight at a time: a loop this short runs only as fast as where the linker happens to
        // put it, and a longer body leaves that little to matter.
        for (; i + 8 <= stop; i += 8, written += 8)
            for (std::size_t k = 0; k < 8; ++k) out[written + k] = shown[in[i + k]];
        for (; i < stop; ++i) out[written++] = shown[in[i]];
        if (i == n) break;
        if (in[i] == '\r' && i + 1 < n && in[i + 1] == '\n') {
            out[written++] = shown_break;
            i += 2;
        } else if (in[i] == '\n') {
            out[written++] = shown_break;
            ++i;
        } else {
            out[written++] = shown[in[i++]];
        }
    }
    text.truncate(static_cast<qsizetype>(written));
    return text;
}

void append_display_bytes(std::string& bytes, QStringView text) {
    const std::uint16_t* byte = tables().byte.data();
    const char16_t* in = text.utf16();
    const std::size_t n = static_cast<std::size_t>(text.size());
    // One byte a character, but for line breaks, which grow the text as they come.
    const std::size_t start = bytes.size();
    bytes.resize(start + n);
    char* out = bytes.data();
    std::size_t written = start;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t b = byte[in[i]];
        if (b != line_break_or_surrogate) {
            out[written++] = static_cast<char>(b);
            continue;
        }
        const char16_t c = in[i];
        const bool pair_follows = i + 1 < n;
        if (c == u'\r' && pair_follows && in[i + 1] == u'\n') {
            continue;  // CR LF is one break, made when its LF comes; a lone CR is one too
        }
        if (QChar::isHighSurrogate(c)) {
            out[written++] = static_cast<char>(unmapped);  // one character outside the plane
            if (pair_follows && QChar::isLowSurrogate(in[i + 1])) ++i;
        } else {
            const std::size_t needed = written + 2 + (n - i - 1);
            if (needed > bytes.size()) {
                // Room for the rest and for some more breaks: a text of many lines grows often.
                bytes.resize(needed + (n - i) / 8 + 16);
                out = bytes.data();
            }
            out[written++] = '\r';
            out[written++] = '\n';
        }
    }
    bytes.resize(written);
}

std::string display_to_bytes(QStringView text) {
    std::string bytes;
    append_display_bytes(bytes, text);
    return bytes;
}

bool needs_composing(QStringView text) {
    // Below U+0300 every text is composed already, and long pastes are mostly such. No early
    // exit: the loop is then one vector pass.
    char16_t highest = 0;
    for (const QChar c : text) highest = std::max(highest, c.unicode());
    return highest >= 0x300;
}

namespace {

// Printable ASCII, most of any paste, shows as it is: a block of it is copied whole.
constexpr qsizetype plain_block = 16;

// Eight code units as signed halves, so that one compare tests them all on any target: a unit
// from U+8000 up reads as below the space.
using Units = std::int16_t __attribute__((vector_size(16)));

bool is_plain_block(const char16_t* in) {
    Units low;
    Units high;
    std::memcpy(&low, in, sizeof low);
    std::memcpy(&high, in + 8, sizeof high);
    const Units plain = (low >= ' ') & (low < 0x7F) & (high >= ' ') & (high < 0x7F);
    std::uint64_t halves[2];
    std::memcpy(halves, &plain, sizeof halves);
    return (halves[0] & halves[1]) == ~std::uint64_t{0};
}

}  // namespace

// What display_to_bytes and then bytes_to_display make of a text, in one pass: a paste can be
// long.
qsizetype write_entry(QStringView composed, char16_t* out, char16_t shown_break,
                      qsizetype* first_break) {
    const Tables& t = tables();
    const char16_t* in = composed.utf16();
    const qsizetype n = composed.size();
    char16_t* const first = out;
    qsizetype no_break = -1;
    qsizetype& found = first_break ? *first_break : no_break;
    found = -1;
    // Line breaks are never in a plain block: they are written only below.
    const auto write_break = [&] {
        if (found < 0) found = out - first;
        *out++ = shown_break;
    };
    for (qsizetype i = 0; i < n;) {
        const qsizetype end = std::min(n, i + plain_block);
        if (end - i == plain_block && is_plain_block(in + i)) {
            std::memcpy(out, in + i, plain_block * sizeof(char16_t));
            out += plain_block;
            i = end;
            continue;
        }
        for (; i < end; ++i) {
            const char16_t c = in[i];
            const char16_t shown = t.entry[c];
            if (shown != 0) [[likely]] {
                *out++ = shown;
            } else if (QChar::isHighSurrogate(c)) {
                *out++ = unmapped;  // one character outside the plane
                if (i + 1 < n && QChar::isLowSurrogate(in[i + 1])) ++i;
            } else if (c == t.shown['\r']) {
                // A CR that came in as a stand-in: the stand-in of an LF after it makes the
                // pair, which shows as a break like any other.
                if (i + 1 < n && in[i + 1] == t.shown['\n']) {
                    write_break();
                    ++i;
                } else {
                    *out++ = c;
                }
            } else {
                if (c == u'\r' && i + 1 < n && in[i + 1] == u'\n') ++i;
                write_break();
            }
        }
    }
    return out - first;
}

QString normalise_entry(QStringView text, char16_t shown_break) {
    // Composed first, so that a letter and an accent the code page holds as one are one.
    QString composed;
    QStringView source = text;
    if (needs_composing(text)) {
        composed = text.toString().normalized(QString::NormalizationForm_C);
        source = composed;
    }
    QString shown(source.size(), Qt::Uninitialized);  // no character becomes two
    shown.truncate(write_entry(source, reinterpret_cast<char16_t*>(shown.data()), shown_break));
    return shown;
}

bool entry_splits_between(QChar before, QChar after) {
    // Every character that composes with the one before it lies above U+02FF.
    return before != u'\r' && before != tables().shown['\r'] && !before.isHighSurrogate() &&
           after.unicode() < 0x300;
}
