// SPDX-License-Identifier: MIT
#include "platform/memo.h"

#include "platform/application.h"
#include "platform/fonts.h"

// Passes events on to the text view, applying the font first where one calls for it.
TMemo::TMemo(QWidget* parent) : LongTextEdit(parent) {}

bool TMemo::event(QEvent* event) {
    return Guarded(false, [&] {
        // No return here, as the base class must still handle the same event.
        if (font_height_set(event)) apply_font(this);
        return LongTextEdit::event(event);
    });
}
