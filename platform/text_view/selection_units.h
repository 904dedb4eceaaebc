// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>
#include <utility>

// What the mouse selects by words and lines, and how the word and the line it selected are kept,
// as the platform's text widget has them. A stretch is [start, end); a selection is {anchor,
// caret}.
namespace selection_units {

using Stretch = std::pair<qsizetype, qsizetype>;
inline constexpr Stretch none{-1, -1};

// Where a remembered stretch lies once [from, to) became `added` characters; none once nothing
// of it is left. An edit that keeps the cursors at its start leaves an end there where it is.
Stretch follow_edit(Stretch stretch, qsizetype from, qsizetype to, qsizetype added,
                    bool keeps_ends_at_start);

// A drag by units from the one first selected to the one under the pointer, at `at`: from the
// first one's far side to the far side of the one met.
Stretch dragged(Stretch first, Stretch met, qsizetype at);

// Shift+click at `at` after a triple click selected the line `clicked`: from the clicked line's
// far side to the end of the line met that is furthest from it, the clicked line whole where the
// click meets it or its end, the next line's start. Lines count their break.
Stretch extended_by_line(Stretch clicked, Stretch met, qsizetype at);
// Whether that Shift+click takes the clicked line back whole.
bool takes_back_line(Stretch clicked, qsizetype at);

}  // namespace selection_units
