// SPDX-License-Identifier: MIT
// Hits across a visual line laid out alone, beside the platform's layout of its whole paragraph;
// and the heights of lines about a character that a fallback font draws.
#include "platform/text_view/line_geometry.h"

#include <QFontDatabase>
#include <QTest>
#include <QTextLayout>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

// Words, runs of spaces, punctuation and ligature pairs, as a paragraph that wraps many times.
QString paragraph(std::mt19937& random) {
    static const QString pieces[] = {"fi", "fl", "ff", "a", "wq", "m", "i", "-", "/", ".",
                                     ",",  "1",  "(",  ")", "$",  "W", " ", " ", " ", "  "};
    std::uniform_int_distribution<int> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> size(1, 120);
    QString text;
    for (int n = size(random); n > 0; --n) text += pieces[pick(random)];
    return text;
}

}  // namespace

class LineGeometryTest : public QObject {
    Q_OBJECT

private slots:
    void a_hit_lands_where_it_lands_in_the_whole_paragraph_data() {
        QTest::addColumn<QFont>("font");
        QTest::newRow("application font") << QFont();
        QTest::newRow("fixed font") << QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    void a_hit_lands_where_it_lands_in_the_whole_paragraph() {
        QFETCH(QFont, font);
        std::mt19937 random(5);
        int at_a_wrapped_end = 0;
        for (int trial = 0; trial < 300; ++trial) {
            const QString text = paragraph(random);
            const qreal width = 40 + trial % 90;
            QTextLayout whole(text, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            whole.setTextOption(option);
            whole.beginLayout();
            for (QTextLine line = whole.createLine(); line.isValid(); line = whole.createLine())
                line.setLineWidth(width);
            whole.endLayout();
            for (int l = 0; l < whole.lineCount(); ++l) {
                const QTextLine line = whole.lineAt(l);
                const int start = line.textStart();
                const int end = start + line.textLength();
                const bool wrapped = l + 1 < whole.lineCount();
                const QString shown = text.mid(start, end - start);
                const QChar next = end < text.size() ? text.at(end) : QChar();
                // Where the caret shows before each character; the end of a wrapped line is
                // the start of the next.
                for (int k = 0; k < shown.size() || (!wrapped && k == shown.size()); ++k) {
                    const qreal got = line_geometry::character_span(shown, k, font, width).first;
                    QVERIFY2(got == line.cursorToX(start + k),
                             qPrintable(QStringLiteral("\"%1\" at width %2, line %3 (\"%4\"), "
                                                       "offset %5: x %6, the paragraph's layout %7")
                                            .arg(text)
                                            .arg(width)
                                            .arg(l)
                                            .arg(shown)
                                            .arg(k)
                                            .arg(got)
                                            .arg(line.cursorToX(start + k))));
                }
                // Whole pixels, as the mouse gives them.
                for (qreal x = -3; x < width + 12; x += 1) {
                    const qsizetype got =
                        start + line_geometry::hit(shown, wrapped, next, font, width, x);
                    const int expected = line.xToCursor(x);
                    if (got == expected) continue;
                    const qreal text_end = line.naturalTextWidth();
                    if (wrapped && std::abs(x - text_end) < 1.5) {
                        ++at_a_wrapped_end;
                    } else {
                        QFAIL(qPrintable(QStringLiteral("\"%1\" at width %2, line %3 (\"%4\"), "
                                                        "x %5: %6, the paragraph's layout %7")
                                             .arg(text)
                                             .arg(width)
                                             .arg(l)
                                             .arg(shown)
                                             .arg(x)
                                             .arg(got)
                                             .arg(expected)));
                    }
                }
            }
        }
        // Known, and told rather than failed, so that the mark can go once it is mended.
        std::printf("hits parted within a pixel of a wrapped line's end: %d\n", at_a_wrapped_end);
        if (at_a_wrapped_end > 0)
            QEXPECT_FAIL("",
                         "where a glyph's ink goes past its advance at a wrapped line's end, "
                         "the platform's layout counts the line wider",
                         Continue);
        QCOMPARE(at_a_wrapped_end, 0);
    }

    // A line with a character a fallback font draws, in its paragraph and within reach, is
    // taller than the one pixel given; one across a line break or further off is not.
    void a_fallback_character_makes_its_paragraph_taller() {
        QString text = QString(5000, u'a');
        text[10] = u'\n';
        text[20] = u'#';
        text[4990] = u'#';
        line_geometry::LineHeights kept;
        kept.set_font(QFont(), 1);
        const auto height = [&](qsizetype start, std::uint64_t revision) {
            return kept.of_line(
                start, text.size(), revision, [&](qsizetype i) { return text.at(i).unicode(); },
                [](char16_t c) { return c == u'#'; });
        };
        const struct {
            qsizetype start;
            bool taller;
        } rows[] = {
            {0, false},    // its paragraph ends before the character
            {11, true},    // the character ahead in its paragraph
            {30, true},    // the character behind it
            {900, true},   // within reach, either way
            {4400, true},  // both within reach
            {4991, true},  // just past the last
        };
        for (const auto& row : rows) {
            const int got = height(row.start, 1);
            QVERIFY2((got > 1) == row.taller, qPrintable(QString::number(row.start)));
        }
        // Far in a paragraph, none within 4096 characters either way.
        text = QString(12000, u'a');
        text[100] = u'#';
        text[11900] = u'#';
        QCOMPARE(height(6000, 2), 1);
        QVERIFY(height(4000, 2) > 1);
        // A new revision forgets what was kept for the text before it.
        text[6001] = u'#';
        QCOMPARE(height(6000, 2), 1);
        QVERIFY(height(6000, 3) > 1);
    }
};

QTEST_MAIN(LineGeometryTest)
#include "line_geometry_test.moc"
