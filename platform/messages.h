// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

// A modal box with the text, line feeds breaking lines, and one OK button. The text shows as
// it is: never as markup.
void ShowMessage(std::string_view text);

// The same for an error report, with the platform's error icon.
void ShowErrorMessage(std::string_view text);
