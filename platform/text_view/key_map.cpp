// SPDX-License-Identifier: MIT
#include "platform/text_view/key_map.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

using K = QKeySequence;

// One row of the table below. A row that names only a command leaves the rest of the action at its
// default; the rows for selecting add true to the same command as the matching move.
struct Binding {
    K::StandardKey key;
    KeyAction action;
};

// The standard sequences, in the order they are tried: an edit before a move, as the platform's
// widget tries them (Shift+Delete cuts before it could delete).
const Binding bindings[] = {
    {K::Undo, {KeyCommand::undo}},
    {K::Redo, {KeyCommand::redo}},
    {K::Copy, {KeyCommand::copy}},
    {K::Cut, {KeyCommand::cut}},
    {K::Paste, {KeyCommand::paste}},
    {K::SelectAll, {KeyCommand::select_all}},
    {K::DeleteStartOfWord, {KeyCommand::delete_word_back}},
    {K::DeleteEndOfWord, {KeyCommand::delete_word_forward}},
    {K::DeleteEndOfLine, {KeyCommand::delete_to_line_end}},
    {K::MoveToPreviousChar, {KeyCommand::char_left}},
    {K::SelectPreviousChar, {KeyCommand::char_left, true}},
    {K::MoveToNextChar, {KeyCommand::char_right}},
    {K::SelectNextChar, {KeyCommand::char_right, true}},
    {K::MoveToPreviousWord, {KeyCommand::word_left}},
    {K::SelectPreviousWord, {KeyCommand::word_left, true}},
    {K::MoveToNextWord, {KeyCommand::word_right}},
    {K::SelectNextWord, {KeyCommand::word_right, true}},
    {K::MoveToStartOfLine, {KeyCommand::line_start}},
    {K::SelectStartOfLine, {KeyCommand::line_start, true}},
    {K::MoveToEndOfLine, {KeyCommand::line_end}},
    {K::SelectEndOfLine, {KeyCommand::line_end, true}},
    {K::MoveToStartOfDocument, {KeyCommand::text_start}},
    {K::SelectStartOfDocument, {KeyCommand::text_start, true}},
    {K::MoveToEndOfDocument, {KeyCommand::text_end}},
    {K::SelectEndOfDocument, {KeyCommand::text_end, true}},
    {K::MoveToPreviousLine, {KeyCommand::line_up}},
    {K::SelectPreviousLine, {KeyCommand::line_up, true}},
    {K::MoveToNextLine, {KeyCommand::line_down}},
    {K::SelectNextLine, {KeyCommand::line_down, true}},
    {K::MoveToPreviousPage, {KeyCommand::page_up}},
    {K::SelectPreviousPage, {KeyCommand::page_up, true}},
    {K::MoveToNextPage, {KeyCommand::page_down}},
    {K::SelectNextPage, {KeyCommand::page_down, true}},
};

// The sequences the platform's text widgets take before the window's shortcuts, beside the
// plain keys.
const K::StandardKey taken_sequences[] = {
    K::Copy,
    K::Paste,
    K::Cut,
    K::Redo,
    K::Undo,
    K::MoveToNextWord,
    K::MoveToPreviousWord,
    K::MoveToStartOfDocument,
    K::MoveToEndOfDocument,
    K::SelectNextWord,
    K::SelectPreviousWord,
    K::SelectStartOfLine,
    K::SelectEndOfLine,
    K::SelectStartOfBlock,
    K::SelectEndOfBlock,
    K::SelectStartOfDocument,
    K::SelectEndOfDocument,
    K::SelectAll,
};

// What is left of the modifiers once Shift and the keypad flag are removed, as neither turns a key
// into a command. Shift+Enter and the keypad's Enter leave nothing; Ctrl+Shift+Enter leaves
// Control.
Qt::KeyboardModifiers commands(const QKeyEvent& key) {
    return key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
}

bool is_typing(const QKeyEvent& key) {
    // The test for empty text comes first, because at(0) needs a character; keys such as the
    // arrows may carry none. Only the first character is examined, and a control character such as
    // a tab is not printable, so Tab does not count as typing.
    return !key.text().isEmpty() && key.text().at(0).isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

// Standard sequences are tried first and the first match wins, so the order of the table decides
// where one key fits two rows. Only a key that matches none of them is judged by its code and
// modifiers below.
KeyAction key_action(const QKeyEvent& key) {
    for (const Binding& binding : bindings)
        if (key.matches(binding.key)) return binding.action;
    // Worked out once for the three editing keys in the switch, which act only without a command
    // modifier.
    const bool plain = commands(key) == Qt::NoModifier;
    switch (key.key()) {
        // Return with Control, Alt or Meta is no line break, as in the platform's widgets.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return {plain ? KeyCommand::line_break : KeyCommand::none};
        // Ctrl+Backspace arrives here only where the platform does not bind it to deleting a word,
        // and then does nothing. Shift+Backspace counts as plain and deletes one character.
        case Qt::Key_Backspace:
            return {plain ? KeyCommand::delete_back : KeyCommand::none};
        // Shift+Delete arrives here only where it is not the platform's key for cutting, and then
        // deletes forward.
        case Qt::Key_Delete:
            return {plain ? KeyCommand::delete_forward : KeyCommand::none};
        default:
            return {is_typing(key) ? KeyCommand::type : KeyCommand::none};
    }
}

// Says whether the view claims a key before a window shortcut can use it. It decides by key alone
// and does not consult key_action(), so a command added there is not claimed until it is covered
// here as well.
bool takes_before_shortcuts(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    // Compared as whole values: Shift together with the keypad flag equals none of the three and
    // goes on to the sequences below.
    if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier ||
        modifiers == Qt::KeypadModifier) {
        // Key codes below Escape are the keys that stand for characters, so a letter, digit or
        // space is claimed, with or without Shift.
        if (key.key() < Qt::Key_Escape) return true;
        switch (key.key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Delete:
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_Backspace:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Tab:
                return true;
            // Other keys without a character, such as Escape and the function keys, stay with the
            // window. The answer is final: the sequences below are not tried for them.
            default:
                return false;
        }
    }
    // Reached with Control, Alt or another such modifier held. Ctrl+C matches Copy where that is
    // the platform's key and is claimed; a combination outside the list is left for the window's
    // shortcuts.
    for (const K::StandardKey sequence : taken_sequences)
        if (key.matches(sequence)) return true;
    return false;
}
