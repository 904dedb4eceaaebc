// SPDX-License-Identifier: MIT
// How a word or a line the mouse selected follows an edit, beside the platform's text cursor
// holding the same selection.
#include "platform/text_view/selection_units.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <random>

class SelectionUnitsTest : public QObject {
    Q_OBJECT

private slots:
    // Edits before, across, inside and after a stretch, at its edges, and empty ones that only
    // insert, in texts of up to 30 characters; every other one a selection made backwards and
    // deleted, then put back by undoing that: the platform's document puts it back keeping the
    // cursors at its start.
    void a_stretch_follows_an_edit_as_the_platform_cursor_does() {
        std::mt19937 random(11);
        const auto upto = [&](qsizetype n) {
            return std::uniform_int_distribution<qsizetype>(0, n)(random);
        };
        for (int trial = 0; trial < 20000; ++trial) {
            const bool undone = trial % 2;
            const qsizetype size = 1 + upto(29);
            const qsizetype start = upto(size - 1);
            const qsizetype end = start + 1 + upto(size - start - 1);
            const qsizetype from = upto(size - (undone ? 1 : 0));
            const qsizetype to = from + (undone ? 1 : 0) + upto(size - from - (undone ? 1 : 0));
            const qsizetype added = upto(4);
            if (from == to && added == 0) continue;
            QTextDocument document(QString(size, u'x'));
            QTextCursor kept(&document);
            kept.setPosition(static_cast<int>(start));
            kept.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
            QTextCursor edit(&document);
            edit.setPosition(static_cast<int>(undone ? to : from));
            edit.setPosition(static_cast<int>(undone ? from : to), QTextCursor::KeepAnchor);
            selection_units::Stretch followed{start, end};
            if (undone) {
                edit.removeSelectedText();
                document.undo();
                followed = selection_units::follow_edit(followed, from, to, 0, true);
                followed = selection_units::follow_edit(followed, from, from, to - from, true);
            } else {
                edit.insertText(QString(added, u'y'));
                followed = selection_units::follow_edit(followed, from, to, added, false);
            }
            const selection_units::Stretch expected =
                kept.anchor() < kept.position()
                    ? selection_units::Stretch{kept.anchor(), kept.position()}
                    : selection_units::none;
            QVERIFY2(followed == expected,
                     qPrintable(QStringLiteral("[%1, %2) in %3, [%4, %5) %6: got [%7, %8), "
                                               "the platform's cursor [%9, %10)")
                                    .arg(start)
                                    .arg(end)
                                    .arg(size)
                                    .arg(from)
                                    .arg(to)
                                    .arg(undone ? QStringLiteral("deleted and put back")
                                                : QStringLiteral("became %1").arg(added))
                                    .arg(followed.first)
                                    .arg(followed.second)
                                    .arg(expected.first)
                                    .arg(expected.second)));
        }
    }
};

QTEST_MAIN(SelectionUnitsTest)
#include "selection_units_test.moc"
