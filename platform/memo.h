// SPDX-License-Identifier: MIT
#pragma once

#include "platform/long_text_edit.h"

// An editable text of many lines. Lines wrap on screen only; Enter breaks a line, Tab moves on.
//
// A text widget lays out a whole paragraph for each edit, so a memo of one long line would take
// seconds a keystroke, and cutting the text into paragraphs shows through. So a memo is a view
// of its own over its text (LongTextEdit): it lays out only the lines on screen and keeps its
// own undo steps and accessible text, and so behaves as a plain text field at any length.
class TMemo : public LongTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};
