#pragma once

#include <QFont>

// Forms name Windows fonts. Where one is missing, a font of the same kind stands in for it,
// narrowed to the original's average width so that captions laid out in pixels still fit.
QFont stand_in_font(const QFont& named);
