// SPDX-License-Identifier: MIT
#include "platform/text_view/accessible_news.h"

#include <QAccessible>
#include <algorithm>

#include "platform/text_view/piece_table.h"

namespace accessible_news {

bool listening() {
    return QAccessible::isActive();
}

void caret(QObject* view, qsizetype position) {
    if (!listening()) return;
    QAccessibleTextCursorEvent event(view, static_cast<int>(position));
    QAccessible::updateAccessibility(&event);
}

void selection(QObject* view, qsizetype anchor, qsizetype position) {
    if (!listening()) return;
    QAccessibleTextSelectionEvent event(view, static_cast<int>(anchor), static_cast<int>(position));
    QAccessible::updateAccessibility(&event);
}

// Lines pasted at the start of a line are told as that line taken out and put back with them in
// front, its break (or the text's end) counted.
void change(QObject* view, const PieceTable& text, qsizetype from, const QString& removed,
            qsizetype added, bool entered) {
    if (!listening()) return;
    const auto at = static_cast<int>(from);
    const qsizetype after = from + added;
    const bool line_start = from == 0 || text.at(from - 1) == u'\n';
    // A line break entered on an empty line (not redone): the platform's document first tells
    // that line as changed, with the character after it (none at the text's end).
    if (entered && removed.isEmpty() && added == 1 && text.at(from) == u'\n' && line_start &&
        (after == text.size() || text.at(after) == u'\n')) {
        QAccessibleTextUpdateEvent empty(view, at, QStringLiteral(" "),
                                         text.slice(after, std::min(after + 1, text.size())));
        QAccessible::updateAccessibility(&empty);
    }
    if (entered && removed.isEmpty() && added > 1 && line_start &&
        text.index_of(u'\n', from, after) >= 0) {
        qsizetype end = after;
        while (end < text.size() && text.at(end) != u'\n') ++end;
        const qsizetype line = end - after + 1;
        QAccessibleTextUpdateEvent event(view, at, QString(line, u' '),
                                         text.slice(from, after + line));
        QAccessible::updateAccessibility(&event);
    } else if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(view, at, text.slice(from, after));
        QAccessible::updateAccessibility(&event);
    } else if (added == 0) {
        QAccessibleTextRemoveEvent event(view, at, removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(view, at, removed, text.slice(from, after));
        QAccessible::updateAccessibility(&event);
    }
}

// The old text taken out with the text's end counted, then the new one put in (an empty one
// before).
void whole(QObject* view, const PieceTable& text, qsizetype removed, qsizetype added,
           bool had_selection) {
    if (!listening()) return;
    QAccessibleTextRemoveEvent gone(view, 0, QString(removed + 1, u' '));
    QAccessibleTextInsertEvent put_in(view, 0, text.slice(0, added));
    if (added == 0) {
        QAccessible::updateAccessibility(&put_in);
        if (had_selection) selection(view, 0, 0);
        QAccessible::updateAccessibility(&gone);
        return;
    }
    QAccessible::updateAccessibility(&gone);
    QAccessible::updateAccessibility(&put_in);
    if (had_selection) selection(view, -1, -1);
}

}  // namespace accessible_news
