// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>
#include <utility>

#include "platform/text_view/piece_table.h"

// Words and lines of text ("\n" for a line break) as the platform's text widgets move by them
// and select them.

inline bool is_space(char16_t c) {
    return QChar::isSpace(c);
}

// Where Ctrl+Right and Ctrl+Left go from a position: past the word or the run of separators and
// the spaces after it; a line break is a word of its own.
qsizetype next_word(const PieceTable& text, qsizetype from);
qsizetype previous_word(const PieceTable& text, qsizetype from);

// Whether the platform's text cursor finds a word's start from a position: not at a line's
// start, nor at its end after a space or a separator, where the word a double click selects
// starts at the position itself.
bool finds_word_start(const PieceTable& text, qsizetype position);

// The word a double click selects, and the line of text about a position without its break;
// or as much of the line as lies no more than `reach` characters either side of the position.
std::pair<qsizetype, qsizetype> word_at(const PieceTable& text, qsizetype position);
std::pair<qsizetype, qsizetype> logical_line_at(const PieceTable& text, qsizetype position);
std::pair<qsizetype, qsizetype> logical_line_at(const PieceTable& text, qsizetype position,
                                                qsizetype reach);
