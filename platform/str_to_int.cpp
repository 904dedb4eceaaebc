// SPDX-License-Identifier: MIT
#include "platform/str_to_int.h"

#include <limits>
#include <string>

#include "platform/exception.h"

namespace {

// The error echoes the text, cut short so that a long paste keeps the message readable.
constexpr std::size_t echo_limit = 40;

[[noreturn]] void not_an_integer(std::string_view text) {
    std::string echo(text.substr(0, echo_limit));
    if (text.size() > echo_limit) echo += "...";
    throw EConvertError("'" + echo + "' is not a valid integer value");
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::int32_t StrToInt(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_blank(text[begin])) ++begin;
    while (end > begin && is_blank(text[end - 1])) --end;

    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        ++begin;
    }
    if (begin == end) not_an_integer(text);

    // Accumulate the magnitude in 64 bits; stopping at the first overflow keeps it bounded.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') not_an_integer(text);
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) not_an_integer(text);
    }
    if (!negative && magnitude == limit) not_an_integer(text);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}
