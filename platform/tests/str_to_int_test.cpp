// SPDX-License-Identifier: MIT
#include "platform/str_to_int.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/exception.h"

namespace {

using namespace std::string_literals;

// Holds StrToInt to its contract: optional blanks and one sign around decimal digits give a 32-bit
// value, and other texts throw EConvertError. The accepted and rejected tables meet at the limits
// of the range, and a third table pins the wording of the error, read through message_for.
TEST(StrToInt, AcceptsDecimalTextsWithinRange) {
    struct Case {
        std::string text;
        std::int32_t value;
    };
    // The lowest value is written as -2147483647 - 1 because 2147483648 by itself does not fit a
    // 32-bit int.
    const std::vector<Case> cases = {
        {"0", 0},
        {"7", 7},
        {"-7", -7},
        {"+7", 7},
        {"-0", 0},
        {" 7", 7},
        {"7 ", 7},
        {"\t7\t", 7},
        {" \t -42 \t ", -42},
        {"007", 7},
        {"2147483647", 2147483647},
        {"+2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-0002147483648", -2147483647 - 1},
        // Leading zeros do not count towards the range, however many there are.
        {std::string(10000, '0') + "7", 7},
    };
    for (const auto& c : cases) {
        // Names the failing case, cut to 60 characters so that the text of 10001 does not flood
        // the output.
        SCOPED_TRACE("text: \"" + c.text.substr(0, 60) + "\"");
        EXPECT_EQ(StrToInt(c.text), c.value);
    }
}

TEST(StrToInt, RejectsEverythingElse) {
    // The s suffix keeps a NUL inside the string; without it "7\0" would arrive as a valid "7".
    // Literals are split after "\0" and "\xA0" because the 7 that follows would otherwise be read
    // as part of the escape.
    const std::vector<std::string> cases = {
        "",
        " ",
        "\t \t",
        "+",
        "-",
        " - ",
        "+-7",
        "-+7",
        "--7",
        "++7",
        "- 7",
        "7-",
        "7a",
        "a7",
        "0x10",
        "1e3",
        "1.0",
        "1,000",
        "7 7",
        "2147483648",
        "+2147483648",
        "-2147483649",
        "4294967296",
        "4294967303",  // wraps to 7 in 32 bits
        "99999999999999999999",
        "18446744073709551623",  // wraps to 7 in 64 bits
        "1" + std::string(9999, '0'),
        // Only space and tab are blanks.
        "\n7",
        "7\n",
        "\r7",
        "\v7",
        "\f7",
        "7\0"s,
        "\0"
        "7"s,
        // Bytes outside ASCII: NBSP, superscript two, an Arabic-Indic digit in UTF-8.
        "\xA0"
        "7",
        "7\xA0",
        "\xB2",
        "\x80",
        "\xD9\xA3",
    };
    for (const auto& text : cases) {
        // The byte count tells apart texts that print alike, such as those holding a NUL.
        SCOPED_TRACE("text: \"" + text.substr(0, 60) + "\" (" + std::to_string(text.size()) +
                     " bytes)");
        EXPECT_THROW(StrToInt(text), EConvertError);
    }
}

// Returns the message of the error that a text causes. If nothing is thrown, it records a failure
// and returns an empty string, which matches no expected message, and the caller's loop goes on.
std::string message_for(const std::string& text) {
    try {
        StrToInt(text);
    } catch (const Exception& e) {
        // Also proves the error is catchable through its base class.
        return e.Message;
    }
    ADD_FAILURE() << "no error for \"" << text << "\"";
    return {};
}

TEST(StrToInt, MessageEchoesTheTextShortenedToFortyBytes) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string forty = "abcdefghij0123456789ABCDEFGHIJ9876543210";
    // The cases below rest on this length: 40 bytes are echoed whole, while 41 become the first 40
    // and three dots.
    ASSERT_EQ(forty.size(), 40u);
    const std::vector<Case> cases = {
        {"abc", "'abc' is not a valid integer value"},
        {"", "'' is not a valid integer value"},
        // The echo is the text as given, blanks included.
        {" 7x\t", "' 7x\t' is not a valid integer value"},
        {forty, "'" + forty + "' is not a valid integer value"},
        {forty + "Z", "'" + forty + "...' is not a valid integer value"},
        {forty + std::string(1000, 'Z'), "'" + forty + "...' is not a valid integer value"},
        {"1" + std::string(9999, '0'),
         "'1" + std::string(39, '0') + "...' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text of " + std::to_string(c.text.size()) + " bytes");
        EXPECT_EQ(message_for(c.text), c.message);
    }
}

}  // namespace
