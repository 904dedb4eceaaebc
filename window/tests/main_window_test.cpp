// SPDX-License-Identifier: MIT
// Drives the real main window, headless, with real key and mouse events.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QRawFont>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cipher/shift_cipher.h"
#include "platform/application.h"
#include "platform/code_page.h"
#include "window/Velantrix_unit.h"
#include "window/tests/support/key_outcomes.h"
#include "window/tests/support/window_test.h"

using namespace std::string_literals;

namespace {

// What Help and About show, letter for letter; "encript" and "if correct" are the program's own.
const std::string help_shown =
    "To encript, put some text in the first field,\n"
    "enter the key number (integer value between\n"
    "2 and 1024) and press the ENCRYPT button. Then\n"
    "check if the result if correct by performing\n"
    "a decode.\n"
    "\n"
    "To decode, put some text in the second field,\n"
    "then enter the key number and press the DECODE\n"
    "button.";
// The web address is a build setting; the rest is fixed.
const std::string about_shown = "Velantrix\nby Ulkamo\n " VELANTRIX_AUTHOR_WEB_ADDRESS " \n";

// The text a control shows the user: a caption, a label, a group box's title; none for the rest.
QString caption_of(QWidget* control) {
    // The text comes back raw, with the "&" of a button's Alt letter still in it. A pane or the
    // key field falls through to a null QString, which compares equal to the "" in the geometry
    // table.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
    return {};
}

// Gives 256 + 256 + 1 + 256 = 769 bytes. Byte 65, for example, stands at index 65, at 511 - 65 =
// 446 and at 513 + 65 = 578, so at an odd and at even places. CR and LF both occur, but never side
// by side as a pair; a test that needs the pair adds it.
std::string all_bytes_at_both_parities() {
    std::string text;
    for (int i = 0; i < 256; ++i) text += static_cast<char>(i);
    for (int i = 0; i < 256; ++i) text += static_cast<char>(255 - i);
    text += '\x01';  // shifts the second run by one, so each byte lands on the other parity too
    for (int i = 0; i < 256; ++i) text += static_cast<char>(i);
    return text;
}

// Sends a real press and release to the middle of the button, so the focus moves as it does for a
// user, which calling the handler would not show.
void click(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types characters that have no key of their own, as an input method or a layout would.
void type_text(QWidget* widget, const QString& text) {
    // One event goes out for each UTF-16 unit, so a character beyond U+FFFF would arrive as two
    // halves; the callers pass none.
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), {});
}

}  // namespace

// All tests share the one window f, so each relies on init() for its starting state. What the
// window looked like before the first init() is kept in the public members at the end, which
// main() fills before it runs the tests.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and every data row. Some tests also call it
    // themselves to start afresh halfway; a check that fails in here then returns from init()
    // only, not from the caller.
    void init() {
        f->input->SetText("");
        f->output->SetText("");
        f->key1->SetText("7");
        f->activateWindow();
        // QApplication::focusWidget() names a control only while its window is active, so the
        // tests of focus and keys depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(f));
        f->btn_cifra->setFocus(Qt::TabFocusReason);
    }

    // init() has already run and has set the very fields in question, so reading them from f would
    // prove nothing. Only the title, which no test changes, is read live.
    void starts_empty_with_default_key_and_focus_on_encrypt() {
        // Checked on a window fresh from its description, before any test touched it.
        QCOMPARE(initial_.input, std::string());
        QCOMPARE(initial_.output, std::string());
        QCOMPARE(initial_.key, "7");
        QCOMPARE(initial_focus_, "btn_cifra");
        QCOMPARE(f->windowTitle(), QStringLiteral("Velantrix"));
    }

    // Keys on both sides of each limit, and texts that do not convert at all. The outcome says how
    // far a key gets: through conversion and range check, through conversion only, or not even
    // that.
    void key_outcomes_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("outcome");  // accepted, invalid, not_integer
        QTest::newRow("lower bound") << "2"
                                     << "accepted";
        QTest::newRow("upper bound") << "1024"
                                     << "accepted";
        QTest::newRow("default") << "7"
                                 << "accepted";
        QTest::newRow("below range") << "1"
                                     << "invalid";
        QTest::newRow("above range") << "1025"
                                     << "invalid";
        QTest::newRow("zero") << "0"
                              << "invalid";
        // A minus sign converts, so this key fails the range check and not the conversion.
        QTest::newRow("negative") << "-300"
                                  << "invalid";
        QTest::newRow("empty") << ""
                               << "not_integer";
        QTest::newRow("no digit") << "abc"
                                  << "not_integer";
        // Above 2147483647, the largest 32-bit integer, so the conversion itself fails, whereas
        // 1025 converts and is then out of range.
        QTest::newRow("too large for 32 bits") << "99999999999"
                                               << "not_integer";
    }

    // Runs both commands with one key, each from the same prepared panes. Encrypt and Decode part
    // ways on a key that does not convert: do_encrypt puts the default key back before it throws,
    // while do_decode leaves the field as it is.
    void key_outcomes() {
        QFETCH(QString, key);
        QFETCH(QString, outcome);
        const std::string plain = "Plain\r\ntext \x01\xff";
        // The s suffix keeps the zero byte and what follows it; a plain literal would end the
        // string after the line break.
        const std::string cipher = "Cipher\r\n\x00text"s;
        const std::string key_text = key.toStdString();
        const KeyOutcome expected = key_outcome(outcome);
        // std::stoi throws on "" and "abc" and on a number too large for int, so it is called only
        // where the key is known to convert. The other outcomes have no use for the value.
        const int value = expected == KeyOutcome::accepted ? std::stoi(key_text) : 0;
        const auto prepare = [&] {
            init();
            f->input->SetText(plain);
            f->output->SetText(cipher);
            f->key1->SetText(key_text);
        };

        prepare();
        check_encrypt(expected, value);
        // A failed check inside a helper returns from that helper only, so the test has to ask and
        // stop by itself.
        if (QTest::currentTestFailed()) return;
        if (expected == KeyOutcome::not_integer) {
            // The next Encrypt runs with the default key.
            QVERIFY(boxes_during([] { click(f->btn_cifra); }).empty());
            QCOMPARE(f->output->GetText(), encrypt_text(plain, 7));
        }

        // Encrypt may have written the output pane and the key field, and Decode reads both, so
        // everything is set again.
        prepare();
        check_decode(expected, value);
        if (QTest::currentTestFailed()) return;
        // And again the same: a failed Decode changed nothing.
        check_decode(expected, value);
    }

    // The target pane is filled first, because an empty result in an empty pane would look the
    // same as a command that never ran. The first half leaves the output pane empty, which is the
    // source the second half needs.
    void empty_source_with_accepted_key_empties_the_other_pane() {
        f->output->SetText("something");
        QVERIFY(boxes_during([] { click(f->btn_cifra); }).empty());
        QCOMPARE(f->output->GetText(), std::string());

        f->input->SetText("something");
        QVERIFY(boxes_during([] { click(f->btn_decifra); }).empty());
        QCOMPARE(f->input->GetText(), std::string());
    }

    void help_and_about_show_their_exact_texts_and_change_nothing() {
        f->input->SetText("in");
        f->output->SetText("out");
        // A key that neither command accepts shows that Help and About do not look at it.
        f->key1->SetText("not a key");
        const Snapshot before = snapshot();
        auto boxes = boxes_during([] {
            click(f->btn_help);
            click(f->btn_about);
        });
        // Each box is closed before the click that opened it is over, so the boxes stand in the
        // order of the clicks.
        QCOMPARE(boxes.size(), 2u);
        QCOMPARE(boxes[0].text.toStdString(), help_shown);
        QCOMPARE(boxes[1].text.toStdString(), about_shown);
        QVERIFY(snapshot() == before);
    }

    void window_geometry_is_fixed() {
        QCOMPARE(f->size(), QSize(373, 333));
        // What the window asks of the window system, which enforces it; and no resize takes.
        QCOMPARE(f->windowHandle()->minimumSize(), QSize(373, 333));
        QCOMPARE(f->windowHandle()->maximumSize(), QSize(373, 333));
        f->resize(500, 400);
        QCOMPARE(f->size(), QSize(373, 333));
        // The panel leaves the same margin on every side: 6 + 361 + 6 = 373 across and 6 + 321 + 6
        // = 333 down.
        QCOMPARE(f->Panel1->geometry(), QRect(6, 6, 361, 321));
        QCOMPARE(f->palette().color(QPalette::Window), QColor(166, 202, 240));
        // A child takes its parent's palette unless it has its own, so the window's colour would
        // show here if the panel did not set one.
        QVERIFY(f->Panel1->palette().color(QPalette::Window) != QColor(166, 202, 240));
        QVERIFY(!(f->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(f->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(f->windowFlags() & Qt::WindowCloseButtonHint);

        struct Expected {
            QWidget* control;
            QRect rect;
            QString caption;
        };
        // Places are relative to each control's parent, not to the window, as pos() gives them.
        // Captions are the raw texts, with the "&" before the Alt letter.
        const std::vector<Expected> controls = {
            {f->grp, {8, 8, 345, 305}, " Velantrix by Ulkamo"},
            {f->btn_cifra, {280, 72, 57, 25}, "&Encrypt"},
            {f->btn_decifra, {280, 104, 57, 25}, "&Decode"},
            {f->input, {8, 40, 265, 121}, ""},
            {f->key1, {280, 40, 57, 21}, ""},
            {f->output, {8, 184, 265, 113}, ""},
            {f->btn_help, {280, 256, 57, 17}, "&Help"},
            {f->btn_about, {280, 280, 57, 17}, "&About..."},
            // Labels size themselves to their text; their place is fixed.
            {f->lbl_in, {8, 24, 0, 13}, "Original text or text to encrypt"},
            {f->lbl_out, {8, 168, 0, 13}, "Encrypted text or text to decode"},
            {f->lbl_key, {280, 24, 0, 13}, "Key (2-1024)"},
        };
        for (const auto& [control, rect, caption] : controls) {
            QCOMPARE(caption_of(control), caption);
            QCOMPARE(control->pos(), rect.topLeft());
            const bool label = qobject_cast<QLabel*>(control) != nullptr;
            // A label's width depends on the font the system has, so it is compared with the
            // label's own size hint, and the 0 in the table is not used. The height is compared
            // for labels as well.
            QCOMPARE(control->width(), label ? control->sizeHint().width() : rect.width());
            QCOMPARE(control->height(), rect.height());
        }

        // pixelSize() is -1 for a font set in points, so this also shows that the size was asked
        // for in pixels and does not vary with the screen's resolution.
        QCOMPARE(f->output->font().pixelSize(), 11);
        QCOMPARE(f->input->font().pixelSize(), 11);
        // fontInfo() describes the font the system really found, where font() would only repeat
        // what was asked for.
        QVERIFY(f->output->fontInfo().fixedPitch());
        QVERIFY(!f->input->fontInfo().fixedPitch());
    }

    void opens_centred_on_the_screen() {
        // Checked on the window as it first opened. The offscreen platform has no window manager
        // to centre it, so this is where the window itself asked to be. Whether the frame counts
        // or not, the centre lands within a pixel, plus half of any difference between the
        // frame's opposite sides.
        const QRect screen = f->screen()->availableGeometry();
        // The sums below use 373 and 333 as plain numbers, so they hold only if the window opened
        // at that size.
        QCOMPARE(initial_inner_.size(), QSize(373, 333));
        // The thickness of the frame on each side, all zero where there is no frame. QRect's
        // right() and bottom() lie one short of the true edge, which cancels out in the
        // differences.
        const QMargins frame(initial_inner_.left() - initial_frame_.left(),
                             initial_inner_.top() - initial_frame_.top(),
                             initial_frame_.right() - initial_inner_.right(),
                             initial_frame_.bottom() - initial_inner_.bottom());
        // Halves are kept because the sizes are odd. On a screen 800 wide the ideal left edge is
        // 400 - 186.5 = 213.5; a window at 213 gives -0.5, well within the pixel allowed.
        const double off_x = initial_inner_.x() + 373 / 2.0 - (screen.x() + screen.width() / 2.0);
        const double off_y = initial_inner_.y() + 333 / 2.0 - (screen.y() + screen.height() / 2.0);
        QVERIFY2(std::abs(off_x) <= 1 + std::abs(frame.left() - frame.right()) / 2.0,
                 qPrintable(QString::number(off_x)));
        // If the frame is centred and not the inside, the inside is off by half the difference of
        // the two edges. A title bar of 30 and a bottom edge of 4 allow 1 + 26 / 2 = 14 pixels.
        QVERIFY2(std::abs(off_y) <= 1 + std::abs(frame.top() - frame.bottom()) / 2.0,
                 qPrintable(QString::number(off_y)));
        // Earlier tests, one of which calls resize(500, 400), must not have moved the window.
        QCOMPARE(f->geometry(), initial_inner_);
    }

    void focus_order_both_ways_wraps_around() {
        const std::vector<QWidget*> order = {f->btn_cifra, f->btn_decifra, f->input,    f->key1,
                                             f->output,    f->btn_help,    f->btn_about};
        const std::size_t n = order.size();
        // Tab goes one step on and Shift+Tab the same step back, from every control. At the last
        // one, i = 6, (6 + 1) % 7 = 0, so this step goes round the end in both directions.
        for (std::size_t i = 0; i < n; ++i) {
            order[i]->setFocus(Qt::TabFocusReason);
            QTest::keyClick(order[i], Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[(i + 1) % n]);
            // Qt reports Shift+Tab as a key of its own, Key_Backtab, with Shift still held.
            QTest::keyClick(order[(i + 1) % n], Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
        // Entering the key field from the keyboard selects its text, so typing replaces it.
        f->key1->SetText("123");
        f->input->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f->input, Qt::Key_Tab);
        QCOMPARE(f->key1->selectedText(), QStringLiteral("123"));
        // Had the text not been selected, the 9 would have joined the 123.
        QTest::keyClicks(f->key1, "9");
        QCOMPARE(f->key1->GetText(), "9");

        QCOMPARE(f->input->GetText(), std::string());  // Tab typed nothing into a pane
        QCOMPARE(f->output->GetText(), std::string());
    }

    void enter_runs_the_default_or_focused_button() {
        f->input->SetText("abc");
        f->key1->setFocus(Qt::TabFocusReason);
        // The key field leaves Enter to the window's default button, which is Encrypt.
        QVERIFY(boxes_during([] { QTest::keyClick(f->key1, Qt::Key_Return); }).empty());
        const std::string cipher = encrypt_text("abc", 7);
        QCOMPARE(f->output->GetText(), cipher);

        // With the input pane empty, "abc" can come back only from Decode. Had Enter still gone to
        // the default button, Encrypt would have run on nothing and left this pane empty.
        f->input->SetText("");
        f->btn_decifra->setFocus(Qt::TabFocusReason);
        QVERIFY(boxes_during([] { QTest::keyClick(f->btn_decifra, Qt::Key_Return); }).empty());
        QCOMPARE(f->input->GetText(), "abc");

        f->output->SetText("");
        f->btn_cifra->setFocus(Qt::TabFocusReason);
        // Key_Enter is the key on the number pad and Key_Return the main one; Qt tells them apart,
        // and both must work.
        QVERIFY(boxes_during([] { QTest::keyClick(f->btn_cifra, Qt::Key_Enter); }).empty());
        QCOMPARE(f->output->GetText(), cipher);

        f->btn_help->setFocus(Qt::TabFocusReason);
        auto boxes = boxes_during([] { QTest::keyClick(f->btn_help, Qt::Key_Return); });
        QCOMPARE(boxes.size(), 1u);
        QCOMPARE(boxes[0].text.toStdString(), help_shown);

        f->btn_about->setFocus(Qt::TabFocusReason);
        boxes = boxes_during([] { QTest::keyClick(f->btn_about, Qt::Key_Return); });
        QCOMPARE(boxes.size(), 1u);
        QCOMPARE(boxes[0].text.toStdString(), about_shown);
    }

    // init() leaves the focus on Encrypt and the panes empty, as when the program opens. That
    // "old" disappears shows that the command did run, although no box came.
    void enter_at_start_encrypts_the_empty_pane_silently() {
        f->output->SetText("old");
        QVERIFY(boxes_during([] { QTest::keyClick(f->btn_cifra, Qt::Key_Return); }).empty());
        QCOMPARE(f->output->GetText(), std::string());
    }

    void enter_in_a_pane_breaks_the_line_only() {
        for (TMemo* pane : {f->input, f->output}) {
            // Started afresh for each pane, since the first round leaves its text in the input
            // pane, which the second expects to be empty.
            init();
            pane->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(pane, "ab");
            QTest::keyClick(pane, Qt::Key_Return);
            // By default Qt's text edits answer Shift+Return with a line separator character, not
            // a new paragraph. Here it must read back as the same CR LF that Return gives.
            QTest::keyClick(pane, Qt::Key_Return, Qt::ShiftModifier);
            QTest::keyClicks(pane, "c");
            QCOMPARE(pane->GetText(), "ab\r\n\r\nc");
            TMemo* other = pane == f->input ? f->output : f->input;
            // If Enter had also reached the default button, "ab" in the input pane would have put
            // its encryption here.
            QCOMPARE(other->GetText(), std::string());
            QCOMPARE(f->key1->GetText(), "7");
        }
    }

    void alt_letters_press_buttons_from_a_pane_and_type_nothing() {
        const std::string cipher = encrypt_text("hello", 7);
        f->output->SetText(cipher);
        f->input->setFocus(Qt::TabFocusReason);
        QVERIFY(
            boxes_during([] { QTest::keyClick(f->input, Qt::Key_D, Qt::AltModifier); }).empty());
        // Decode writes into the very pane that got the key, so exactly "hello" also shows that no
        // "d" was typed.
        QCOMPARE(f->input->GetText(), "hello");
        QCOMPARE(QApplication::focusWidget(), f->input);

        f->output->SetText("");
        QVERIFY(
            boxes_during([] { QTest::keyClick(f->input, Qt::Key_E, Qt::AltModifier); }).empty());
        QCOMPARE(f->output->GetText(), cipher);
        QCOMPARE(f->input->GetText(), "hello");

        // The views point into strings that live as long as the program, so they stay valid
        // through the loop.
        const std::vector<std::pair<Qt::Key, std::string_view>> boxes_for = {
            {Qt::Key_H, help_shown}, {Qt::Key_A, about_shown}};
        for (const auto& [key, text] : boxes_for) {
            f->output->setFocus(Qt::TabFocusReason);
            // A copy, because before C++20 a lambda may not capture a structured binding.
            const Qt::Key pressed = key;
            const auto boxes =
                boxes_during([pressed] { QTest::keyClick(f->output, pressed, Qt::AltModifier); });
            QCOMPARE(boxes.size(), 1u);
            QCOMPARE(boxes[0].text.toStdString(), std::string(text));
            // The focused pane still holds the cipher text, so neither letter was typed into it.
            QCOMPARE(f->output->GetText(), cipher);
        }
    }

    void letter_alone_on_a_focused_button_presses_its_button() {
        f->input->SetText("xyz");
        f->btn_help->setFocus(Qt::TabFocusReason);
        // The key goes to Help, yet it is Encrypt that must run: the letter picks the button and
        // the focus does not.
        QVERIFY(boxes_during([] { QTest::keyClick(f->btn_help, Qt::Key_E); }).empty());
        QCOMPARE(f->output->GetText(), encrypt_text("xyz", 7));

        const auto boxes = boxes_during([] { QTest::keyClick(f->btn_cifra, Qt::Key_A); });
        QCOMPARE(boxes.size(), 1u);
        QCOMPARE(boxes[0].text.toStdString(), about_shown);

        // In a pane a letter is a letter.
        f->input->setFocus(Qt::TabFocusReason);
        // Moves the cursor to the end, wherever SetText left it, so that the typed letter gives
        // "xyze" and not "exyz".
        QTest::keyClick(f->input, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(boxes_during([] { QTest::keyClick(f->input, Qt::Key_E); }).empty());
        QCOMPARE(f->input->GetText(), "xyze");
    }

    void escape_changes_nothing() {
        f->input->SetText("keep");
        f->output->SetText("these");
        const Snapshot before = snapshot();
        // The element type is written out because these controls are of different classes, and a
        // bare braced list could not settle on one.
        for (QWidget* w :
             std::initializer_list<QWidget*>{f->btn_cifra, f->input, f->key1, f->output}) {
            w->setFocus(Qt::TabFocusReason);
            QVERIFY(boxes_during([w] { QTest::keyClick(w, Qt::Key_Escape); }).empty());
            QCOMPARE(QApplication::focusWidget(), w);
        }
        QVERIFY(snapshot() == before);
        // Escape closes a Qt dialog; the main window has to stay open.
        QVERIFY(f->isVisible());
    }

    void focus_returns_after_a_message_box() {
        f->btn_help->setFocus(Qt::TabFocusReason);
        auto boxes = boxes_during([] { QTest::keyClick(f->btn_help, Qt::Key_Space); });
        QCOMPARE(boxes.size(), 1u);
        // The window becomes active again only as events are processed after the box closes, so
        // the check is repeated until it holds or times out.
        QTRY_COMPARE(QApplication::focusWidget(), f->btn_help);

        // This key converts but lies above 1024, so the box comes from the range check, and the
        // field is not reset.
        f->key1->SetText("5000");
        f->key1->setFocus(Qt::TabFocusReason);
        boxes = boxes_during([] { QTest::keyClick(f->key1, Qt::Key_Return); });
        QCOMPARE(boxes.size(), 1u);
        QCOMPARE(boxes[0].text, QStringLiteral("Invalid Key"));
        QTRY_COMPARE(QApplication::focusWidget(), f->key1);
    }

    void a_clicked_button_keeps_the_focus_for_enter() {
        const std::string cipher = encrypt_text("again", 7);
        f->output->SetText(cipher);
        click(f->btn_decifra);
        QCOMPARE(f->input->GetText(), "again");
        QCOMPARE(QApplication::focusWidget(), f->btn_decifra);
        // Emptied so that the second Decode shows. If Enter went to Encrypt instead, this pane
        // would stay empty.
        f->input->SetText("");
        QVERIFY(boxes_during([] { QTest::keyClick(f->btn_decifra, Qt::Key_Return); }).empty());
        QCOMPARE(f->input->GetText(), "again");
    }

    // The panes are tried alone first, so that a byte lost in a pane is told apart from one lost
    // in a command.
    void every_byte_survives_the_panes_and_both_commands() {
        const std::string bytes = all_bytes_at_both_parities();
        for (TMemo* pane : {f->input, f->output}) {
            pane->SetText(bytes);
            QCOMPARE(pane->GetText(), bytes);
        }
        f->input->SetText(bytes);
        // The two ends of the accepted range, the default key, and the numbers on either side of
        // the step from 255 to 256, where a key no longer fits in one byte.
        for (int key : {2, 7, 255, 256, 1024}) {
            f->key1->SetText(std::to_string(key));
            QVERIFY(boxes_during([] { click(f->btn_cifra); }).empty());
            QCOMPARE(f->output->GetText(), encrypt_text(bytes, key));
            // Cleared so that the old text cannot pass for the result of Decode. Decode then fills
            // it again, which gives the next key its source.
            f->input->SetText("");
            QVERIFY(boxes_during([] { click(f->btn_decifra); }).empty());
            QCOMPARE(f->input->GetText(), bytes);
        }
    }

    void every_byte_shows_as_a_visible_character() {
        const std::string bytes = all_bytes_at_both_parities();
        f->input->SetText(bytes);
        const QString shown = f->input->toPlainText();
        for (QChar c : shown) {
            // These three are blank by nature. Every other byte must show as something, control
            // bytes included: a tab, for one, is shown as U+2409.
            if (c == u'\n' || c == u' ' || c == QChar::Nbsp) continue;
            QVERIFY2(c.isPrint() && !c.isSpace(), qPrintable(QString::number(c.unicode(), 16)));
        }
        // And some installed font draws it: no glyph is the empty box of a missing character.
        QString line = shown;
        // The layout below holds a single line, and a line break has no glyph to look for.
        line.remove(u'\n');
        for (TMemo* pane : {f->input, f->output}) {
            QTextLayout layout(line, pane->font());
            layout.beginLayout();
            // glyphRuns() covers only lines that were created, so without this call there would be
            // nothing to check and the test would pass empty.
            layout.createLine();
            layout.endLayout();
            // There is a run for each font that was needed, fallback fonts included. Glyph 0 is by
            // convention the one a font draws for a character it lacks.
            for (const QGlyphRun& run : layout.glyphRuns())
                QVERIFY2(!run.glyphIndexes().contains(0u), qPrintable(run.rawFont().familyName()));
        }
    }

    void clipboard_carries_the_exact_bytes_between_panes() {
        // Adds what the byte runs lack, CR and LF as a pair, and ends with 0xA0, the no-break
        // space, which Qt's own plain text turns into an ordinary space, and 0xAD, the soft
        // hyphen.
        const std::string bytes = all_bytes_at_both_parities() + "\r\nend\xa0\xad";
        f->output->SetText(bytes);
        f->output->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f->output, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f->output, Qt::Key_C, Qt::ControlModifier);
        f->input->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f->input, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f->input->GetText(), bytes);
    }

    void entered_text_shows_what_a_command_reads() {
        // A paste from elsewhere: a tab, Unix and Windows breaks, and letters outside the code
        // page.
        QApplication::clipboard()->setText(
            QStringLiteral("a\tb\nc\r\nd\u0101\u4e2d\U0001F600\u20ac"));
        f->input->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f->input, Qt::Key_V, Qt::ControlModifier);
        // Both kinds of break become CR LF and the tab stays a tab. The three letters outside the
        // code page become one "?" each, even U+1F600, which takes two UTF-16 units, and the euro
        // sign is byte 0x80.
        QCOMPARE(f->input->GetText(), "a\tb\r\nc\r\nd???\x80");
        QCOMPARE(f->input->toPlainText(), QStringLiteral("a\u2409b\nc\nd???\u20ac"));

        // Typed letters outside the code page, in a pane and in the key field.
        f->input->SetText("");
        type_text(f->input, QStringLiteral("x\u0101y"));
        QCOMPARE(f->input->GetText(), "x?y");
        QCOMPARE(f->input->toPlainText(), QStringLiteral("x?y"));
        f->key1->setFocus(Qt::TabFocusReason);
        type_text(f->key1, QStringLiteral("\u0663"));
        // U+0663 is a digit to Unicode, the Arabic three, but here it must not count as one.
        QCOMPARE(f->key1->text(), QStringLiteral("?"));
    }

    // Key events as a Greek or Russian layout gives them: the letter's own key code and text,
    // with Alt, Ctrl or the layout's group switch held. Whatever a control takes in, it shows
    // what a command reads: "?" for a letter outside the code page.
    void foreign_layout_keys_show_what_a_command_reads_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");  // what GetText gives afterwards, from empty
        const int alt = Qt::AltModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        const int group = Qt::GroupSwitchModifier;
        const QString phi = QStringLiteral("\u03c6"), zhe = QStringLiteral("\u0436");
        for (const char* control : {"pane", "key field"}) {
            // Compared as a string_view because == on two char pointers would compare addresses,
            // not letters.
            const bool pane = std::string_view(control) == "pane";
            // For a letter, Qt's key code is the code point of its capital: 0x3a6 is the capital
            // phi, though the text is the small one.
            QTest::addRow("%s: phi", control) << control << 0x3a6 << 0 << phi << "?";
            QTest::addRow("%s: group switch, phi", control)
                << control << 0x3a6 << group << phi << "?";
            // A pane takes no text with Alt or Ctrl held; the key field takes Alt's, as the
            // toolkit's line edits do.
            QTest::addRow("%s: Alt+phi", control)
                << control << 0x3a6 << alt << phi << (pane ? "" : "?");
            QTest::addRow("%s: Alt+Shift+PHI", control)
                << control << 0x3a6 << (alt | shift) << QStringLiteral("\u03a6")
                << (pane ? "" : "?");
            QTest::addRow("%s: Ctrl+phi", control) << control << 0x3a6 << ctrl << phi << "";
            // Windows reports AltGr as Ctrl and Alt together. The expected result is that of Alt
            // alone, not that of Ctrl alone.
            QTest::addRow("%s: Ctrl+Alt+zhe", control)
                << control << 0x416 << (ctrl | alt) << zhe << (pane ? "" : "?");
        }
    }

    void foreign_layout_keys_show_what_a_command_reads() {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, read);
        f->input->SetText("");
        // An empty key does not convert, so if a key event set off Encrypt or Decode by mistake, a
        // box would open and the check for no boxes would fail.
        f->key1->SetText("");
        // The cast gives both branches a common type, since a pane and the key field are pointers
        // to different classes.
        QWidget* target =
            control == QLatin1String("pane") ? static_cast<QWidget*>(f->input) : f->key1;
        target->setFocus(Qt::TabFocusReason);
        // Through the window, as the window system delivers it.
        const auto boxes = boxes_during([&] {
            QTest::sendKeyEvent(QTest::Click, target, static_cast<Qt::Key>(key), text,
                                Qt::KeyboardModifiers(modifiers));
        });
        QVERIFY(boxes.empty());
        const bool pane = control == QLatin1String("pane");
        const std::string got = pane ? f->input->GetText() : f->key1->GetText();
        // fromStdString reads UTF-8, which does no harm here because only "?" or nothing is
        // expected.
        QCOMPARE(QString::fromStdString(got), read);
        QCOMPARE(pane ? f->input->toPlainText() : f->key1->text(), read);
        QCOMPARE(f->output->GetText(), "");
    }

    // Each command fails by an exception that leaves its button handler. It must end as one
    // message box every time, and the window must go on taking clicks through 50 failures in a
    // row.
    void the_event_loop_survives_a_run_of_failing_commands() {
        for (int i = 0; i < 25; ++i) {
            f->key1->SetText("x");
            auto boxes = boxes_during([] { click(f->btn_cifra); });
            QCOMPARE(boxes.size(), 1u);
            // Needed because the failed Encrypt has put the default key back, with which Decode
            // would succeed.
            f->key1->SetText("y");
            boxes = boxes_during([] { click(f->btn_decifra); });
            QCOMPARE(boxes.size(), 1u);
        }
        f->input->SetText("still working");
        f->key1->SetText("9");
        QVERIFY(boxes_during([] { click(f->btn_cifra); }).empty());
        QCOMPARE(f->output->GetText(), encrypt_text("still working", 9));
    }

    void long_lines_wrap_on_screen_only() {
        // One paragraph, far wider than a pane: it is laid out as several lines, each within the
        // pane, and the text read back has no break the wrap made.
        const std::string line(300, 'w');
        for (TMemo* pane : {f->input, f->output}) {
            pane->SetText(line);
            const std::vector<qsizetype> starts = pane->lineStarts();
            // Without this a pane that does not wrap at all could slip through with a single line.
            QVERIFY(starts.size() > 1);
            for (std::size_t i = 0; i < starts.size(); ++i) {
                // A line ends one character before the next begins; the last line ends at 299, the
                // last of the 300 characters.
                const qsizetype last = i + 1 < starts.size() ? starts[i + 1] - 1 : 299;
                QVERIFY(pane->characterRect(last).right() < pane->viewport()->width());
            }
            QCOMPARE(pane->GetText(), line);
        }
        // A word of 200 letters between short ones makes the wrap break inside a word as well as
        // at spaces.
        const std::string words = "many words " + std::string(200, 'x') + " and more words";
        f->input->SetText(words);
        QCOMPARE(f->input->GetText(), words);
    }

public:
    // Filled by main() before the tests run, hence public. They stand outside the private slots
    // section, in which QtTest looks for its tests.
    Snapshot initial_;
    QString initial_focus_;
    QRect initial_inner_;
    QRect initial_frame_;
};

// Starts the window itself and does not use run_window_test, because the state must be taken
// between opening the window and the first init().
int main(int argc, char** argv) {
    if (!start_window()) return 1;
    MainWindowTest test;
    test.initial_ = snapshot();
    test.initial_inner_ = f->geometry();
    test.initial_frame_ = f->frameGeometry();
    // Nothing may have the focus, and then the name stays empty: the start test fails on the
    // comparison and the program does not crash here.
    test.initial_focus_ =
        QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    // qExec returns the number of failed tests, so the exit code is zero only when all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
