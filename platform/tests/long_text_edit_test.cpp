// SPDX-License-Identifier: MIT
// Drives the long-text view headless with real key and mouse events.
#include "platform/long_text_edit.h"

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>
#include <string>

#include "platform/code_page.h"
#include "testing/failing_allocator.h"

using namespace std::string_literals;

namespace {

// Drives one text pane through key, mouse, input method, drag and accessibility events and
// compares its text, caret, wrapping and pictures with expected values. Bytes go in through
// SetText() and come out through GetText(), while the positions between count characters as shown,
// with CR LF as one. init() builds a fresh window, pane and line edit before a test or data row,
// and cleanup() deletes them after it. The helpers above the class read the visual lines, capture
// the clipboard, close message boxes and record accessible events or paints. The clipboard and the
// `told` pointer outlive a single test, so tests that rely on them set them first.
std::string run(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}

// Gives the 256 byte values in rising order, the zero byte included, which is why the texts are
// std::string. LF (10) and CR (13) do not touch, and a repeat puts 0 after 255, so neither one
// copy nor several in a row hold a CR LF pair.
std::string all_bytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

// The visual lines as they show, each without its line break.
QStringList shown_lines(LongTextEdit& edit) {
    QStringList lines;
    // The starts are half-open bounds: a line runs up to the start of the next, and the last one
    // up to the length of the text.
    const std::vector<qsizetype> starts = edit.lineStarts();
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : edit.length();
        QString line = edit.text(starts[i], end);
        // Just the last visual line of a paragraph carries its break. A line that ended by
        // wrapping keeps its trailing spaces, which the wrapping tests compare.
        if (line.endsWith(u'\n')) line.chop(1);
        lines << line;
    }
    return lines;
}

// Every visual line start, found by wrapping the whole text afresh at the same width.
QList<qsizetype> starts(LongTextEdit& edit) {
    // Copies into a QList because QCOMPARE on two lists names the first index that differs, which
    // shows where the wrapping went apart.
    QList<qsizetype> all;
    for (const qsizetype start : edit.lineStarts()) all << start;
    return all;
}

QString clipboard_after(const std::function<void()>& action) {
    // Cleared first, so that an action which copies nothing returns an empty string and not what
    // an earlier step left there.
    QApplication::clipboard()->clear();
    action();
    return QApplication::clipboard()->text();
}

// Closes the next message box and returns its text.
QString box_during(const std::function<void()>& action) {
    // A box that blocks does so in an event loop of its own, inside action(). The timer ticks in
    // that loop, notes the text and presses Return, which lets action() come back. If no box is
    // closed this way the result stays empty, which callers use to show that none appeared.
    QString shown;
    QTimer closer;
    closer.setInterval(2);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A tick may come while no box is up, while it is not yet visible or after Return has
        // hidden it; such a tick does nothing.
        if (!box || !box->isVisible()) return;
        shown = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    closer.start();
    action();
    return shown;
}

QPoint point_of(LongTextEdit& edit, qsizetype position) {
    // Gives a point at mid height within a pixel of the character's left edge, so that a click
    // there puts the caret before the character and not after it. For a rectangle at x 40 and 8
    // wide, center() is at 43 and the point at 39; 7 wide, it is at 40.
    return edit.characterRect(position).center() -
           QPoint(edit.characterRect(position).width() / 2, 0);
}

// What a screen reader is told, one line an event.
QStringList* told = nullptr;

// Qt takes a bare function pointer as the update handler, with nowhere to pass a context, so the
// list to fill is reached through the global `told`.
void record_accessible_event(QAccessibleEvent* event) {
    if (!told) return;
    switch (event->type()) {
        case QAccessible::TextInserted: {
            auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
            *told << QString("insert %1 %2").arg(e->changePosition()).arg(e->textInserted());
            break;
        }
        case QAccessible::TextRemoved: {
            auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
            *told << QString("remove %1 %2").arg(e->changePosition()).arg(e->textRemoved());
            break;
        }
        case QAccessible::TextUpdated: {
            // Writes just the length of the replaced text, then the new text: "update 2 1 p\nq" is
            // one character at 2 replaced by three.
            auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
            *told << QString("update %1 %2 %3")
                         .arg(e->changePosition())
                         .arg(e->textRemoved().size())
                         .arg(e->textInserted());
            break;
        }
        case QAccessible::TextCaretMoved:
            *told << QString("caret %1")
                         .arg(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
            break;
        case QAccessible::TextSelectionChanged: {
            auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
            *told << QString("selection %1 %2").arg(e->selectionStart()).arg(e->selectionEnd());
            break;
        }
        // Other kinds of event, such as focus changes, are left out, so the expected list holds
        // text events alone.
        default:
            break;
    }
}

// The rectangles a widget is asked to paint.
class PaintRecorder : public QObject {
public:
    // The recorder does not own the widget, nor the widget the recorder. Qt drops the filter when
    // either is destroyed, so a recorder on the stack may go first.
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    // One entry for a paint event, in the widget's coordinates. Two separate areas painted in one
    // event count as the one rectangle around both.
    QList<QRect> painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted << static_cast<QPaintEvent*>(event)->region().boundingRect();
        // False passes the event on; with true the widget would not paint and there would be no
        // picture to compare.
        return false;
    }
};

}  // namespace

class LongTextEditTest : public QObject {
    Q_OBJECT

    QWidget* window = nullptr;
    // Owned by the window from the moment the layout takes it; a test must not delete it.
    LongTextEdit* edit = nullptr;
    // The widget after the pane in the tab order: Tab in the pane must bring the focus here, and a
    // test that wants no caret in its pictures moves the focus here itself.
    QLineEdit* next = nullptr;

private slots:
    void init() {
        window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        edit = new LongTextEdit;
        // A fixed size keeps the layout from stretching the pane, so the width that lines wrap at
        // and the number of lines in a page stay the same from test to test.
        edit->setFixedSize(265, 121);
        next = new QLineEdit;
        layout->addWidget(edit);
        layout->addWidget(next);
        window->show();
        // Waits until the window is really on show, since focus, layout and painting are not
        // settled before that.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        edit->setFocus(Qt::TabFocusReason);
        // Drops what an earlier test copied. The context menu test counts on this when it expects
        // Paste to be off.
        QApplication::clipboard()->clear();
    }

    void cleanup() {
        // Takes the pane and the line edit with it as its children. Their pointers are stale from
        // here until the next init() sets them, so nothing may use them in between.
        delete window;
        window = nullptr;
    }

    void text_reads_back_unchanged_data() {
        QTest::addColumn<std::string>("text");
        // The column holds std::string, so the rows must be of that very type: a plain literal
        // would be another type and would end at a zero byte.
        QTest::newRow("every byte") << all_bytes();
        QTest::newRow("empty") << ""s;
        QTest::newRow("breaks only") << "\r\n\r\n"s;
        // No CR stands right before an LF here. "\n\r" has them the other way round, so the four
        // stay single bytes and must not come back as CR LF.
        QTest::newRow("lone CR and LF") << "a\rb\nc\n\rd\r"s;
        QTest::newRow("one long line") << run('a', 100000);
        // 79 copies of the 256 bytes, 20224 in all: the first multiple that reaches 20000.
        QTest::newRow("every byte, long") << [] {
            std::string text;
            while (text.size() < 20000) text += all_bytes();
            return text;
        }();
    }
    // Takes the text round twice: in by SetText() and out by GetText(), then out by a copy and in
    // again by a paste. Both ways must keep bytes that have no visible character of their own.
    void text_reads_back_unchanged() {
        QFETCH(std::string, text);
        edit->SetText(text);
        QCOMPARE(edit->GetText(), text);
        // What a copy of all gives pastes back as the same text.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        const QString copied =
            clipboard_after([&] { QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier); });
        QCOMPARE(display_to_bytes(copied), text);
        // Empties the pane, so that what is read after the paste came from the clipboard alone.
        edit->SetText("");
        QApplication::clipboard()->setText(copied);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->GetText(), text);
    }

    void shown_text_holds_one_character_a_byte() {
        // Eight bytes show as seven characters: CR LF as one "\n", the tab as U+2409, 0x80 as the
        // euro sign and the CR without an LF as U+240D.
        edit->SetText("a\r\nb\tc\x80\r");
        QCOMPARE(edit->toPlainText(), QStringLiteral("a\nb\u2409c\u20ac\u240d"));
        QCOMPARE(edit->length(), 7);
    }

    // Each row gives a text in bytes, a caret position in shown characters, the keys to press and
    // the bytes expected. Names in angle brackets stand for special keys, as editing_keys() reads
    // them.
    void editing_keys_data() {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<std::string>("expected");
        QTest::newRow("type at the start") << "bc"s << 0 << "a"
                                           << "abc"s;
        QTest::newRow("type in the middle") << "ac"s << 1 << "b"
                                            << "abc"s;
        QTest::newRow("type at the end") << "ab"s << 2 << "c"
                                         << "abc"s;
        QTest::newRow("backspace") << "abc"s << 2 << "<bs>"
                                   << "ac"s;
        QTest::newRow("backspace at the start") << "abc"s << 0 << "<bs>"
                                                << "abc"s;
        // The caret at 2 is before the "b", as CR LF counts as one position. One Backspace must
        // take both bytes and not leave a CR behind.
        QTest::newRow("backspace joins lines") << "a\r\nb"s << 2 << "<bs>"
                                               << "ab"s;
        QTest::newRow("delete") << "abc"s << 1 << "<del>"
                                << "ac"s;
        QTest::newRow("delete at the end") << "abc"s << 3 << "<del>"
                                           << "abc"s;
        QTest::newRow("delete joins lines") << "a\r\nb"s << 1 << "<del>"
                                            << "ab"s;
        QTest::newRow("enter breaks a line") << "ab"s << 1 << "<enter>"
                                             << "a\r\nb"s;
        QTest::newRow("shift+enter too") << "ab"s << 1 << "<shift-enter>"
                                         << "a\r\nb"s;
        // The "x" goes to whatever has the focus after the Tab. The text staying "ab" shows both
        // that the Tab was not typed and that the focus had left the pane.
        QTest::newRow("tab moves on") << "ab"s << 1 << "<tab>x"
                                      << "ab"s;
        QTest::newRow("ctrl+backspace a word") << "one two"s << 7 << "<ctrl-bs>"
                                               << "one "s;
        // Forward, the space after the word goes too, and "two" is left. Backward, in the row
        // above, the space before the word stays.
        QTest::newRow("ctrl+delete a word") << "one two"s << 0 << "<ctrl-del>"
                                            << "two"s;
    }
    void editing_keys() {
        QFETCH(std::string, text);
        QFETCH(int, caret);
        QFETCH(QString, keys);
        QFETCH(std::string, expected);
        edit->SetText(text);
        edit->setSelection(caret, caret);
        // The index moves on by one for a plain character and past the closing bracket for a named
        // key. A "<" must have its ">": without it `close` is -1, the index returns to 0 and the
        // loop does not end.
        for (qsizetype i = 0; i < keys.size();) {
            if (keys[i] != u'<') {
                // Sent to the widget with the focus and not to the pane, so that a character after
                // "<tab>" lands where a user's would.
                QTest::keyClick(QApplication::focusWidget(), keys[i].toLatin1());
                ++i;
                continue;
            }
            const qsizetype close = keys.indexOf(u'>', i);
            const QString key = keys.mid(i + 1, close - i - 1);
            i = close + 1;
            // A name that matches none of these lines sends nothing, so a new key name needs a
            // line of its own here.
            if (key == "bs") QTest::keyClick(edit, Qt::Key_Backspace);
            if (key == "del") QTest::keyClick(edit, Qt::Key_Delete);
            if (key == "enter") QTest::keyClick(edit, Qt::Key_Return);
            if (key == "shift-enter") QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
            if (key == "tab") QTest::keyClick(edit, Qt::Key_Tab);
            if (key == "ctrl-bs") QTest::keyClick(edit, Qt::Key_Backspace, Qt::ControlModifier);
            if (key == "ctrl-del") QTest::keyClick(edit, Qt::Key_Delete, Qt::ControlModifier);
        }
        QCOMPARE(edit->GetText(), expected);
        if (keys.contains("<tab>")) QCOMPARE(QApplication::focusWidget(), next);
    }

    void typed_text_enters_as_the_code_page_holds_it() {
        // Key code 0 with a text carries a character that has no key of its own. U+0101 is not in
        // the code page, so it must enter as "?", while the euro sign below has a place there,
        // 0x80.
        QKeyEvent foreign(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x0101)));
        QApplication::sendEvent(edit, &foreign);
        QTest::keyClick(edit, Qt::Key_E, Qt::AltModifier);  // an access letter types nothing
        QKeyEvent euro(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u20ac"));
        QApplication::sendEvent(edit, &euro);
        QCOMPARE(edit->GetText(), "?\x80");
    }

    // Caret moves, on a text of two lines with words and separators.
    void moves_data() {
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        // Plain ints, because the table's columns are int; moves() turns them back into Qt's
        // types.
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        // "one two.three\nfour  five": positions 0..24, the break at 13.
        QTest::newRow("left") << 5 << int(Qt::Key_Left) << none << 4 << 4;
        QTest::newRow("left at the start") << 0 << int(Qt::Key_Left) << none << 0 << 0;
        QTest::newRow("right over the break") << 13 << int(Qt::Key_Right) << none << 14 << 14;
        QTest::newRow("shift+right") << 1 << int(Qt::Key_Right) << shift << 1 << 2;
        QTest::newRow("ctrl+right to the next word") << 0 << int(Qt::Key_Right) << ctrl << 4 << 4;
        // From 4, the "t" of "two", to the full stop at 7: a separator ends a word though no space
        // is there. The next row goes over that one character to 8.
        QTest::newRow("ctrl+right stops at a separator")
            << 4 << int(Qt::Key_Right) << ctrl << 7 << 7;
        QTest::newRow("ctrl+right past the separator") << 7 << int(Qt::Key_Right) << ctrl << 8 << 8;
        QTest::newRow("ctrl+right at a line end") << 13 << int(Qt::Key_Right) << ctrl << 14 << 14;
        // "four" takes 14 to 17 and the two spaces 18 and 19, so the next word starts at 20: the
        // whole run of spaces is passed in one move.
        QTest::newRow("ctrl+right over spaces") << 14 << int(Qt::Key_Right) << ctrl << 20 << 20;
        QTest::newRow("ctrl+left to the word start") << 12 << int(Qt::Key_Left) << ctrl << 8 << 8;
        // From a line start the move goes over the break alone, to the end of the line before at
        // 13, and not on to the start of "three".
        QTest::newRow("ctrl+left at a line start") << 14 << int(Qt::Key_Left) << ctrl << 13 << 13;
        QTest::newRow("ctrl+left over spaces") << 20 << int(Qt::Key_Left) << ctrl << 14 << 14;
        QTest::newRow("ctrl+shift+left") << 3 << int(Qt::Key_Left) << (ctrl | shift) << 3 << 0;
        QTest::newRow("home") << 18 << int(Qt::Key_Home) << none << 14 << 14;
        QTest::newRow("end") << 2 << int(Qt::Key_End) << none << 13 << 13;
        QTest::newRow("shift+end") << 2 << int(Qt::Key_End) << shift << 2 << 13;
        QTest::newRow("ctrl+home") << 18 << int(Qt::Key_Home) << ctrl << 0 << 0;
        QTest::newRow("ctrl+end") << 2 << int(Qt::Key_End) << ctrl << 24 << 24;
        QTest::newRow("ctrl+shift+end") << 2 << int(Qt::Key_End) << (ctrl | shift) << 2 << 24;
        // Column 2 of the second line, which starts at 14, is 16; the row below goes the same way
        // back.
        QTest::newRow("down keeps the column") << 2 << int(Qt::Key_Down) << none << 16 << 16;
        QTest::newRow("up keeps the column") << 16 << int(Qt::Key_Up) << none << 2 << 2;
        QTest::newRow("up on the first line") << 2 << int(Qt::Key_Up) << none << 2 << 2;
        // There are fewer lines than a page holds, so the move stops at the last line and keeps
        // the column rather than go to the end of the text.
        QTest::newRow("page down to the last line")
            << 2 << int(Qt::Key_PageDown) << none << 16 << 16;
        QTest::newRow("page up to the first line") << 16 << int(Qt::Key_PageUp) << none << 2 << 2;
    }
    void moves() {
        QFETCH(int, caret);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, anchor);
        QFETCH(int, position);
        // A monospaced font, so that a column is the same place on both lines.
        edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // The CR LF here is the one break of the table's text, so the positions agree although the
        // bytes are one more.
        edit->SetText("one two.three\r\nfour  five");
        edit->setSelection(caret, caret);
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(edit->anchor(), anchor);
        QCOMPARE(edit->position(), position);
    }

    // With a selection from 1 to 4 and the caret at 4, Left goes to 1 and not to 3, and Right
    // stays at 4 and does not go on to 5: the arrow drops the selection without a further step.
    void a_move_ends_a_selection_at_its_side() {
        edit->SetText("abcdef");
        edit->setSelection(1, 4);
        QTest::keyClick(edit, Qt::Key_Left);
        QCOMPARE(edit->position(), 1);
        edit->setSelection(1, 4);
        QTest::keyClick(edit, Qt::Key_Right);
        QCOMPARE(edit->position(), 4);
        QCOMPARE(edit->anchor(), 4);
    }

    void a_run_of_typing_is_one_undo_step() {
        edit->SetText("start ");
        edit->setSelection(6, 6);
        // Spaces do not split the run: the three words are one step. Return is a step of its own
        // and ends the run, so "more" begins a third, and the undos below take them off in reverse
        // order.
        QTest::keyClicks(edit, "a few words");
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, "more");
        QCOMPARE(edit->GetText(), "start a few words\r\nmore");
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->GetText(), "start a few words\r\n");
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->GetText(), "start a few words");
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->GetText(), "start ");
        // The caret comes back to where the undone typing had begun.
        QCOMPARE(edit->position(), 6);
        QVERIFY(!edit->isUndoAvailable());  // a set text is no step
        // Both Ctrl+Shift+Z and Ctrl+Y must redo, so the test uses the one here and the other for
        // the two steps after it.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(edit->GetText(), "start a few words");
        QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(edit->GetText(), "start a few words\r\n");
        QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(edit->GetText(), "start a few words\r\nmore");
        QVERIFY(!edit->isRedoAvailable());
    }

    void a_run_of_deleting_is_one_undo_step() {
        edit->SetText("abcdef");
        edit->setSelection(4, 4);
        // From 4, two Backspaces take "d" and "c" and leave the caret at 2 before "ef"; two
        // Deletes then take those, which leaves "ab".
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(edit->GetText(), "ab");
        // Delete goes on with the run Backspace began where it takes what touches it.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->GetText(), "abcdef");
        // Undoing the run puts the caret after the restored "cdef", at 6, and not back at 4 where
        // the first key was pressed.
        QCOMPARE(edit->position(), 6);
        // Typing after an undo starts a new step.
        edit->setSelection(6, 6);
        QTest::keyClicks(edit, "gh");
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->GetText(), "abcdef");
    }

    void typing_over_a_selection() {
        edit->SetText("one two three");
        edit->setSelection(4, 7);
        // Taking out "two" and putting in "2" must be one step: the single undo below brings the
        // old text back without a state in between where both are gone.
        QTest::keyClicks(edit, "2");
        QCOMPARE(edit->GetText(), "one 2 three");
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->GetText(), "one two three");
    }

    void cut_and_paste_are_steps_of_their_own() {
        edit->SetText("one two");
        // The cut and the paste each need an undo of their own, in reverse order: the first takes
        // the pasted " two" from the front, the second puts the cut one back at the end.
        edit->setSelection(3, 7);
        QCOMPARE(clipboard_after([&] { QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier); }),
                 QStringLiteral(" two"));
        QCOMPARE(edit->GetText(), "one");
        edit->setSelection(0, 0);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->GetText(), " twoone");
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->GetText(), "one");
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->GetText(), "one two");
    }

    void a_pasted_text_enters_as_the_code_page_holds_it() {
        QApplication::clipboard()->setText(QStringLiteral("a\tb\nc\r\nd\u0101\U0001F600\u2028e"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->GetText(), "a\tb\r\nc\r\nd??\r\ne");
    }

    // A long paste is mapped piece by piece: an accent, a CR LF or the stand-ins of one that
    // fall either side of where a piece ends still become what they are together.
    void a_long_paste_maps_as_one_text_data() {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("bytes");
        // The letter and the combining accent are two characters on the clipboard but one byte,
        // 0xE9, in the code page, so they have to be composed before they are mapped.
        QTest::newRow("accent") << QStringLiteral("e\u0301!") << QStringLiteral("\u00E9!")
                                << QByteArray("\xE9!");
        QTest::newRow("CR LF") << QStringLiteral("\r\n!") << QStringLiteral("\n!")
                               << QByteArray("\r\n!");
        QTest::newRow("stand-ins")
            << QStringLiteral("\u240D\u240A!") << QStringLiteral("\n!") << QByteArray("\r\n!");
    }
    void a_long_paste_maps_as_one_text() {
        QFETCH(QString, tail);
        QFETCH(QString, shown);
        QFETCH(QByteArray, bytes);
        // The pieces are 16 KiB; a long run before the tail puts one end at any place in it.
        for (int before : {16382, 16383, 16384}) {
            // Counting a piece as 16384 characters, 16383 before the tail puts the cut between its
            // first two characters. 16382 puts it after both and 16384 before both, where the pair
            // stays together.
            QApplication::clipboard()->setText(QString(before, u'a') + tail);
            edit->SetText("");
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(edit->toPlainText(), QString(before, u'a') + shown);
            QCOMPARE(QByteArray::fromStdString(edit->GetText()), QByteArray(before, 'a') + bytes);
        }
    }

    // A paste beyond what the pane holds is refused with a message; the pane keeps its text.
    void a_paste_too_long_is_refused() {
        // Ten bytes but nine characters, as the CR LF counts once. That is the 9 in the length
        // below, which makes the total exactly one character too many.
        const std::string original = "keep\r\nthis";
        edit->SetText(original);
        edit->setSelection(2, 2);
        QApplication::clipboard()->setText(QString(LongTextEdit::max_length - 9 + 1, u'z'));
        const QString shown =
            box_during([&] { QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier); });
        QApplication::clipboard()->clear();
        QCOMPARE(shown, QStringLiteral("The text is too long to paste: a field holds at most "
                                       "67108864 characters."));
        QCOMPARE(edit->GetText(), original);
        // A refused paste must not leave an empty step that an undo would then spend itself on.
        QVERIFY(!edit->isUndoAvailable());
    }

    // A key or an input method's text at the limit is refused in words for typing.
    void a_keystroke_beyond_the_limit_is_refused() {
        QApplication::clipboard()->setText(QString(LongTextEdit::max_length, u'z'));
        edit->SetText("");
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QApplication::clipboard()->clear();
        QCOMPARE(edit->length(), LongTextEdit::max_length);
        // The pane is exactly full, so a single character is already too many. The message speaks
        // of a full field and not of a paste.
        const QString typed = box_during([&] { QTest::keyClick(edit, Qt::Key_A); });
        QCOMPARE(typed,
                 QStringLiteral("This field is full: it holds at most 67108864 characters."));
        const QString composed = box_during([&] {
            // The commit string of an input method goes another way in than a key press, and must
            // meet the same limit with the same words.
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("\u00fc"));
            QApplication::sendEvent(edit, &commit);
        });
        QCOMPARE(composed, typed);
        QCOMPARE(edit->length(), LongTextEdit::max_length);
        edit->SetText("");
    }

    void a_paste_that_just_fits_is_taken() {
        edit->SetText("ab");
        // Two characters are in the pane, so this fills it to exactly the limit: the bound itself
        // is allowed.
        QApplication::clipboard()->setText(QString(LongTextEdit::max_length - 2, u'z'));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->length(), LongTextEdit::max_length);
        // One character too many as pasted, but its CR LF holds as one break: it fits.
        edit->SetText("ab");
        // The clipboard holds one character less than the limit, and with the two in the pane that
        // is one over it. CR LF enters as one break, so the total is the limit: a length check
        // before the mapping would wrongly refuse it.
        QApplication::clipboard()->setText(QStringLiteral("\r\n") +
                                           QString(LongTextEdit::max_length - 3, u'z'));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QApplication::clipboard()->clear();
        QCOMPARE(edit->length(), LongTextEdit::max_length);
        QCOMPARE(edit->text(0, 2), QStringLiteral("\nz"));  // pasted before the caret's "ab"
        QCOMPARE(edit->text(edit->length() - 3, edit->length()), QStringLiteral("zab"));
        edit->SetText("");
    }

    // A long line breaks only at the pane's width: after a space if one fits, else anywhere.
    void wrapping_in_a_monospaced_font() {
        edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // Lines wrap at the viewport's width less 8 pixels. The cast rounds down, as a character
        // that fits in part goes to the next line.
        const int columns = static_cast<int>((edit->viewport()->width() - 8) /
                                             QFontMetricsF(edit->font()).horizontalAdvance(u'x'));
        // The cases below need room for "bbbbb c", seven characters, on one line and for a first
        // word of columns - 3.
        QVERIFY(columns > 10);
        // Long enough to pass over any inner cut a text might be held in.
        edit->SetText(run('x', 500 * columns + 3));
        const QStringList lines = shown_lines(*edit);
        // 500 full lines and one with the three characters left over; the lines are checked one by
        // one so that an odd break in the middle cannot hide in the total.
        QCOMPARE(lines.size(), 501);
        for (int i = 0; i < 500; ++i) QCOMPARE(lines[i].size(), columns);
        QCOMPARE(lines[500].size(), 3);

        // A word that does not fit goes to the next line whole; the space stays behind.
        const std::string words = run('a', columns - 3) + " " + run('b', 5) + " c";
        // The first word and its space leave two places on the line, too few for five letters. The
        // word moves down whole and is not split to fill them.
        edit->SetText(words);
        QCOMPARE(shown_lines(*edit),
                 QStringList({QString(columns - 3, u'a') + u' ', QStringLiteral("bbbbb c")}));
        // Spaces at the edge hang past it rather than start a line.
        edit->SetText(run('a', columns) + "   b");
        // The first line holds three characters more than fit, since the spaces stay with it and
        // "b" starts the next.
        QCOMPARE(shown_lines(*edit), QStringList({QString(columns, u'a') + "   ", "b"}));
        // Breaks end lines; an empty line shows as one.
        edit->SetText("a\r\n\r\nb\r\n");
        // The break at the end of the text opens one more line, an empty one, so three breaks give
        // four lines.
        QCOMPARE(shown_lines(*edit), QStringList({"a", "", "b", ""}));
        QCOMPARE(edit->GetText(), "a\r\n\r\nb\r\n");
    }

    void wrapped_lines_fit_the_width_in_the_window_font() {
        std::string text;
        // Every fifth word has no space after it and runs into the next, as in "word0word1 ", so
        // the words differ in length and the lines end at many different widths.
        for (int i = 0; i < 300; ++i) text += "word" + std::to_string(i % 17) + (i % 5 ? " " : "");
        edit->SetText(text);
        const QFontMetricsF metrics(edit->font());
        const qreal width = edit->viewport()->width() - 8;
        const QStringList lines = shown_lines(*edit);
        QVERIFY(lines.size() > 10);
        for (const QString& line : lines) {
            // Spaces may hang past the edge, so they are taken off before the line is measured.
            QString trimmed = line;
            while (trimmed.endsWith(u' ')) trimmed.chop(1);
            // Half a pixel is left for rounding, as the advances in this font need not be whole
            // numbers.
            QVERIFY2(metrics.horizontalAdvance(trimmed) <= width + 0.5, qPrintable(line));
        }
    }

    // After any edit the visual lines are those of the same text wrapped afresh.
    void edits_rewrap_as_a_fresh_wrap_does_data() {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("keys");
        // Words of one to nine letters, so that lines end at differing places and an edit can
        // shift the breaks of many lines after it.
        std::string words;
        for (int i = 0; i < 400; ++i)
            words += run(static_cast<char>('a' + i % 26), 1 + i % 9) + " ";
        const std::string long_line = run('x', 5000);
        std::string hyphened;  // lines break after the hyphens, with no space in sight
        for (int i = 0; i < 400; ++i)
            hyphened += run(static_cast<char>('a' + i % 26), 1 + i % 9) + "-";
        QTest::newRow("type in a word") << words << 500 << "zzzzzzzzzz";
        // The line had no place to break but at the width; the space gives it one in the middle,
        // and what follows has to move.
        QTest::newRow("space in a long line") << long_line << 2500 << " ";
        QTest::newRow("break in a long line") << long_line << 2500 << "\n";
        // The text begins "a bb ccc dddd", so from 10 the first Backspace takes the "d" at 9 and
        // the second the space at 8, which joins two words into "cccddd".
        QTest::newRow("backspace a space") << words << 10 << "\b\b";
        QTest::newRow("type at the start") << words << 0 << "qqqq";
        QTest::newRow("type at the end") << words << static_cast<int>(words.size()) << "end";
        QTest::newRow("hyphen in a word") << hyphened << 500 << "-";
        // A line's first word cut short may then fit at the end of the line before.
        QTest::newRow("delete at a line's start") << words << -3 << "\x7f\x7f\x7f\x7f\x7f\x7f";
        // Joins a short paragraph with a very long one, so every break of the long one moves along
        // by a character.
        QTest::newRow("delete a break") << "a\r\n"s + long_line << 1 << "\x7f";
    }
    // Compares the pane after edits with a second pane given the same bytes at once, first after
    // the keys and again after an undo. The keys in a row must make up one undo step, as a single
    // undo has to restore the row's text.
    void edits_rewrap_as_a_fresh_wrap_does() {
        QFETCH(std::string, text);
        QFETCH(int, at);
        QFETCH(QString, keys);
        edit->SetText(text);
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);  // every line found
        // A negative value is the index of a visual line: -3 means the start of lineStarts()[3].
        // It can be looked up only here, as where a line starts depends on the font and the width.
        if (at < 0) at = static_cast<int>(edit->lineStarts()[static_cast<std::size_t>(-at)]);
        edit->setSelection(at, at);
        for (QChar c : keys) {
            if (c == u'\b') {
                QTest::keyClick(edit, Qt::Key_Backspace);
            } else if (c == u'\x7f') {
                QTest::keyClick(edit, Qt::Key_Delete);
            } else if (c == u'\n') {
                QTest::keyClick(edit, Qt::Key_Return);
            } else {
                QTest::keyClick(edit, c.toLatin1());
            }
        }
        LongTextEdit fresh;
        // The same size gives the same wrapping width, without which the two lists of starts could
        // not be compared.
        fresh.setFixedSize(edit->size());
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        fresh.SetText(edit->GetText());
        QCOMPARE(starts(*edit), starts(fresh));
        // The undo is an edit too and must rewrap the lines it touches, so the original text is
        // compared in the same way.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        fresh.SetText(text);
        QCOMPARE(starts(*edit), starts(fresh));
    }

    // A paste learns where its first line break lies as it maps the text, one piece after
    // another; the view counts the margin above the text for a top line in the first
    // paragraph, so a wrong place scrolls otherwise than the same text set whole. The first
    // paragraph runs over two pieces; some heights leave the margin room for a line, or not.
    void a_paste_scrolls_as_the_same_text_set_whole() {
        // At least 20000 characters without a break, more than one piece of 16384 and less than
        // two, so the first break lies in the second piece.
        std::string words;
        for (int i = 0; words.size() < 20000; ++i)
            words += run(static_cast<char>('a' + i % 26), 1 + i % 9) + " ";
        std::string lines;
        for (int i = 0; i < 100; ++i) lines += "\r\nline";
        // Going up pixel by pixel changes how much of a line is left over at the bottom of the
        // pane, which is what decides when it scrolls.
        for (int height = 100; height <= 127; ++height) {
            LongTextEdit pasted;
            LongTextEdit set;
            for (LongTextEdit* pane : {&pasted, &set}) {
                pane->setFixedSize(265, height);
                pane->show();
                QVERIFY(QTest::qWaitForWindowExposed(pane));
            }
            QApplication::clipboard()->setText(QString::fromStdString(words + lines));
            // The paste leaves its caret at the end while a set text has it at the start;
            // Ctrl+Home below brings both to the same place before the walk.
            QTest::keyClick(&pasted, Qt::Key_V, Qt::ControlModifier);
            set.SetText(words + lines);
            QCOMPARE(pasted.GetText(), set.GetText());
            for (LongTextEdit* pane : {&pasted, &set})
                QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
            // Through the first paragraph and into the lines after it.
            for (int line = 0; line < 650; ++line) {
                for (LongTextEdit* pane : {&pasted, &set}) QTest::keyClick(pane, Qt::Key_Down);
                QCOMPARE(pasted.position(), set.position());
                // The position alone would agree even if one pane had scrolled further; the
                // caret's place in the pane shows it.
                QCOMPARE(pasted.cursorRect(), set.cursorRect());
            }
        }
    }

    // A text cut short at its end scrolls back as far as its last page. A jump far down
    // numbers the lines from where it landed, so a long text takes another way there than a
    // short one, whose lines were found from its start.
    void a_text_cut_short_at_its_end_scrolls_back_to_its_last_page() {
        // Makes a text of the given number of lines, goes to its end, selects back over three
        // lines and deletes them. It returns the caret and its place in the pane, so that a short
        // and a long text can be compared.
        const auto cut_short = [&](int lines) {
            std::string text = "line";
            for (int i = 1; i < lines; ++i) text += "\r\nline";
            edit->SetText(text);
            QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
            for (int i = 0; i < 3; ++i) QTest::keyClick(edit, Qt::Key_Up, Qt::ShiftModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
            return std::pair(edit->position(), edit->cursorRect());
        };
        const auto [short_caret, short_rect] = cut_short(40);
        // A line takes five positions with its break, so the fourth from the end of 40 starts at
        // 36 * 5 = 180, and its end is at 184. For 20000 lines it is 19996 * 5 + 4 = 99984.
        QCOMPARE(short_caret, 184);  // the end of the fourth line from the end
        const auto [long_caret, long_rect] = cut_short(20000);
        QCOMPARE(long_caret, 99984);
        // The short text serves as the measure: wherever its caret shows after the cut, the long
        // one's must show as well.
        QCOMPARE(long_rect, short_rect);
    }

    void mouse_selects_characters_words_and_lines() {
        edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        edit->SetText("one two three\r\nfour");
        QWidget* view = edit->viewport();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, point_of(*edit, 5));
        QCOMPARE(edit->position(), 5);
        QCOMPARE(edit->anchor(), 5);

        // A drag from before the "n" at 1 to before the "r" at 10 takes the nine characters
        // between, "ne two th".
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, point_of(*edit, 1));
        QTest::mouseMove(view, point_of(*edit, 10));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, point_of(*edit, 10));
        QCOMPARE(edit->selectedText(), QStringLiteral("ne two th"));

        // Shift keeps the anchor the drag left at 1 and moves just the caret, to 12.
        QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, point_of(*edit, 12));
        QCOMPARE(edit->selectedText(), QStringLiteral("ne two thre"));

        // Kept in a variable because the third click has to fall on the same point as the double
        // click to count as one of the same series.
        const QPoint in_two = point_of(*edit, 5);
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, in_two);
        QCOMPARE(edit->selectedText(), QStringLiteral("two"));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, in_two);  // the third click
        QCOMPARE(edit->selectedText(), QStringLiteral("one two three\n"));
    }

    // Keys pressed while a double click's button is still down may shorten the text under the
    // words being selected: the drag goes on within the text as it now is.
    void a_word_drag_outlives_a_shorter_text() {
        edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        edit->SetText("one two three four");
        QWidget* view = edit->viewport();
        const QPointF in_four = point_of(*edit, 15);
        // Sends single mouse events by hand, as QTest's double click would let the button go at
        // its end, and this test needs it held down.
        const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, buttons, {});
            QApplication::sendEvent(view, &event);
        };
        send(QEvent::MouseButtonPress, in_four, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, in_four, Qt::NoButton);
        send(QEvent::MouseButtonPress, in_four, Qt::LeftButton);
        // No release follows, so the pane is still selecting by words, from "four" at 14 to 18.
        send(QEvent::MouseButtonDblClick, in_four, Qt::LeftButton);
        QCOMPARE(edit->selectedText(), QStringLiteral("four"));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // Replaces the whole selected text with two characters, so the word the drag began from
        // now lies past the end.
        QTest::keyClicks(edit, "ab");
        send(QEvent::MouseMove, point_of(*edit, 1), Qt::LeftButton);
        QVERIFY(edit->anchor() <= edit->length());
        QVERIFY(edit->position() <= edit->length());
        // Typing uses the selection the drag left: bounds past the end would show here as a length
        // that does not agree with the text.
        QTest::keyClicks(edit, "c");
        QCOMPARE(edit->toPlainText().size(), edit->length());
        QVERIFY(edit->toPlainText().endsWith(u'c'));
    }

    void a_click_in_the_selection_without_a_drag_places_the_caret() {
        edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        edit->SetText("one two three");
        // The click below falls on selected text, where a press might be the start of a drag. As
        // the mouse does not move, the release must leave a bare caret at 4.
        edit->setSelection(0, 13);
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, point_of(*edit, 4));
        QCOMPARE(edit->anchor(), 4);
        QCOMPARE(edit->position(), 4);
    }

    void a_drop_enters_at_the_drop_point() {
        edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        edit->SetText("one two");
        QMimeData mime;
        mime.setText(QStringLiteral("new\u0101 "));
        const QPoint at = point_of(*edit, 4);
        // The events go straight to the viewport, in its coordinates. A drop follows only on a
        // drag that was accepted on entering, so that is checked first.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        // The text enters before position 4 and not at the caret, with U+0101 mapped to "?" as in
        // a paste; one undo takes it all out.
        QCOMPARE(edit->GetText(), "one new? two");
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->GetText(), "one two");
    }

    void the_context_menu_offers_the_edits() {
        edit->SetText("one two");
        edit->setSelection(0, 3);
        // The caller owns the menu, hence the delete at the end.
        QMenu* menu = edit->createStandardContextMenu();
        QStringList shown;
        QAction* copy = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            // The shortcut follows the name after a tab and is cut off; " (off)" marks a disabled
            // entry, so one list checks the names, their order and their state.
            shown << action->text().section(u'\t', 0, 0) + (action->isEnabled() ? "" : " (off)");
            if (action->objectName() == "edit-copy") copy = action;
        }
        // Undo and Redo are off because a set text is no step, and Paste because init() emptied
        // the clipboard.
        QCOMPARE(shown, QStringList({"&Undo (off)", "&Redo (off)", "Cu&t", "&Copy", "&Paste (off)",
                                     "Delete", "Select All"}));
        QVERIFY(copy);
        copy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one"));
        delete menu;
    }

    void input_methods_and_dead_keys_enter_text() {
        edit->SetText("ab");
        edit->setSelection(1, 1);
        QInputMethodEvent compose(QStringLiteral("e"), {});
        QApplication::sendEvent(edit, &compose);
        QCOMPARE(edit->GetText(), "ab");  // a text being composed is not yet in the pane
        QInputMethodEvent done;
        done.setCommitString(QStringLiteral("\u00e9"));
        QApplication::sendEvent(edit, &done);
        QCOMPARE(edit->GetText(),
                 "a\xe9"
                 "b");
        QInputMethodEvent foreign;
        foreign.setCommitString(QStringLiteral("\u4e2d"));
        QApplication::sendEvent(edit, &foreign);
        QCOMPARE(edit->GetText(), "a\xe9?b");
        QCOMPARE(edit->inputMethodQuery(Qt::ImSurroundingText).toString(),
                 QStringLiteral("a\u00e9?b"));
        QCOMPARE(edit->inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);

        // In a long line, the text about the caret, the caret inside it.
        std::string line;
        for (int n = 0; n < 500; ++n) line += "0123456789";
        edit->SetText("ab\r\n" + line + "\r\ncd");
        edit->setSelection(3 + 2995, 3 + 2995);
        const QString about = edit->inputMethodQuery(Qt::ImSurroundingText).toString();
        const int caret = edit->inputMethodQuery(Qt::ImCursorPosition).toInt();
        QVERIFY(about.size() < 4000);
        QVERIFY(caret >= 10 && caret + 10 <= about.size());
        QCOMPARE(about.mid(caret - 10, 20), QStringLiteral("56789012345678901234"));
        QCOMPARE(edit->inputMethodQuery(Qt::ImAnchorPosition).toInt(), caret);
        edit->setSelection(3 + 5, 3 + 5);
        QCOMPARE(edit->inputMethodQuery(Qt::ImCursorPosition).toInt(), 5);
        const QString at_start = edit->inputMethodQuery(Qt::ImSurroundingText).toString();
        QVERIFY(at_start.startsWith("0123456789") && at_start.size() < 4000);
    }

    // A text being composed shows at the caret, formatted as the input method asks, and is not
    // yet in the pane.
    // A blink repaints the caret, a pixel either side, and not the rest of the pane.
    // Each edit key tells of the caret as the platform's widget does: where the edit moves it,
    // or where a removal starts at it and takes what follows, not at all.
    void an_edit_tells_of_the_caret_as_the_plain_field_does() {
        struct Key {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            // Typed at the caret first, the caret then sent to the text's start: an undo puts
            // the caret back from there.
            bool typed_first = false;
        };
        const Key keys[] = {{Qt::Key_X, Qt::NoModifier},
                            {Qt::Key_Backspace, Qt::NoModifier},
                            {Qt::Key_Delete, Qt::NoModifier},
                            {Qt::Key_Delete, Qt::ControlModifier},
                            {Qt::Key_Backspace, Qt::ControlModifier},
                            {Qt::Key_K, Qt::ControlModifier},
                            {Qt::Key_Return, Qt::NoModifier},
                            {Qt::Key_Z, Qt::ControlModifier},
                            {Qt::Key_Z, Qt::ControlModifier, true}};
        auto* plain = new QPlainTextEdit(window);
        plain->show();
        for (const Key& k : keys) {
            edit->SetText("alpha beta gamma");
            edit->setSelection(6, 6);
            plain->setPlainText(QStringLiteral("alpha beta gamma"));
            QTextCursor cursor = plain->textCursor();
            cursor.setPosition(6);
            plain->setTextCursor(cursor);
            for (QWidget* field : {static_cast<QWidget*>(edit), static_cast<QWidget*>(plain)}) {
                if (!k.typed_first) break;
                QTest::keyClick(field, Qt::Key_X);
                QTest::keyClick(field, Qt::Key_Home, Qt::ControlModifier);
            }
            QSignalSpy ours(edit, &LongTextEdit::cursorPositionChanged);
            QSignalSpy theirs(plain, &QPlainTextEdit::cursorPositionChanged);
            QTest::keyClick(edit, k.key, k.modifiers);
            QTest::keyClick(plain, k.key, k.modifiers);
            const QString key = QKeySequence(QKeyCombination(k.modifiers, k.key)).toString();
            QVERIFY2(ours.count() == theirs.count(),
                     qPrintable(key + QStringLiteral(": told %1 times, the plain field %2")
                                          .arg(ours.count())
                                          .arg(theirs.count())));
            QVERIFY2(edit->position() == plain->textCursor().position(), qPrintable(key));
        }
        delete plain;
    }

    void a_blink_repaints_the_caret_alone() {
        edit->SetText("alpha beta\ngamma delta\nepsilon");
        edit->setSelection(14, 14);
        // Lets the paints still due from the new text and caret pass, as the recorder would take
        // them for a blink.
        QTest::qWait(50);
        const QRect caret = edit->cursorRect();
        const QImage before = edit->viewport()->grab().toImage();
        // Made after the first picture, since a grab paints the viewport too and would be recorded
        // as a paint of the whole.
        PaintRecorder recorder(edit->viewport());
        QTRY_VERIFY_WITH_TIMEOUT(!recorder.painted.isEmpty(), 3000);
        for (const QRect& painted : recorder.painted) {
            QVERIFY2(painted.width() <= 4 && painted.contains(caret.center()),
                     qPrintable(QStringLiteral("painted %1,%2 %3x%4")
                                    .arg(painted.x())
                                    .arg(painted.y())
                                    .arg(painted.width())
                                    .arg(painted.height())));
        }
        // And the caret did blink: only its pixels changed.
        const QImage after = edit->viewport()->grab().toImage();
        // Without this a blink that painted nothing new would pass; the loop below then holds the
        // changed pixels to the caret's column, give or take one, and to its height.
        QVERIFY(after != before);
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y))
                    QVERIFY2(
                        std::abs(x - caret.x()) <= 1 && caret.top() <= y && y <= caret.bottom(),
                        qPrintable(QStringLiteral("changed at %1,%2").arg(x).arg(y)));
    }

    void a_preedit_shows_at_the_caret_as_formatted() {
        next->setFocus();  // no caret to blink in the pictures
        edit->SetText("abxyzcd");
        // The measure for the test: a text being composed must look just as if it were already in
        // the pane.
        const QImage composed_in = edit->grab().toImage();
        edit->SetText("abcd");
        edit->setSelection(2, 2);
        const QImage before = edit->grab().toImage();
        QInputMethodEvent plain(QStringLiteral("xyz"), {});
        QApplication::sendEvent(edit, &plain);
        QCOMPARE(edit->grab().toImage(), composed_in);
        QTextCharFormat underlined;
        underlined.setFontUnderline(true);
        QInputMethodEvent formatted(QStringLiteral("xyz"),
                                    {{QInputMethodEvent::TextFormat, 0, 3, underlined}});
        QApplication::sendEvent(edit, &formatted);
        const QImage underlined_in = edit->grab().toImage();
        QVERIFY(underlined_in != composed_in);
        QCOMPARE(edit->GetText(), "abcd");
        // An event with neither a text being composed nor one to commit ends the composing; the
        // pane must then look as it did before.
        QInputMethodEvent ended;
        QApplication::sendEvent(edit, &ended);
        QCOMPARE(edit->grab().toImage(), before);
    }

    // A screen reader reads the text as it shows, with "\n" for a break and nothing else.
    void the_accessible_text_is_the_text() {
        // As shown, "word" is at 9001 to 9005 with the break at 9005, "next line" at 9006 to 9015
        // with its break at 9015, and the run of "b" starts at 9016. The offsets below follow from
        // these.
        const std::string text = run('a', 9000) + " word\r\nnext line\r\n" + run('b', 5000);
        edit->SetText(text);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(edit);
        QVERIFY(face);
        QCOMPARE(int(face->role()), int(QAccessible::EditableText));
        QVERIFY(face->state().multiLine);
        QVERIFY(face->state().editable);
        QAccessibleTextInterface* reader = face->textInterface();
        QVERIFY(reader);
        const QString shown = QString(9000, u'a') + " word\nnext line\n" + QString(5000, u'b');
        QCOMPARE(reader->characterCount(), shown.size());
        QCOMPARE(reader->text(0, reader->characterCount()), shown);
        QCOMPARE(face->text(QAccessible::Value), shown);

        edit->setSelection(9001, 9005);
        QCOMPARE(reader->cursorPosition(), 9005);
        int start = -1;
        int end = -1;
        reader->selection(0, &start, &end);
        QCOMPARE(start, 9001);
        QCOMPARE(end, 9005);

        // A line is a line on screen, up to where End goes; a paragraph is a line of text.
        QCOMPARE(reader->textAtOffset(9012, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("next line"));
        QCOMPARE(start, 9006);
        QCOMPARE(end, 9015);
        // The offset of the break itself still belongs to the line it ends, and the text given
        // leaves the break out.
        QCOMPARE(reader->textAtOffset(9015, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("next line"));
        const QString first_b_line =
            reader->textAtOffset(9020, QAccessible::LineBoundary, &start, &end);
        QCOMPARE(first_b_line, QString(end - 9016, u'b'));
        QCOMPARE(start, 9016);
        // How many letters fit depends on the font, so the end is held to a range: at least one
        // character and fewer than 100, which shows that the 5000 were wrapped.
        QVERIFY(end > 9016 && end < 9016 + 100);
        // The first paragraph is wrapped over many lines, yet it is given whole, from 0 up to its
        // break: 9000 letters and " word" make 9005.
        QCOMPARE(reader->textAtOffset(9001, QAccessible::ParagraphBoundary, &start, &end).size(),
                 9005);
        QCOMPARE(start, 0);
        QCOMPARE(reader->textAtOffset(9003, QAccessible::WordBoundary, &start, &end),
                 QStringLiteral("word"));

        reader->setCursorPosition(9016);
        QCOMPARE(edit->position(), 9016);
        QAccessibleEditableTextInterface* writer = face->editableTextInterface();
        QVERIFY(writer);
        // A "\n" from assistive technology is a break and has to reach the bytes as CR LF.
        writer->insertText(0, QStringLiteral("x\ny"));
        QCOMPARE(edit->GetText(), "x\r\ny" + text);
    }

    // An edit from assistive technology beyond the limit is refused with the text whole, and
    // its message waits for the event loop: a box's own loop would hold the screen reader in
    // its call. The rows are refused at the first guess from the halved length and at the
    // exact count.
    void an_accessible_edit_too_long_is_told_after_the_call() {
        const QString head = QStringLiteral("keep\nthis");
        // The head is nine characters as shown and the run one short of the rest, which leaves
        // room for exactly one more.
        edit->SetText("keep\r\nthis" + run('z', LongTextEdit::max_length - 1 - 9));
        edit->setSelection(3, 3);
        QAccessibleEditableTextInterface* writer =
            QAccessible::queryAccessibleInterface(edit)->editableTextInterface();
        QVERIFY(writer);
        const QString refusal = QStringLiteral(
            "The text is too long to paste: a field holds at most 67108864 characters.");
        // With one place free, four characters halved are two and fail the guess. Three halved are
        // one, which passes, so the exact count has to refuse them. The replacement frees one
        // place more, and three characters still do not fit in two.
        const std::vector<std::pair<const char*, std::function<void()>>> edits = {
            {"insert, halved too long", [&] { writer->insertText(5, QString(4, u'x')); }},
            {"insert, too long counted", [&] { writer->insertText(5, QStringLiteral("xyz")); }},
            {"replace", [&] { writer->replaceText(0, 1, QStringLiteral("xyz")); }},
        };
        for (const auto& [name, entry] : edits) {
            // An empty string means that no box ran its loop during the call. The message comes
            // with the events handled further down, and the second round of them shows that it
            // comes once.
            QCOMPARE(box_during(entry), QString());
            QCOMPARE(edit->length(), LongTextEdit::max_length - 1);
            QCOMPARE(edit->text(0, head.size() + 1), head + u'z');
            QCOMPARE(edit->position(), 3);
            QVERIFY2(!edit->isUndoAvailable(), name);
            QCOMPARE(box_during([] { QCoreApplication::processEvents(); }), refusal);
            QCOMPARE(box_during([] { QCoreApplication::processEvents(); }), QString());
        }
        edit->SetText("");
    }

    // What escapes an accessible call is caught there, and an edit it cut short changes nothing.
    void an_accessible_edit_that_fails_leaves_the_text() {
        edit->SetText("ab");
        QAccessibleEditableTextInterface* writer =
            QAccessible::queryAccessibleInterface(edit)->editableTextInterface();
        {
            // The failing holds within these braces alone, so the checks below can allocate as
            // usual.
            const FailingAllocations failing(1, FailingAllocations::Mode::only_that_one);
            QVERIFY_THROWS_NO_EXCEPTION(writer->insertText(1, QStringLiteral("xyz")));
            // Shows that an allocation really did fail during the call; without it the test could
            // pass with nothing having gone wrong.
            QVERIFY(FailingAllocations::failed());
        }
        QCOMPARE(edit->GetText(), "ab");
        QVERIFY(!edit->isUndoAvailable());
        // The same call with memory at hand goes through, so the failure left the pane fit for
        // use.
        writer->insertText(1, QStringLiteral("xyz"));
        QCOMPARE(edit->GetText(), "axyzb");
    }

    // Told as the platform's text widget tells it; see the text field table.
    void the_accessible_text_changes_are_told() {
        // Set before the handler is installed and so not recorded; the first event expected is its
        // removal.
        edit->SetText("x");
        QStringList events;
        told = &events;
        QAccessible::installUpdateHandler(record_accessible_event);
        // As if a screen reader listened: the headless platform has no bridge to one.
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        QVERIFY(QAccessible::isActive());
        edit->SetText("ab\r\ncd");
        edit->setSelection(3, 3);
        QTest::keyClick(edit, Qt::Key_X);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClick(edit, Qt::Key_Left, Qt::ShiftModifier);
        QApplication::clipboard()->setText(QStringLiteral("p\nq"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        // Undone before the test returns, as cleanup() and later tests would otherwise still
        // report to a list that is gone.
        QAccessible::installUpdateHandler(nullptr);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        told = nullptr;
        // A text set whole: the old one out with its end counted, the new one in, the caret
        // anew; a paste over a selection drops it.
        QCOMPARE(events, QStringList({"remove 0   ", "insert 0 ab\ncd", "caret 0", "caret 3",
                                      "selection 3 3", "insert 3 x", "caret 4", "remove 3 x",
                                      "caret 3", "remove 3 c", "caret 2", "selection 3 2",
                                      "update 2 1 p\nq", "caret 5", "selection 5 5"}));
    }
};

// Supplies main() with the application object that the widgets need. The moc output is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(LongTextEditTest)
#include "long_text_edit_test.moc"
