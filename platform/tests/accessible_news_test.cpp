// SPDX-License-Identifier: MIT
// What a view tells a screen reader of an edit, beside what the platform's plain text widget
// tells of the same edit made as its own keys and paste make it, on generated texts of lines,
// empty ones among them.
#include "platform/text_view/accessible_news.h"

#include <QPlainTextEdit>
#include <QWidget>
#include <random>

#include "platform/tests/text_field_driver.h"
#include "platform/text_view/piece_table.h"

namespace {

// What a screen reader heard of the text's changes: the caret's and the selection's news
// aside, which the view tells apart from an edit.
QStringList changes_heard() {
    QStringList changes;
    for (QString event : Recorder::events)
        if (!event.startsWith(u"caret") && !event.startsWith(u"selection"))
            changes << event.replace(QChar::ParagraphSeparator, u'\n');
    Recorder::events.clear();
    return changes;
}

// How a user makes the edit in the platform's widget: typing, Return, a paste, or Delete.
enum class Entry { typed, line_break, pasted, deleted };

struct Edit {
    qsizetype from;
    qsizetype to;
    QString written;
    Entry entry;
};

QString generated_text(std::mt19937& random) {
    static const QString pieces[] = {"ab", "c", " ", "\n", "\n\n", "xyz "};
    std::uniform_int_distribution<int> pick(0, std::size(pieces) - 1);
    QString text;
    for (int n = std::uniform_int_distribution<int>(0, 8)(random); n > 0; --n)
        text += pieces[pick(random)];
    return text;
}

Edit generated_edit(std::mt19937& random, qsizetype length) {
    static const QString pasted[] = {"p", "pq", "\n", "p\n", "\np", "p\nq", "\n\n", "pq\n\nr\n"};
    std::uniform_int_distribution<qsizetype> at(0, length);
    qsizetype from = at(random);
    qsizetype to = random() % 3 == 0 ? at(random) : from;
    if (to < from) std::swap(from, to);
    switch (random() % 4) {
        case 0:
            return {from, to, QStringLiteral("k"), Entry::typed};
        case 1:
            return {from, to, QStringLiteral("\n"), Entry::line_break};
        case 2:
            return {from, to, pasted[random() % std::size(pasted)], Entry::pasted};
        default:
            // With nothing selected, Delete takes the character after the caret.
            return {from, from == to ? std::min(from + 1, length) : to, QString(), Entry::deleted};
    }
}

// Where the platform's document tells an entry by the character formats its paragraphs came
// in with, which a plain text set whole does not have: a paste or a line break at a line's
// start, a line break on an empty line or over a selection. The generated sessions judge those
// on texts that came in as a user's do.
bool told_by_formats(const QString& text, const Edit& edit) {
    const bool line_start = edit.from == 0 || text[edit.from - 1] == u'\n';
    switch (edit.entry) {
        case Entry::typed:
        case Entry::deleted:
            return false;
        case Entry::line_break:
            return edit.from != edit.to ||
                   (line_start && (edit.from == text.size() || text[edit.from] == u'\n'));
        case Entry::pasted:
            return line_start;
    }
    return true;
}

// The edit as a user makes it in the platform's widget: the selection, then the key or the
// paste.
void make_in_the_platform_widget(QPlainTextEdit& plain, const Edit& edit) {
    QTest::keyClick(&plain, Qt::Key_Home, Qt::ControlModifier);
    for (qsizetype n = 0; n < edit.from; ++n) QTest::keyClick(&plain, Qt::Key_Right);
    // Delete with nothing selected takes what follows the caret on its own.
    const qsizetype selected_to =
        edit.entry == Entry::deleted && edit.to == edit.from + 1 ? edit.from : edit.to;
    for (qsizetype n = edit.from; n < selected_to; ++n)
        QTest::keyClick(&plain, Qt::Key_Right, Qt::ShiftModifier);
    Recorder::events.clear();
    switch (edit.entry) {
        case Entry::typed:
            QTest::keyClicks(&plain, edit.written);
            break;
        case Entry::line_break:
            QTest::keyClick(&plain, Qt::Key_Return);
            break;
        case Entry::pasted:
            QApplication::clipboard()->setText(edit.written);
            QTest::keyClick(&plain, Qt::Key_V, Qt::ControlModifier);
            break;
        case Entry::deleted:
            QTest::keyClick(&plain, Qt::Key_Delete);
            break;
    }
}

QString shown(QString text) {
    return QStringLiteral("\"%1\"").arg(text.replace(u'\n', u'|'));
}

}  // namespace

class AccessibleNewsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(listen_as_screen_reader());
        QVERIFY(accessible_news::listening());
    }

    void an_entry_is_told_as_the_platform_widget_tells_it() {
        std::mt19937 random(5);
        QPlainTextEdit plain;
        // A widget, which the platform's accessibility has an interface for.
        QWidget view;
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        int compared = 0;
        for (int trial = 0; trial < 3000; ++trial) {
            const QString text = generated_text(random);
            const Edit edit = generated_edit(random, text.size());
            // Delete at the text's end changes nothing, and the view tells nothing of it.
            if (edit.from == edit.to && edit.written.isEmpty()) continue;
            if (told_by_formats(text, edit)) continue;
            ++compared;
            plain.setPlainText(text);
            Recorder::watched = &plain;
            make_in_the_platform_widget(plain, edit);
            // The platform's document holds a paragraph separator where the view holds a line
            // break, and tells that.
            const QStringList expected = changes_heard();

            PieceTable buffer;
            buffer.open(0, 0, text.size());
            buffer.write(text);
            buffer.close();
            const QString removed = buffer.slice(edit.from, edit.to);
            buffer.open(edit.from, edit.to, edit.written.size());
            buffer.write(edit.written);
            buffer.close();
            Recorder::watched = &view;
            Recorder::events.clear();
            accessible_news::change(&view, buffer, edit.from, removed, edit.written.size(), true);
            const QStringList heard = changes_heard();
            QVERIFY2(heard == expected,
                     qPrintable(QStringLiteral("[%1, %2) of %3 to %4: told %5, the plain field %6")
                                    .arg(edit.from)
                                    .arg(edit.to)
                                    .arg(shown(text))
                                    .arg(shown(edit.written))
                                    .arg(heard.join(u"; "))
                                    .arg(expected.join(u"; "))));
        }
        QVERIFY2(compared > 1000, qPrintable(QString::number(compared)));
    }
};

QTEST_MAIN(AccessibleNewsTest)
#include "accessible_news_test.moc"
