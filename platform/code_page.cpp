#include "platform/code_page.h"

#include <array>
#include <cstdint>

namespace {

constexpr char16_t line_break = u'\n';
constexpr unsigned char unmapped = '?';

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
    // For each UTF-16 code unit: the byte, or -1 where the code page has none.
    std::array<std::int16_t, 65536> byte{};

    Tables() {
        byte.fill(-1);
        for (unsigned b = 0; b < 256; ++b) shown[b] = static_cast<char16_t>(b);
        for (unsigned b = 0; b < 0x20; ++b) shown[b] = static_cast<char16_t>(control_pictures + b);
        shown[0x7F] = delete_picture;
        for (unsigned b = 0x80; b < 0xA0; ++b) shown[b] = windows_1252_high[b - 0x80];
        for (unsigned i = 0; i < undefined_bytes.size(); ++i)
            shown[undefined_bytes[i]] = static_cast<char16_t>(first_undefined_picture + i);
        shown[soft_hyphen] = soft_hyphen_picture;

        // Every stand-in and every character of its own reads back as its byte.
        for (unsigned b = 0; b < 256; ++b) byte[shown[b]] = static_cast<std::int16_t>(b);
        // The characters themselves, typed or pasted, are the same bytes.
        for (unsigned b = 0; b < 0x20; ++b) byte[b] = static_cast<std::int16_t>(b);
        byte[0x7F] = 0x7F;
        for (unsigned char b : undefined_bytes) byte[b] = b;
        byte[soft_hyphen] = soft_hyphen;
    }
};

const Tables& tables() {
    static const Tables instance;
    return instance;
}

bool is_break(char16_t c) {
    return c == u'\n' || c == 0x2028 || c == 0x2029;
}

}  // namespace

QString bytes_to_display(std::string_view bytes, LineBreaks breaks) {
    const auto& shown = tables().shown;
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const std::size_t n = bytes.size();
    std::size_t written = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
            out[written++] = line_break;
            ++i;
        } else if (b == '\n' && breaks == LineBreaks::lf) {
            out[written++] = line_break;
        } else {
            out[written++] = shown[b];
        }
    }
    text.truncate(static_cast<qsizetype>(written));
    return text;
}

std::string display_to_bytes(QStringView text) {
    const auto& byte = tables().byte;
    const char16_t* in = text.utf16();
    const std::size_t n = static_cast<std::size_t>(text.size());
    std::string bytes;
    bytes.reserve(n + n / 8);
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c == u'\r' && i + 1 < n && in[i + 1] == u'\n') continue;  // CR LF: one break
        if (is_break(c)) {
            bytes += "\r\n";
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            bytes += static_cast<char>(unmapped);  // one character outside the plane
            ++i;
        } else {
            const std::int16_t b = byte[c];
            bytes += static_cast<char>(b < 0 ? unmapped : static_cast<unsigned char>(b));
        }
    }
    return bytes;
}

QString normalise_entry(QStringView text) {
    return bytes_to_display(display_to_bytes(text));
}
