// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

// Converts a decimal text to a signed 32-bit integer. Accepts blanks around the number and one
// sign; anything else, and any value outside the 32-bit range, raises EConvertError.
std::int32_t StrToInt(std::string_view text);
