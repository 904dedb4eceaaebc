// SPDX-License-Identifier: MIT
// Line breaking on its own, beside the platform's layout of each paragraph: generated texts of the
// code page, at several widths, with the text in pieces that meet wherever edits may have left
// them. Then the line index over it, beside the lines found from the text's start.
#include "platform/text_view/line_breaker.h"

#include <QTest>
#include <QTextLayout>
#include <random>

#include "platform/code_page.h"
#include "platform/fonts.h"
#include "platform/text_view/line_index.h"
#include "platform/text_view/piece_table.h"

namespace {

// Words, spaces, numbers with their signs, ligature pairs, stand-ins and words wider than a
// line: what breaks lines in the most different ways.
QString generated_text(unsigned seed) {
    std::mt19937 random(seed);
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    static const char* const pieces[] = {
        "alpha", "beta",   "office",   "flu ",     "affluent",
        "ffi",   "  ",     "    ",     "-",        "/",
        "$(12)", "(-5)",   "1,000.50", "3.14%",    "+7 kg",
        "€5",    "\"ok\"", "[x]",      "a-b/c",    "http://example.org/a?b=c",
        "é",     "Æther",  "\x01",     "\x1b\x7f", "\x81",
        "\xad",  "\t",     "\n",       "\n\n",     "Wo",
        "AV",    "Ty.",    "x",        "12",       "  3",
        "%",     "'s",     ":;"};
    constexpr int count = sizeof(pieces) / sizeof(pieces[0]);
    std::string bytes;
    for (int n = 20 + below(200); n > 0; --n) {
        if (below(30) == 0) {
            bytes +=
                std::string(static_cast<std::size_t>(30 + below(60)), 'm');  // wider than a line
        } else {
            bytes += pieces[below(count)];
            if (below(3) != 0) bytes += ' ';
        }
    }
    return bytes_to_display(bytes, LineBreaks::lf);
}

// Where the platform's layout starts each visual line of a text, laid out a paragraph at a time
// as its plain text widget does.
QList<qsizetype> platform_starts(const QString& text, const QFont& font, qreal width) {
    QList<qsizetype> starts;
    qsizetype paragraph = 0;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        QTextLayout layout(line.toString(), font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(width);
            starts << paragraph + l.textStart();
        }
        layout.endLayout();
        paragraph += line.size() + 1;
    }
    return starts;
}

QList<qsizetype> starts(LineBreaker& breaker) {
    QList<qsizetype> found{0};
    LineBreaker::Finder finder(breaker);
    for (qsizetype next = finder.next(0); next >= 0; next = finder.next(next)) found << next;
    return found;
}

void set(PieceTable& buffer, const QString& text) {
    buffer.open(0, buffer.size(), text.size());
    buffer.write(text);
    buffer.close();
}

// The character at `at` written again: the text is as it was, in pieces that meet there.
void write_again(PieceTable& buffer, qsizetype at) {
    if (at >= buffer.size()) return;
    const QString c = buffer.slice(at, at + 1);
    buffer.open(at, at + 1, 1);
    buffer.write(c);
    buffer.close();
}

QFont pane_font(const char* family) {
    QFont font = stand_in_font(QFont(QString::fromLatin1(family)));
    font.setPixelSize(11);
    return font;
}

}  // namespace

class LineBreakerTest : public QObject {
    Q_OBJECT

private slots:
    void breaks_as_the_platform_does_wherever_pieces_meet_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<qreal>("width");
        for (const QString& family :
             {QStringLiteral("MS Sans Serif"), QStringLiteral("Lucida Console")})
            for (const qreal width : {257.0, 100.0, 37.0})
                QTest::newRow(qPrintable(family + QStringLiteral(" at ") + QString::number(width)))
                    << family << width;
    }
    void breaks_as_the_platform_does_wherever_pieces_meet() {
        QFETCH(QString, family);
        QFETCH(qreal, width);
        const QFont font = pane_font(family.toLatin1().constData());
        PieceTable buffer;
        LineBreaker breaker(buffer);
        breaker.set_font(font);
        breaker.set_width(width);
        std::mt19937 random(11);
        for (unsigned seed = 1; seed <= 1000; ++seed) {
            const QString text = generated_text(seed);
            const QList<qsizetype> expected = platform_starts(text, font, width);
            set(buffer, text);
            // As one piece, then meeting at the start, then inside too: each is summed alone.
            for (qsizetype at :
                 {text.size(), qsizetype{0},
                  std::uniform_int_distribution<qsizetype>(0, text.size())(random)}) {
                write_again(buffer, at);
                const QList<qsizetype> found = starts(breaker);
                // A finder asked again for a line it has passed.
                if (expected.size() > 2) {
                    LineBreaker::Finder again(breaker);
                    again.next(expected.back());
                    QCOMPARE(again.next(expected[1]), expected[2]);
                }
                if (found != expected) {
                    qsizetype i = 0;
                    while (i < found.size() && i < expected.size() && found[i] == expected[i]) ++i;
                    const qsizetype from = i > 0 ? expected[i - 1] : 0;
                    QFAIL(qPrintable(
                        QStringLiteral(
                            "seed %1, pieces meeting at %2: line %3 starts at %4, expected %5, in "
                            "\"%6\"")
                            .arg(seed)
                            .arg(at)
                            .arg(i)
                            .arg(i < found.size() ? found[i] : -1)
                            .arg(i < expected.size() ? expected[i] : -1)
                            .arg(text.mid(from, 80))));
                }
            }
        }
    }

    // What was learnt of one font is no measure of another.
    void a_new_font_is_measured_anew() {
        const QString text = generated_text(3);
        PieceTable buffer;
        set(buffer, text);
        LineBreaker breaker(buffer);
        breaker.set_width(100);
        const QFont narrow = pane_font("MS Sans Serif");
        QFont wide = narrow;
        wide.setPixelSize(15);
        breaker.set_font(narrow);
        QCOMPARE(starts(breaker), platform_starts(text, narrow, 100));
        breaker.set_font(wide);
        QCOMPARE(starts(breaker), platform_starts(text, wide, 100));
        breaker.set_width(37);
        QCOMPARE(starts(breaker), platform_starts(text, wide, 37));
    }

    // A stretch of lines found about wherever it is asked for, grown either way, begun anew and
    // edited, holds the lines found from the text's start, numbered as it numbered them.
    void the_line_index_holds_the_lines_from_the_start() {
        const QFont font = pane_font("MS Sans Serif");
        PieceTable buffer;
        LineBreaker breaker(buffer);
        breaker.set_font(font);
        breaker.set_width(100);
        LineIndex index(buffer, breaker);
        std::mt19937 random(5);
        const auto below = [&](qsizetype n) {
            return std::uniform_int_distribution<qsizetype>(0, n - 1)(random);
        };
        for (unsigned seed = 1; seed <= 60; ++seed) {
            QString text;
            for (unsigned part = 0; part < 8; ++part) text += generated_text(seed * 8 + part);
            set(buffer, text);
            index.begin_at(0);
            for (int step = 0; step < 80; ++step) {
                const qsizetype size = buffer.size();
                const int numbered = index.first();
                const qsizetype numbered_start = index.front();
                const auto kind = below(7);
                bool renumbered = false;
                if (kind == 0) {
                    index.begin_at(below(size + 1));
                    renumbered = true;
                } else if (kind == 1) {
                    index.find_until(below(size + 1), INT_MIN);
                } else if (kind == 2) {
                    index.find_until(-1, index.end() + static_cast<int>(below(40)));
                } else if (kind == 3) {
                    index.find_back_to_position(below(size + 1));
                } else if (kind == 4) {
                    index.find_back_to_line(index.first() - static_cast<int>(below(30)));
                } else {
                    // An edit anywhere, or about where the stretch begins: a stretch typed,
                    // removed or replaced, breaks among it.
                    const bool near = below(2) == 0;
                    const qsizetype from =
                        near ? std::max(qsizetype{0}, index.front() - below(3)) : below(size + 1);
                    const qsizetype to = near && below(2) == 0
                                             ? std::max(from, index.front())
                                             : std::min(size, from + below(3) * below(40));
                    QString added =
                        kind == 5 ? generated_text(static_cast<unsigned>(step)).left(below(30))
                                  : QString(below(3), u'\n');
                    buffer.open(from, to, added.size());
                    buffer.write(added);
                    buffer.close();
                    index.edited(from, to, from + added.size(), 64);
                    renumbered = numbered_start >= from;
                }
                const QList<qsizetype> all = starts(breaker);
                const qsizetype at = all.indexOf(index.front());
                QVERIFY2(at >= 0, qPrintable(QStringLiteral("seed %1, step %2: the stretch "
                                                            "begins at %3, which no line does")
                                                 .arg(seed)
                                                 .arg(step)
                                                 .arg(index.front())));
                QCOMPARE(index.from_text_start(), index.front() == 0);
                QCOMPARE(index.front(), index.paragraph_start(index.front()));
                for (int line = index.first(); line < index.end(); ++line)
                    QCOMPARE(index.start(line), all[at + (line - index.first())]);
                if (index.to_text_end()) QCOMPARE(index.end() - index.first(), all.size() - at);
                if (!renumbered && numbered >= index.first() && numbered < index.end())
                    QCOMPARE(index.start(numbered), numbered_start);
                const qsizetype inside = index.front() + below(index.back() - index.front() + 1);
                const int line = index.line_at(inside);
                QVERIFY(index.start(line) <= inside);
                QVERIFY(line + 1 == index.end() || index.start(line + 1) > inside);
            }
        }
    }
};

QTEST_MAIN(LineBreakerTest)
#include "line_breaker_test.moc"
