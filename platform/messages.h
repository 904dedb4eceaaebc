#pragma once

#include <string_view>

class QWidget;

// A modal box with the text, line feeds breaking lines, and one OK button. The text shows as
// it is: never as markup.
void ShowMessage(std::string_view text);

// The same for an error report, with the platform's error icon.
void ShowErrorMessage(std::string_view text);

// The program's main window: the owner of a box while none of the program's windows is active,
// and the source of every box's title. Without one (or once it is gone) a box has no owner
// and carries the application's name.
void set_main_window(QWidget* window);
