// SPDX-License-Identifier: MIT
#pragma once

class QKeyEvent;

// What a key asks of a text view, under the keys the platform binds to each command: one table
// for the key press and for the question whether the view takes a key before the window's
// shortcuts do.
enum class KeyCommand {
    none,
    type,  // the key's text goes in
    line_break,
    delete_back,
    delete_forward,
    delete_word_back,
    delete_word_forward,
    delete_to_line_end,
    undo,
    redo,
    cut,
    copy,
    paste,
    select_all,
    char_left,
    char_right,
    word_left,
    word_right,
    line_start,
    line_end,
    text_start,
    text_end,
    line_up,
    line_down,
    page_up,
    page_down,
};

struct KeyAction {
    KeyCommand command = KeyCommand::none;
    bool select = false;  // a move that carries the selection along
};

KeyAction key_action(const QKeyEvent& key);

// Whether the view takes the key before the window's shortcuts see it, as the platform's text
// widgets do: typing and the keys that edit or move by a character or line, and the standard
// sequences of editing and of moving by words and over the text.
bool takes_before_shortcuts(const QKeyEvent& key);
