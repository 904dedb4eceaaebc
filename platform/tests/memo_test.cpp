// Drives a memo, headless, with real key events: long lines are held in pieces, and no edit,
// copy or paste may let the pieces show in the text.
#include "platform/memo.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QTest>
#include <QTextBlock>
#include <string>

#include "platform/code_page.h"
#include "testing/message_boxes.h"

using namespace std::string_literals;

namespace {

constexpr int piece = TMemo::piece_length;

std::string run(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}

int longest_block(const TMemo& memo) {
    int longest = 0;
    for (QTextBlock b = memo.document()->firstBlock(); b.isValid(); b = b.next())
        longest = std::max(longest, b.length() - 1);
    return longest;
}

// A seam beside a line break would show as an empty line that is not in the text.
bool no_seam_beside_a_break(const TMemo& memo) {
    for (QTextBlock b = memo.document()->firstBlock(); b.next().isValid(); b = b.next()) {
        const int seam = b.position() + b.length() - 1;
        if (memo.document()->characterAt(seam - 1) == QChar::LineSeparator ||
            memo.document()->characterAt(seam + 1) == QChar::LineSeparator)
            return false;
    }
    return true;
}

void place_cursor(TMemo& memo, int position) {
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(position);
    memo.setTextCursor(cursor);
}

// The document positions on both sides of the first seam: the end of the first paragraph and
// the start of the second.
std::pair<int, int> first_seam(const TMemo& memo) {
    const QTextBlock second = memo.document()->firstBlock().next();
    return {second.position() - 1, second.position()};
}

std::string copied_selection(TMemo& memo) {
    QApplication::clipboard()->clear();
    QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
    return display_to_bytes(QApplication::clipboard()->text());
}

}  // namespace

class MemoTest : public QObject {
    Q_OBJECT

    TMemo* memo = nullptr;

private slots:
    void init() {
        memo = new TMemo;
        memo->resize(265, 121);
        memo->show();
        QVERIFY(QTest::qWaitForWindowExposed(memo));
    }

    void cleanup() {
        delete memo;
        memo = nullptr;
    }

    void text_reads_back_unchanged_data() {
        QTest::addColumn<std::string>("text");
        std::string all_bytes;
        for (int i = 0; i < 256; ++i) all_bytes += static_cast<char>(i);
        QTest::newRow("every byte") << all_bytes;
        QTest::newRow("empty") << ""s;
        for (const int n : {piece - 1, piece, piece + 1, 2 * piece, 2 * piece + 1, 5 * piece + 3})
            QTest::addRow("one line of %d", n) << run('a', n);
        QTest::newRow("every byte, long") << [&] {
            std::string text;
            while (text.size() < 3 * piece) text += all_bytes;
            return text;
        }();
        QTest::newRow("spaces near the cut") << run('a', piece - 10) + " " + run('b', piece + 20);
        QTest::newRow("space just past the cut") << run('a', piece) + " " + run('b', piece);
        QTest::newRow("CR LF straddling the cut")
            << run('a', piece - 1) + "\r\n" + run('b', piece) + "\r\n" + run('c', piece + 1);
        QTest::newRow("CR LF at the cut") << run('a', piece) + "\r\n" + run('b', piece);
        QTest::newRow("lone CR and LF at the cut")
            << run('a', piece - 1) + "\r" + run('b', piece) + "\n" + run('c', 10);
        QTest::newRow("empty lines across the cut") << [] {
            std::string text = run('a', piece - 300);
            for (int i = 0; i < 400; ++i) text += "\r\n";
            return text + run('b', piece);
        }();
        QTest::newRow("breaks around a long line")
            << "\r\n\r\nx\r\n" + run('a', 3 * piece) + "\r\n\r\n"s;
    }
    void text_reads_back_unchanged() {
        QFETCH(std::string, text);
        memo->SetText(text);
        QCOMPARE(memo->GetText(), text);
        QVERIFY(longest_block(*memo) <= 2 * piece);
        QVERIFY(no_seam_beside_a_break(*memo));

        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(copied_selection(*memo), text);
        // What was copied pastes back as the same text.
        memo->SetText("");
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(memo->GetText(), text);
        QVERIFY(longest_block(*memo) <= 2 * piece);
    }

    // Both sides of a seam are the same place in the text, and every edit there does what it
    // does anywhere else; one undo takes it back.
    void edits_at_a_seam_data() {
        QTest::addColumn<bool>("after_seam");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<std::string>("expected");
        const std::string a = run('a', piece);
        const std::string b = run('b', piece);
        for (const bool after : {false, true}) {
            const char* side = after ? "after" : "before";
            QTest::addRow("type, %s", side) << after << "type" << a + "x" + b;
            QTest::addRow("foreign character, %s", side) << after << "foreign" << a + "?" + b;
            QTest::addRow("backspace, %s", side) << after << "backspace" << a.substr(1) + b;
            QTest::addRow("delete, %s", side) << after << "delete" << a + b.substr(1);
            QTest::addRow("enter, %s", side) << after << "enter" << a + "\r\n" + b;
            QTest::addRow("shift+enter, %s", side) << after << "shift+enter" << a + "\r\n" + b;
            QTest::addRow("paste, %s", side) << after << "paste" << a + "yz\r\nw" + b;
            QTest::addRow("left then type, %s", side)
                << after << "left" << a.substr(1) + "x" + "a" + b;
            QTest::addRow("right then type, %s", side)
                << after << "right" << a + "b" + "x" + b.substr(1);
            QTest::addRow("select right and copy, %s", side) << after << "copy right"
                                                             << "b"s;
            QTest::addRow("select left and copy, %s", side) << after << "copy left"
                                                            << "a"s;
        }
    }
    void edits_at_a_seam() {
        QFETCH(bool, after_seam);
        QFETCH(QString, edit);
        QFETCH(std::string, expected);
        const std::string original = run('a', piece) + run('b', piece);
        memo->SetText(original);
        QCOMPARE(memo->document()->blockCount(), 2);
        const auto [before, after] = first_seam(*memo);
        place_cursor(*memo, after_seam ? after : before);

        if (edit == "type") {
            QTest::keyClick(memo, Qt::Key_X);
        } else if (edit == "foreign") {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x0101)));
            QApplication::sendEvent(memo, &press);
        } else if (edit == "backspace") {
            QTest::keyClick(memo, Qt::Key_Backspace);
        } else if (edit == "delete") {
            QTest::keyClick(memo, Qt::Key_Delete);
        } else if (edit == "enter") {
            QTest::keyClick(memo, Qt::Key_Return);
        } else if (edit == "shift+enter") {
            QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
        } else if (edit == "paste") {
            QApplication::clipboard()->setText(QStringLiteral("yz\nw"));
            QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        } else if (edit == "left" || edit == "right") {
            QTest::keyClick(memo, edit == "left" ? Qt::Key_Left : Qt::Key_Right);
            QTest::keyClick(memo, Qt::Key_X);
        } else {
            QTest::keyClick(memo, edit == "copy left" ? Qt::Key_Left : Qt::Key_Right,
                            Qt::ShiftModifier);
            QCOMPARE(copied_selection(*memo), expected);
            return;
        }
        QCOMPARE(memo->GetText(), expected);
        QVERIFY(no_seam_beside_a_break(*memo));
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->GetText(), original);
    }

    // A selection from just after a line break to inside a later piece.
    void replacing_a_selection_across_seams_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("control");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("delete") << Qt::Key_Delete << false << QString();
        QTest::newRow("backspace") << Qt::Key_Backspace << false << QString();
        QTest::newRow("type") << Qt::Key_X << false << QStringLiteral("x");
        QTest::newRow("enter") << Qt::Key_Return << false << QStringLiteral("\n");
        QTest::newRow("cut") << Qt::Key_X << true << QString();
    }
    void replacing_a_selection_across_seams() {
        QFETCH(Qt::Key, key);
        QFETCH(bool, control);
        QFETCH(QString, inserted);
        const std::string original = "first\r\n" + run('a', piece) + run('b', piece) + run('c', 10);
        memo->SetText(original);
        QCOMPARE(memo->document()->blockCount(), 3);
        const int start = 6;  // just after the break
        const int end = memo->document()->lastBlock().position() + 5;
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);

        QTest::keyClick(memo, key, control ? Qt::ControlModifier : Qt::NoModifier);
        // Two seams lie before the end of the selection.
        const QString shown = bytes_to_display(original);
        QCOMPARE(memo->GetText(),
                 display_to_bytes(shown.left(start) + inserted + shown.mid(end - 2)));
        if (control) {
            QCOMPARE(QApplication::clipboard()->text(), shown.mid(start, end - 2 - start));
        }
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->GetText(), original);
    }

    // Typing that grows a piece past twice its length cuts it again, in the same undo step.
    void typing_keeps_pieces_short() {
        const std::string original = run('a', 2 * piece);
        memo->SetText(original);
        place_cursor(*memo, 10);
        QApplication::clipboard()->setText(QString(piece, u'p'));
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(longest_block(*memo), 2 * piece);
        QTest::keyClicks(memo, QStringLiteral("xy"));
        const std::string typed =
            original.substr(0, 10) + run('p', piece) + "xy" + original.substr(10);
        QCOMPARE(memo->GetText(), typed);
        QVERIFY(longest_block(*memo) < 2 * piece);

        while (memo->document()->isUndoAvailable())
            QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->GetText(), original);
        while (memo->document()->isRedoAvailable())
            QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(memo->GetText(), typed);
        QVERIFY(longest_block(*memo) < 2 * piece);
    }

    // Deleting a whole piece leaves no empty paragraph that a later Backspace would stall on.
    void deleting_a_whole_piece() {
        const std::string original = run('a', piece) + run('b', piece) + run('c', piece);
        memo->SetText(original);
        QCOMPARE(memo->document()->blockCount(), 3);
        const QTextBlock middle = memo->document()->firstBlock().next();
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(middle.position());
        cursor.setPosition(middle.position() + middle.length() - 1, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
        QTest::keyClick(memo, Qt::Key_Delete);
        QCOMPARE(memo->GetText(), run('a', piece) + run('c', piece));
        QTest::keyClick(memo, Qt::Key_Backspace);
        QCOMPARE(memo->GetText(), run('a', piece - 1) + run('c', piece));
        QTest::keyClick(memo, Qt::Key_Delete);
        QCOMPARE(memo->GetText(), run('a', piece - 1) + run('c', piece - 1));
    }

    void pasting_a_long_text_in_the_middle() {
        const std::string original = "start\r\nend";
        memo->SetText(original);
        place_cursor(*memo, 7);  // between "e" and "nd"
        const std::string pasted = run('p', 3 * piece + 5) + "\r\n" + run('q', piece) + "\r\n";
        QApplication::clipboard()->setText(bytes_to_display(pasted));
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(memo->GetText(), "start\r\ne" + pasted + "nd");
        QVERIFY(longest_block(*memo) <= 2 * piece);
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->GetText(), original);
    }

    // A paste beyond what a memo holds is refused with a message, and the memo keeps its text.
    void a_paste_too_long_is_refused() {
        const std::string original = "keep\r\nthis";
        memo->SetText(original);
        place_cursor(*memo, 2);
        const qsizetype held = memo->document()->characterCount() - 1;
        QApplication::clipboard()->setText(QString(TMemo::max_length - held + 1, u'z'));
        QString shown;
        {
            const MessageBoxCloser closer([&](QMessageBox& box) { shown = box.text(); });
            QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        }
        QApplication::clipboard()->clear();
        QCOMPARE(shown, QStringLiteral("The text is too long to paste: a pane holds at most "
                                       "67108864 characters."));
        QCOMPARE(memo->GetText(), original);
    }
};

QTEST_MAIN(MemoTest)
#include "memo_test.moc"
