// SPDX-License-Identifier: MIT
// Word moves and the word a double click selects, beside the platform's text cursor on the same
// text, at every position of generated texts of the code page.
#include "platform/text_view/words.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <random>

#include "platform/code_page.h"
#include "platform/text_view/piece_table.h"

namespace {

// Words, separators alone and in runs, spaces, empty lines, and stand-ins.
QString generated_text(unsigned seed) {
    // Seeded with the loop's number, so a failing text comes up again on the next run with the
    // same standard library.
    std::mt19937 random(seed);
    // Gives 0 to n - 1, so n has to be at least 1.
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    static const char* const pieces[] = {
        "alpha", "b",         "Wort", "don't", "e-mail", "a.b", "...",  "?!",  "(x)",
        "[",     "\"",        "  ",   " ",     "\t",     "\n",  "\n\n", "1,5", "$",
        "\x01",  "\xe9t\xe9", "_",    "\xa0",  "#",      "//",  "\x7f", "a\\b"};
    constexpr int count = sizeof(pieces) / sizeof(pieces[0]);
    std::string bytes;
    // From 1 to 30 pieces, so the text is never empty. Pieces are joined with nothing between
    // them, which makes longer words and mixed runs of separators out of the short list.
    for (int n = 1 + below(30); n > 0; --n) bytes += pieces[below(count)];
    return bytes_to_display(bytes, LineBreaks::lf);
}

// Line breaks are shown as "|" to keep the message on one line. The text is copied first because
// replace() changes the string it is called on.
QString where(const QString& text, qsizetype at) {
    return QStringLiteral("at %1 of \"%2\"").arg(at).arg(QString(text).replace(u'\n', u'|'));
}

}  // namespace

class WordsTest : public QObject {
    Q_OBJECT

private slots:
    // The platform's cursor supplies the expected values, so none are written down here. Both
    // sides have to hold the same text with the same offsets: a "\n" is one character in the
    // buffer and one position between two blocks in the document.
    void as_the_platform_cursor_moves_and_selects() {
        for (unsigned seed = 1; seed <= 500; ++seed) {
            const QString text = generated_text(seed);
            PieceTable buffer;
            // The buffer is filled by one edit: room for the whole text in place of the empty
            // stretch at 0, the text written, then the edit closed.
            buffer.open(0, 0, text.size());
            buffer.write(text);
            buffer.close();
            QTextDocument document(text);
            // Goes up to and including the size, since the caret can also stand after the last
            // character.
            for (qsizetype at = 0; at <= text.size(); ++at) {
                QTextCursor cursor(&document);
                // Puts the cursor back at the position and returns a copy, so each check starts
                // there without a selection and no move affects the next.
                const auto from = [&] {
                    cursor.setPosition(static_cast<int>(at));
                    return cursor;
                };
                QTextCursor next = from();
                next.movePosition(QTextCursor::NextWord);
                QTextCursor previous = from();
                previous.movePosition(QTextCursor::PreviousWord);
                QVERIFY2(next_word(buffer, at) == next.position(),
                         qPrintable(QStringLiteral("Ctrl+Right ") + where(text, at)));
                QVERIFY2(previous_word(buffer, at) == previous.position(),
                         qPrintable(QStringLiteral("Ctrl+Left ") + where(text, at)));
                QTextCursor word = from();
                // A block's length counts its separator, so 1 means an empty line. The selected
                // word is compared only where the line has characters.
                if (word.block().length() > 1) {
                    word.select(QTextCursor::WordUnderCursor);
                    const auto [start, end] = word_at(buffer, at);
                    // Start and end are compared rather than anchor and caret, so the direction in
                    // which the cursor selected does not matter.
                    QVERIFY2(
                        start == word.selectionStart() && end == word.selectionEnd(),
                        qPrintable(QStringLiteral("double click %1 %2 to %3, expected %4 to %5")
                                       .arg(where(text, at))
                                       .arg(start)
                                       .arg(end)
                                       .arg(word.selectionStart())
                                       .arg(word.selectionEnd())));
                }
            }
        }
    }
};

// Supplies main() with an application object and runs the private slots. The class is declared in
// a source file, so its generated moc code has to be included after it.
QTEST_MAIN(WordsTest)
#include "words_test.moc"
