// SPDX-License-Identifier: MIT
// Drives a pane, headless, with real key events: texts of any bytes and lengths go in and come
// out unchanged, through SetText and GetText and through the clipboard.
#include "platform/memo.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QTest>
#include <string>

#include "platform/code_page.h"
#include "testing/message_boxes.h"

using namespace std::string_literals;

namespace {

std::string run(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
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

    // Lengths and breaks around the 4 KiB pieces an earlier pane cut its text into, and the
    // 16 KiB pieces a text is shown in now.
    void text_reads_back_unchanged_data() {
        QTest::addColumn<std::string>("text");
        constexpr int piece = 16 * 1024;
        std::string all_bytes;
        for (int i = 0; i < 256; ++i) all_bytes += static_cast<char>(i);
        QTest::newRow("every byte") << all_bytes;
        QTest::newRow("empty") << ""s;
        for (const int n : {piece - 1, piece, piece + 1, 2 * piece + 1, 5 * piece + 3})
            QTest::addRow("one line of %d", n) << run('a', n);
        QTest::newRow("every byte, long") << [&] {
            std::string text;
            while (text.size() < 3 * piece) text += all_bytes;
            return text;
        }();
        QTest::newRow("CR LF straddling a piece")
            << run('a', piece - 1) + "\r\n" + run('b', piece) + "\r\n" + run('c', piece + 1);
        QTest::newRow("lone CR and LF at a piece")
            << run('a', piece - 1) + "\r" + run('b', piece) + "\n" + run('c', 10);
        QTest::newRow("lone CR at the end") << run('a', piece) + "\r"s;
        QTest::newRow("empty lines across a piece") << [] {
            std::string text = run('a', piece - 300);
            for (int i = 0; i < 400; ++i) text += "\r\n";
            return text + run('b', piece);
        }();
    }
    void text_reads_back_unchanged() {
        QFETCH(std::string, text);
        memo->SetText(text);
        QCOMPARE(memo->GetText(), text);

        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(copied_selection(*memo), text);
        // What was copied pastes back as the same text.
        memo->SetText("");
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(memo->GetText(), text);
    }

    void pasting_a_long_text_in_the_middle() {
        const std::string original = "start\r\nend";
        memo->SetText(original);
        memo->setSelection(7, 7);  // between "e" and "nd"
        const std::string pasted = run('p', 40000) + "\r\n" + run('q', 20000) + "\r\n";
        QApplication::clipboard()->setText(bytes_to_display(pasted));
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(memo->GetText(), "start\r\ne" + pasted + "nd");
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->GetText(), original);
    }

    // A paste beyond what a pane holds is refused with a message, and the pane keeps its text.
    void a_paste_too_long_is_refused() {
        const std::string original = "keep\r\nthis";
        memo->SetText(original);
        memo->setSelection(2, 2);
        QApplication::clipboard()->setText(QString(TMemo::max_length - memo->length() + 1, u'z'));
        QString shown;
        {
            const MessageBoxCloser closer([&](QMessageBox& box) { shown = box.text(); });
            QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        }
        QApplication::clipboard()->clear();
        QCOMPARE(shown, QStringLiteral("The text is too long to paste: a field holds at most "
                                       "67108864 characters."));
        QCOMPARE(memo->GetText(), original);
    }
};

QTEST_MAIN(MemoTest)
#include "memo_test.moc"
