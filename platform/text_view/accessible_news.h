// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class PieceTable;
class QObject;

// What a text view tells assistive technology of its edits, its caret and its selection, told
// as the platform's text widget tells it. Nothing is sent, and no text is read, while no
// assistive technology listens.
namespace accessible_news {

bool listening();

void caret(QObject* view, qsizetype position);
// The selection from its anchor to the caret; an empty one where it was dropped, and -1, -1
// where the text it stood in went.
void selection(QObject* view, qsizetype anchor, qsizetype position);

// [from, from + removed.size()) of the text became [from, from + added): an insertion, a
// removal, or both as one update; `entered` for an edit typed or pasted, not undone or redone.
void change(QObject* view, const PieceTable& text, qsizetype from, const QString& removed,
            qsizetype added, bool entered);
// A text of `removed` characters replaced whole by the text's `added`. A selection told before
// is told gone: to the empty text's start, or to no place while a text goes in.
void whole(QObject* view, const PieceTable& text, qsizetype removed, qsizetype added,
           bool had_selection);

}  // namespace accessible_news
