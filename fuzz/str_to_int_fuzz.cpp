// SPDX-License-Identifier: MIT
// StrToInt against a reference written apart from it: blanks (space, tab) around, one optional
// sign, decimal digits, the signed 32-bit range. The same value, or an error on both sides.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/exception.h"
#include "platform/str_to_int.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

std::optional<std::int32_t> reference(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Beyond 2^31 neither sign fits; at 2^31 only the negative one does.
    constexpr std::uint64_t two_to_31 = std::uint64_t{1} << 31;
    if (magnitude > two_to_31 || (!negative && magnitude == two_to_31)) return std::nullopt;
    const std::int64_t value =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> expected = reference(text);
    try {
        const std::int32_t value = StrToInt(text);
        require(expected.has_value() && *expected == value);
    } catch (const EConvertError& error) {
        require(!expected.has_value());
        // The message names the text, cut short so that it stays readable.
        const std::string_view message = error.Message;
        constexpr std::string_view tail = "' is not a valid integer value";
        require(message.size() <= 1 + 43 + tail.size());
        require(message.starts_with('\'') && message.ends_with(tail));
        const std::string_view echo = message.substr(1, message.size() - 1 - tail.size());
        require(text.starts_with(echo) ||
                (echo.ends_with("...") && text.starts_with(echo.substr(0, echo.size() - 3))));
    }
    return 0;
}
