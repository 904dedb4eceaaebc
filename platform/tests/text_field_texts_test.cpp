// SPDX-License-Identifier: MIT
// Texts made up at random from a seed to try line breaking, each shown in a plain QPlainTextEdit
// and in the pane: where every visual line starts, and the pixels of the first screen. A text
// that parts them is cut down to the shortest that still does, and printed as a literal.
#include <QImage>
#include <QPlainTextEdit>
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <random>

#include "platform/code_page.h"
#include "platform/tests/text_field_driver.h"

namespace {

// Builds one text from one seed. text() draws the number of lines, line() fills each with pieces
// and gaps, and piece() picks among words, numbers, quotes, addresses and odd bytes. All draws
// come from the one random_, so an added, dropped or reordered draw changes what later draws give
// and a seed then names another text. The font and width serve only to make lines that end close
// to the edge.
class TextGenerator {
public:
    TextGenerator(unsigned seed, const QFont& font, qreal width)
        : random_(seed), metrics_(font), width_(width) {}

    QString text() {
        // Six in ten texts have 1 to 6 lines, three in ten 7 to 40, and one in ten 41 to 500.
        const int kind = below(10);
        const int lines = kind < 6 ? 1 + below(6) : kind < 9 ? 7 + below(34) : 41 + below(460);
        QStringList all;
        for (int i = 0; i < lines; ++i) all << line();
        // As the code page holds it: what the pane shows of it is then the text itself.
        return bytes_to_display(display_to_bytes(all.join(u'\n')));
    }

private:
    // Gives 0 to n - 1, so n must be at least 1. The standard leaves the distribution's method to
    // the library, so a seed is sure to give the same text again only with the same standard
    // library.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(int percent) { return below(100) < percent; }
    template <std::size_t N>
    QString any(const std::array<const char*, N>& choices) {
        return QString::fromUtf8(choices[static_cast<std::size_t>(below(static_cast<int>(N)))]);
    }

    // Both bounds are included: letters(1, 10) draws below(10), 0 to 9, and adds 1.
    QString letters(int from, int to) {
        static const QString plain =
            QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        static const QString accented = QStringLiteral("éèàüößçñÆØÅœŠž");
        QString word;
        // About 8 letters in 100 are accented. The others come from the 26 small letters 85 times
        // in 100 and otherwise from all 52, so roughly one in thirteen of them is a capital.
        for (int n = from + below(to - from + 1); n > 0; --n)
            word += chance(8) ? accented[below(static_cast<int>(accented.size()))]
                              : plain[below(chance(85) ? 26 : 52)];
        return word;
    }
    QString bytes(const char* from, int count) {
        std::string picked;
        const std::size_t size = std::strlen(from);
        for (int i = 0; i < count; ++i) picked += from[below(static_cast<int>(size))];
        return bytes_to_display(picked);
    }

    QString word() {
        QString w = letters(1, 10);
        // The + 1 lets the pair land after the last letter as well as before the first or in
        // between.
        if (chance(25)) {
            const std::array ligatures{"fi", "fl", "ff", "ffi", "ffl", "ft", "fj"};
            w.insert(below(static_cast<int>(w.size()) + 1), any(ligatures));
        }
        return w;
    }
    QString number() {
        // Empty entries are listed twice here and in before and after, so a part is left out more
        // often than any one sign is chosen: two times in five for the sign.
        const std::array signs{"", "", "-", "+", "±"};
        const std::array shapes{"1,000.50", "3.14",     "12",   "10:30", "1/2", "12-15",
                                "0.5",      "1.000,25", "2024", "7",     "99.9"};
        const std::array before{"", "", "$", "€", "£", "(", "$(", "#", "¥"};
        const std::array after{"", "", "%", "kg", " km", "€", ")", "°", "‰", "."};
        QString n = any(before) + any(signs) + any(shapes) + any(after);
        if (chance(20)) n = u'(' + n + u')';
        return n;
    }
    QString quoted_piece() {
        // Each entry must be exactly two UTF-16 units, the opening mark and the closing one, as
        // the code below takes them by index 0 and 1.
        const std::array pairs{"()", "[]", "{}", "\"\"", "''", "“”", "‘’", "«»", "‹›", "<>"};
        const QString pair = any(pairs);
        return pair[0] + (chance(50) ? word() : number()) + pair[1];
    }
    QString url() {
        if (chance(50)) return QStringLiteral("www.") + letters(3, 12) + QStringLiteral(".org");
        return QStringLiteral("https://") + letters(3, 10) + QStringLiteral(".com/") +
               letters(1, 8) + QStringLiteral("?q=") + letters(1, 6) + QStringLiteral("&n=") +
               QString::number(below(1000));
    }
    QString joined() {
        // The hyphen and the slash stand twice, so together they make up half of the draws.
        const std::array joins{"-", "/", "–", "—", "\\", "_", "-", "/"};
        return word() + any(joins) + (chance(70) ? word() : number());
    }
    // Wider than the pane, ligature pairs now and then inside it.
    QString long_word() {
        // At least 45 letters with no place for a space. The insert positions stop before the last
        // letter, so a pair never ends up at the very end.
        QString w = letters(45, 110);
        if (chance(40)) w.insert(below(static_cast<int>(w.size())), QStringLiteral("fl"));
        if (chance(40)) w.insert(below(static_cast<int>(w.size())), QStringLiteral("fi"));
        return w;
    }
    // Control bytes, DEL, the soft hyphen and the undefined bytes show as stand-ins.
    QString stand_ins() {
        static const char pictured[] =
            "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17"
            "\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f\x81\x8d\x8f\x90\x9d\xad\x0a\x0d";
        std::string picked;
        // The zero byte has a draw of its own, one in forty, because the array's own final zero is
        // left out by the - 1 on sizeof.
        for (int n = 1 + below(4); n > 0; --n)
            picked +=
                below(40) == 0 ? '\0' : pictured[below(static_cast<int>(sizeof pictured - 1))];
        return bytes_to_display(picked);
    }
    QString any_bytes() {
        std::string picked;
        for (int n = 1 + below(8); n > 0; --n) picked += static_cast<char>(below(256));
        return bytes_to_display(picked);
    }
    QString piece() {
        // Cases 0 to 7 have one chance in sixteen each and the other eight fall to default, so
        // plain words are at least half of all pieces. A long word comes up in about 2 of 100
        // pieces.
        switch (below(16)) {
            case 0:
                return number();
            case 1:
                return quoted_piece();
            case 2:
                return url();
            case 3:
                return joined();
            case 4:
                return chance(30) ? long_word() : word();
            case 5:
                return stand_ins();
            case 6:
                return any_bytes();
            case 7:
                return word() + bytes(".,;:!?…", 1);
            default:
                return word();
        }
    }
    QString gap() {
        // One space in 80 of 100 gaps. The remaining 20 split evenly: 10 with nothing, which runs
        // two pieces together, and 10 with 1 to 8 spaces.
        if (chance(80)) return QStringLiteral(" ");
        if (chance(50)) return QString();
        return QString(1 + below(8), u' ');
    }
    QString line() {
        // One line in ten is empty and two in ten are fitted to the width; the others get a length
        // in characters.
        const int kind = below(10);
        if (kind == 0) return QString();
        if (kind <= 2) return filled();
        QString line;
        // The length is a lower limit: pieces are added whole, so with a length of 60 and 58
        // characters so far, one more piece goes in however long it is. A line starts with a gap
        // only one time in ten.
        for (const int length = 1 + below(chance(70) ? 60 : 300); line.size() < length;)
            line += (line.isEmpty() && !chance(10) ? QString() : gap()) + piece();
        if (chance(10)) line += QString(1 + below(6), u' ');
        return line;
    }
    // A line as wide as the pane, within a character, and now and then more after it.
    QString filled() {
        // Takes whole pieces while they fit. The first that does not is dropped, and single
        // letters then close the space that is left. If the very first piece is too wide, the line
        // is made of letters alone.
        QString line;
        for (;;) {
            const QString next = line + (line.isEmpty() ? QString() : gap()) + piece();
            if (metrics_.horizontalAdvance(next) > width_) break;
            line = next;
        }
        // The width is tested with the first of the 30 letters, but the one added is drawn from
        // all of them. The line may therefore end just short of the edge or, after a wider letter,
        // just past it.
        for (const QString more = letters(30, 30);
             metrics_.horizontalAdvance(line + more[0]) <= width_;)
            line += more[below(static_cast<int>(more.size()))];
        if (chance(50)) line += gap() + piece();
        return line;
    }

    std::mt19937 random_;
    QFontMetricsF metrics_;
    qreal width_;
};

// Both pictures are brought to one format, since QImage counts images of different formats as
// unequal.
QImage pixels(QWidget* field) {
    return mouse_target(field)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// How a text parts the two fields: in the lines, or in the pixels of the first screen.
enum class Aspect { lines, pixels };

struct Shown {
    QStringList lines;
    QImage image;
};

// Holds the two windows side by side for a whole run of texts: the plain field as reference and
// the last of columns() as the one under test, both made for the same Pane. Every comparison sets
// the text anew in both. ready() has to succeed before any text is compared, as the pictures are
// taken from the shown widgets.
class Bench {
public:
    explicit Bench(const Pane& pane)
        : reference_(reference_column(), pane), pane_(columns().back(), pane) {}

    bool ready() {
        return QTest::qWaitForWindowExposed(reference_.window.get()) &&
               QTest::qWaitForWindowExposed(pane_.window.get());
    }
    // The width left for text: the viewport less the document margin on both sides, so 200 with a
    // margin of 4 gives 192. The cast is unchecked and relies on the reference widget being a
    // QPlainTextEdit.
    qreal text_width() const {
        auto* edit = static_cast<QPlainTextEdit*>(reference_.widget);
        return edit->viewport()->width() - 2 * edit->document()->documentMargin();
    }
    QFont font() const { return reference_.widget->font(); }

    // The differences a text shows in one aspect; none if it shows none.
    QStringList differences(const QString& text, Aspect aspect) {
        // Both fields are set and pictured whatever the aspect, so asking for both aspects of one
        // text does this work twice.
        const Shown reference = show(reference_, text);
        const Shown pane = show(pane_, text);
        QStringList problems;
        if (aspect == Aspect::lines) {
            // Joined with nothing between them, the lines no longer tell where they start, so this
            // compares the characters alone. Where the breaks fall is left to the next call.
            differ(problems, "text", pane.lines.join(QString()), reference.lines.join(QString()));
            differ_lines(problems, pane.lines, reference.lines);
        } else if (pane.image != reference.image) {
            problems << first_difference(pane.image, reference.image);
            // For a look at them: TEXT_FIELD_IMAGES names a folder for the two pictures.
            const QString folder = qEnvironmentVariable("TEXT_FIELD_IMAGES");
            if (!folder.isEmpty()) {
                // Each later difference overwrites the files. As texts() asks once more about the
                // shortened text, and takes the pixels last, the pictures that remain are those of
                // the cut down text. The folder must exist already, as save() does not create it.
                pane.image.save(folder + QStringLiteral("/pane.png"));
                reference.image.save(folder + QStringLiteral("/plain.png"));
            }
        }
        return problems;
    }

private:
    Shown show(Field& f, const QString& text) {
        f.kind.set_text(f.widget, text);
        // Away from the field: no caret in the picture.
        f.next->setFocus();
        // Values in braces are evaluated from left to right, so the lines are read before the
        // picture is taken.
        return {f.kind.visual_lines(f.widget), pixels(f.widget)};
    }
    static QString first_difference(const QImage& pane, const QImage& reference) {
        // Has to come before the loops: they run over the size of one picture and read the same
        // positions in the other.
        if (pane.size() != reference.size())
            return QStringLiteral("pixels: the picture is %1x%2, expected %3x%4")
                .arg(pane.width())
                .arg(pane.height())
                .arg(reference.width())
                .arg(reference.height());
        // Goes row by row, so the point reported is the leftmost one in the topmost row that
        // differs. The mask drops the alpha byte: 0xff00ff00 is printed as 00ff00.
        for (int y = 0; y < pane.height(); ++y)
            for (int x = 0; x < pane.width(); ++x)
                if (pane.pixel(x, y) != reference.pixel(x, y))
                    return QStringLiteral("pixels: first at (%1,%2): #%3, expected #%4")
                        .arg(x)
                        .arg(y)
                        .arg(pane.pixel(x, y) & 0xffffff, 6, 16, QChar(u'0'))
                        .arg(reference.pixel(x, y) & 0xffffff, 6, 16, QChar(u'0'));
        // Even this empty string is added to the list by the caller, so unequal pictures count as
        // a difference without a point to name.
        return {};
    }

    Field reference_;
    Field pane_;
};

// The text cut down while it still parts the fields in the aspect: lines first, then runs of
// characters, halving the runs.
QString shrunk(Bench& bench, QString text, Aspect aspect) {
    // Each try shows the candidate in both fields again, so the number of tries sets the cost of
    // shrinking.
    const auto parts = [&](const QString& t) { return !bench.differences(t, aspect).isEmpty(); };
    // The null QChar stands for single characters. Whole lines go first because that takes far
    // fewer tries, and the second round starts from what the first left.
    for (const QChar unit : {QChar(u'\n'), QChar()}) {
        QStringList pieces;
        if (unit == u'\n') {
            pieces = text.split(u'\n');
        } else {
            for (const QChar c : text) pieces << QString(c);
        }
        const QString join = unit == u'\n' ? QStringLiteral("\n") : QString();
        // Ten pieces are tried in runs of 5, then 2, then 1. A shorter text is accepted only if it
        // still parts the fields, so what is kept in pieces does so after every step.
        for (qsizetype chunk = std::max<qsizetype>(1, pieces.size() / 2);; chunk /= 2) {
            for (qsizetype from = 0; from < pieces.size() && pieces.size() > 1;) {
                QStringList fewer = pieces;
                fewer.remove(from, std::min(chunk, pieces.size() - from));
                if (parts(fewer.join(join))) {
                    // The position stays: the pieces after the removed run have moved up to it and
                    // are tried next. Only a run that is needed is stepped over.
                    pieces = fewer;
                } else {
                    from += chunk;
                }
            }
            if (chunk <= 1) break;
        }
        text = pieces.join(join);
    }
    return text;
}

}  // namespace

// QtTest runs the private slots itself: initTestCase once before the others, and texts once for
// each row that texts_data adds.
class TextFieldTexts : public QObject {
    Q_OBJECT

private slots:
    // One of the two windows is active at a time: both are drawn in the same colours.
    void initTestCase() {
        // Set for the whole application before any Bench exists, so both windows are created with
        // it.
        QPalette colours = QApplication::palette();
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto r = static_cast<QPalette::ColorRole>(role);
            colours.setBrush(QPalette::Inactive, r, colours.brush(QPalette::Active, r));
        }
        QApplication::setPalette(colours);
    }

    void texts_data() {
        QTest::addColumn<int>("pane");
        QTest::newRow("upper") << 0;
        QTest::newRow("lower") << 1;
    }
    void texts() {
        QFETCH(int, pane);
        const Pane& p = pane == 0 ? upper : lower;
        Bench bench(p);
        QVERIFY(bench.ready());
        // The variable gives the seed before the first one. To run seed 57 alone, set
        // TEXT_FIELD_SEED to 56 and TEXT_FIELD_TEXTS to 1.
        const int first = environment_number("TEXT_FIELD_SEED", 0) + 1;
        const int count = environment_number("TEXT_FIELD_TEXTS", 2000);
        struct Found {
            int seed = 0, texts = 0;
            QString text;
        };
        // One entry for each Aspect, indexed by its value: lines is 0 and pixels is 1. A further
        // aspect needs a larger array and a place in both loops below.
        std::array<Found, 2> found;
        for (int seed = first; seed < first + count; ++seed) {
            // A new generator for each seed keeps a text independent of those before it, so a
            // reported seed can be run without the earlier ones. Font and width come from the
            // reference field, which must be on screen by then for the width to be the real one.
            const QString text =
                TextGenerator(static_cast<unsigned>(seed), bench.font(), bench.text_width()).text();
            for (const Aspect aspect : {Aspect::lines, Aspect::pixels}) {
                Found& f = found[static_cast<std::size_t>(aspect)];
                // The count goes up only for a text that shows a difference, as && stops before it
                // otherwise. The first such text replaces the whole entry, so the 1 puts back the
                // count just made; later ones are only counted.
                if (!bench.differences(text, aspect).isEmpty() && f.texts++ == 0)
                    f = {seed, 1, text};
            }
        }
        QStringList problems;
        for (const Aspect aspect : {Aspect::lines, Aspect::pixels}) {
            const Found& f = found[static_cast<std::size_t>(aspect)];
            if (f.texts == 0) continue;
            // Only the first text of each aspect is cut down, and on its own, so the two aspects
            // may end with different texts.
            const QString small = shrunk(bench, f.text, aspect);
            problems << QStringLiteral(
                            "%1 part in %2 of %3 texts; the first, seed %4, cut down to "
                            "%5:\n   %6")
                            .arg(aspect == Aspect::lines ? QStringLiteral("lines")
                                                         : QStringLiteral("pixels"))
                            .arg(f.texts)
                            .arg(count)
                            .arg(f.seed)
                            .arg(quoted(small))
                            .arg(bench.differences(small, aspect).join(QStringLiteral("\n   ")));
        }
        // In full, as QtTest cuts a long message short.
        for (const QString& problem : problems) std::printf("%s\n", qPrintable(problem));
        // Stands after both aspects are printed, because a failing QVERIFY2 returns from the
        // function at once.
        QVERIFY2(problems.isEmpty(), "the pane parts from the plain field: the texts above");
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the code moc
// generates for it is included below, where the class is already complete.
QTEST_MAIN(TextFieldTexts)
#include "text_field_texts_test.moc"
