// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

class QEvent;
class QWidget;

// Forms name Windows fonts. Where one is missing, a font of the same kind stands in for it,
// narrowed to the original's average width so that captions laid out in pixels still fit.
QFont stand_in_font(const QFont& named);

// Gives a control its own font (or the form's) with the height in pixels that its description
// sets, and a stand-in where the named family is missing. Applying it again changes nothing.
void apply_font(QWidget* widget);

// Whether an event tells of the description's font height arriving: applied at once, before
// text is laid out in the old font.
bool font_height_set(const QEvent* event);
