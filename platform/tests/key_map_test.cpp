// SPDX-License-Identifier: MIT
// The key map on an X server, where the key bindings are an X11 desktop's.
#include "platform/text_view/key_map.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QtTest>

#include "platform/long_text_edit.h"

namespace {

// Spells a command as the table of expected keys does, so a mismatch can be printed by name. The
// spellings here and in the table must agree, since they are compared as strings.
const char* name_of(KeyCommand command) {
    switch (command) {
        case KeyCommand::none:
            return "none";
        case KeyCommand::type:
            return "type";
        case KeyCommand::line_break:
            return "line_break";
        case KeyCommand::delete_back:
            return "delete_back";
        case KeyCommand::delete_forward:
            return "delete_forward";
        case KeyCommand::delete_word_back:
            return "delete_word_back";
        case KeyCommand::delete_word_forward:
            return "delete_word_forward";
        case KeyCommand::delete_to_line_end:
            return "delete_to_line_end";
        case KeyCommand::undo:
            return "undo";
        case KeyCommand::redo:
            return "redo";
        case KeyCommand::cut:
            return "cut";
        case KeyCommand::copy:
            return "copy";
        case KeyCommand::paste:
            return "paste";
        case KeyCommand::select_all:
            return "select_all";
        case KeyCommand::char_left:
            return "char_left";
        case KeyCommand::char_right:
            return "char_right";
        case KeyCommand::word_left:
            return "word_left";
        case KeyCommand::word_right:
            return "word_right";
        case KeyCommand::line_start:
            return "line_start";
        case KeyCommand::line_end:
            return "line_end";
        case KeyCommand::text_start:
            return "text_start";
        case KeyCommand::text_end:
            return "text_end";
        case KeyCommand::line_up:
            return "line_up";
        case KeyCommand::line_down:
            return "line_down";
        case KeyCommand::page_up:
            return "page_up";
        case KeyCommand::page_down:
            return "page_down";
    }
    // Reached only by a value that is none of the enumerators. With no default case above, a
    // compiler can warn when a new command lacks its name.
    return "?";
}

// What a key press would carry as its text, as a keyboard on X11 gives it.
QString text_of(int key, Qt::KeyboardModifiers modifiers) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Control with a letter carries a control character: A gives 1 and Z gives 26. This is
        // tested before Shift, so Ctrl+Shift+Z gives 26 as well.
        if (modifiers & Qt::ControlModifier) return QString(QChar(key - Qt::Key_A + 1));
        const QChar letter(key);
        // Qt's letter key codes are the capitals, so the text has to be lowered unless Shift is
        // held.
        return (modifiers & Qt::ShiftModifier) ? QString(letter) : QString(letter.toLower());
    }
    // From Space to the tilde, Qt's key codes equal the characters. Modifiers are not looked at
    // here, so Control with 5 still carries "5".
    if ((key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)) return QString(QChar(key));
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("\r");
        case Qt::Key_Backspace:
            return QStringLiteral("\b");
        case Qt::Key_Tab:
            return QStringLiteral("\t");
        case Qt::Key_Delete:
            return QString(QChar(0x7f));
        case Qt::Key_Escape:
            return QString(QChar(0x1b));
        // Arrows, Home, End, the function keys and the like carry no text.
        default:
            return QString();
    }
}

// Names the key with its modifiers, such as "Ctrl+Shift+Z", for the failure messages.
QString describe(int key, Qt::KeyboardModifiers modifiers) {
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key))).toString();
}

// Qt sends ShortcutOverride to the focused widget before it tries the shortcuts; a widget that
// accepts it gets the key as an ordinary press instead. The event starts out ignored, so
// acceptance can only come from handling it. sendEvent returns after delivery, so the answer can
// be read at once.
bool taken_before_shortcuts(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::ShortcutOverride, key, modifiers, text_of(key, modifiers));
    event.ignore();
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

}  // namespace

// Checks the bindings from two sides: a table of keys put straight to key_action, and the view's
// answer to each key compared with that of Qt's own plain text field.
class KeyMapTest : public QObject {
    Q_OBJECT

private slots:
    // The desktop's bindings: Redo is Ctrl+Shift+Z only, the Insert keys copy and paste,
    // Shift+Delete cuts, and Return with Control is no line break.
    void keys_ask_for_their_commands() {
        // One key press and the action it must give; select tells whether the movement extends the
        // selection.
        struct Row {
            int key;
            Qt::KeyboardModifiers modifiers;
            const char* command;
            bool select;
        };
        const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier,
                                    ctrl = Qt::ControlModifier, alt = Qt::AltModifier,
                                    keypad = Qt::KeypadModifier;
        // Shift sets select only in the movement rows: with a letter, Return or Backspace it
        // changes nothing there, and with Delete or Insert it picks another command. Alt+A, Tab
        // and Escape all carry text from text_of and still must give "none", so carrying text is
        // not enough to count as typing.
        const Row rows[] = {
            {Qt::Key_A, none, "type", false},
            {Qt::Key_A, shift, "type", false},
            {Qt::Key_Space, none, "type", false},
            {Qt::Key_5, keypad, "type", false},
            {Qt::Key_A, alt, "none", false},
            {Qt::Key_Return, none, "line_break", false},
            {Qt::Key_Return, shift, "line_break", false},
            {Qt::Key_Enter, keypad, "line_break", false},
            {Qt::Key_Return, ctrl, "none", false},
            {Qt::Key_Backspace, none, "delete_back", false},
            {Qt::Key_Backspace, shift, "delete_back", false},
            {Qt::Key_Delete, none, "delete_forward", false},
            {Qt::Key_Delete, shift, "cut", false},
            {Qt::Key_Backspace, ctrl, "delete_word_back", false},
            {Qt::Key_Delete, ctrl, "delete_word_forward", false},
            {Qt::Key_K, ctrl, "delete_to_line_end", false},
            {Qt::Key_Z, ctrl, "undo", false},
            {Qt::Key_Z, ctrl | shift, "redo", false},
            {Qt::Key_Y, ctrl, "none", false},
            {Qt::Key_X, ctrl, "cut", false},
            {Qt::Key_C, ctrl, "copy", false},
            {Qt::Key_Insert, ctrl, "copy", false},
            {Qt::Key_V, ctrl, "paste", false},
            {Qt::Key_Insert, shift, "paste", false},
            {Qt::Key_A, ctrl, "select_all", false},
            {Qt::Key_Left, none, "char_left", false},
            {Qt::Key_Left, shift, "char_left", true},
            {Qt::Key_Right, none, "char_right", false},
            {Qt::Key_Left, ctrl, "word_left", false},
            {Qt::Key_Right, ctrl | shift, "word_right", true},
            {Qt::Key_Home, none, "line_start", false},
            {Qt::Key_End, shift, "line_end", true},
            {Qt::Key_Home, ctrl, "text_start", false},
            {Qt::Key_End, ctrl | shift, "text_end", true},
            {Qt::Key_Up, none, "line_up", false},
            {Qt::Key_Down, shift, "line_down", true},
            {Qt::Key_PageUp, none, "page_up", false},
            {Qt::Key_PageDown, shift, "page_down", true},
            {Qt::Key_Left, alt, "none", false},
            {Qt::Key_Tab, none, "none", false},
            {Qt::Key_Escape, none, "none", false},
            {Qt::Key_F1, none, "none", false},
        };
        for (const Row& row : rows) {
            // key_action judges the event alone, so no widget or focus is needed here.
            const QKeyEvent event(QEvent::KeyPress, row.key, row.modifiers,
                                  text_of(row.key, row.modifiers));
            const KeyAction action = key_action(event);
            const QString key = describe(row.key, row.modifiers);
            QVERIFY2(
                qstrcmp(name_of(action.command), row.command) == 0,
                qPrintable(key + ": " + name_of(action.command) + ", expected " + row.command));
            QVERIFY2(action.select == row.select, qPrintable(key + ": selects otherwise"));
        }
    }

    // Which keys the window's shortcuts never see while the view has the focus: every key on
    // the keyboard with every mix of modifiers, beside a plain field.
    void keys_are_taken_before_shortcuts_as_by_the_plain_field() {
        // The plain field is the reference, so no list of expected keys has to be kept here.
        // Events are sent to both widgets directly, so neither has to be shown or focused.
        QPlainTextEdit plain;
        LongTextEdit view;
        QList<int> keys;
        for (int key = Qt::Key_Space; key <= Qt::Key_AsciiTilde; ++key) keys << key;
        // Key codes between these two cover the editing and movement keys, among them Tab,
        // Backspace, Return, Insert, Delete, Home, End and the arrows.
        for (int key = Qt::Key_Escape; key <= Qt::Key_PageDown; ++key) keys << key;
        for (int key = Qt::Key_F1; key <= Qt::Key_F12; ++key) keys << key;
        const Qt::KeyboardModifiers modifiers[] = {Qt::ShiftModifier, Qt::ControlModifier,
                                                   Qt::AltModifier, Qt::MetaModifier,
                                                   Qt::KeypadModifier};
        int taken = 0;
        for (const int key : keys) {
            // Each bit of mix stands for one entry of modifiers, so five entries give 32 mixes: 0
            // holds nothing, 3 holds Shift and Control, 31 holds all five.
            for (unsigned mix = 0; mix < (1u << std::size(modifiers)); ++mix) {
                Qt::KeyboardModifiers held;
                for (std::size_t m = 0; m < std::size(modifiers); ++m)
                    if (mix & (1u << m)) held |= modifiers[m];
                const bool expected = taken_before_shortcuts(&plain, key, held);
                // The bool adds 1 for a key the plain field takes; the total serves the check
                // after the loops.
                taken += expected;
                QVERIFY2(taken_before_shortcuts(&view, key, held) == expected,
                         qPrintable(describe(key, held) + (expected ? ": the plain field takes it"
                                                                    : ": the plain field lets it "
                                                                      "through")));
            }
        }
        // Neither all nor none: the comparison has something to tell apart.
        QVERIFY(taken > 100);
        // The lists hold 95, 24 and 12 keys, 131 in all, which with 32 mixes makes 4192 presses.
        // The plain field must therefore take between 101 and 4091 of them; if it took all or
        // none, a view that did the same would pass without proving anything.
        QVERIFY(taken < keys.size() * (1 << std::size(modifiers)) - 100);
    }
};

// Provides the main function, with the application object that the widgets need, and runs the
// private slots as tests. The moc output is included below because the Q_OBJECT class is defined
// in a source file, not a header.
QTEST_MAIN(KeyMapTest)
#include "key_map_test.moc"
