// SPDX-License-Identifier: MIT
#pragma once

// How the text field table reaches one kind of field. The table itself drives a field only with
// real events and reads it as a user does (the clipboard) or as a screen reader does (the
// accessible text interface); what it cannot learn that way, a kind of field tells here. A kind
// that leaves an entry empty gets the screen reader's reading of it.
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QFont>
#include <QPlainTextEdit>
#include <QRect>
#include <QStringList>
#include <QTextBlock>
#include <QTextLayout>
#include <functional>
#include <string>
#include <utility>

#include "platform/code_page.h"
#include "platform/long_text_edit.h"
#include "platform/memo.h"

struct FieldKind {
    // An empty field in the given font, set up as a pane: wrapped at its width, Tab moves on.
    std::function<QWidget*(const QFont&)> make;
    // A text put in by the program rather than the user, with no edit history. Empty: the
    // field has no such call, and only pasting puts a text in.
    std::function<void(QWidget*, const QString&)> set_text;
    // Forgets the edit history, so that the paste that set a text up is no part of a row's undo.
    std::function<void(QWidget*)> forget_history;
    // The caret and the anchor, as offsets into the text the user sees (a line break is one).
    std::function<std::pair<int, int>(QWidget*)> caret;
    // Puts the caret there and scrolls it into view, as arrow keys would.
    std::function<void(QWidget*, int offset)> place;
    // The box of the character at an offset, in the coordinates of the widget the mouse meets.
    std::function<QRect(QWidget*, int offset)> character;
    // The offset of the character at a point of the widget the mouse meets.
    std::function<int(QWidget*, QPoint)> offset_at;
    // The lines on screen, top to bottom, with "\n" after each line that a line break ends.
    std::function<QStringList(QWidget*)> visual_lines;
    // The text as the program reads it, where the field has such a call.
    std::function<std::string(QWidget*)> bytes;
};

// The widget that mouse events go to.
inline QWidget* mouse_target(QWidget* field) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(field)) return area->viewport();
    return field;
}

inline QAccessibleTextInterface* accessible_text(QWidget* field) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
    return face ? face->textInterface() : nullptr;
}

namespace text_field_detail {

// In a plain QPlainTextEdit each block is a line, and a document position an offset.
inline FieldKind plain_text_edit_kind(std::function<QPlainTextEdit*()> make) {
    const auto edit = [](QWidget* w) { return static_cast<QPlainTextEdit*>(w); };
    FieldKind kind;
    kind.make = [make](const QFont& font) {
        QPlainTextEdit* e = make();
        e->setFont(font);
        return e;
    };
    kind.set_text = [edit](QWidget* w, const QString& text) { edit(w)->setPlainText(text); };
    kind.forget_history = [edit](QWidget* w) { edit(w)->document()->clearUndoRedoStacks(); };
    kind.caret = [edit](QWidget* w) {
        const QTextCursor c = edit(w)->textCursor();
        return std::pair{c.position(), c.anchor()};
    };
    kind.place = [edit](QWidget* w, int offset) {
        QTextCursor c = edit(w)->textCursor();
        c.setPosition(offset);
        edit(w)->setTextCursor(c);
        edit(w)->ensureCursorVisible();
    };
    kind.character = [edit](QWidget* w, int offset) {
        QTextCursor c(edit(w)->document());
        c.setPosition(offset);
        const QRect caret = edit(w)->cursorRect(c);
        return QRect(caret.left(), caret.top(), 2, caret.height());
    };
    // Its accessible interface answers no point at all.
    kind.offset_at = [edit](QWidget* w, QPoint at) {
        return edit(w)->cursorForPosition(at).position();
    };
    kind.visual_lines = [edit](QWidget* w) {
        QStringList lines;
        QTextDocument* doc = edit(w)->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            doc->documentLayout()->blockBoundingRect(b);  // lays the block out if it is not yet
            const QString text = b.text();
            const QTextLayout* layout = b.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                lines << text.mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength());
            }
            if (b.next().isValid()) lines.back() += u'\n';
        }
        return lines;
    };
    return kind;
}

}  // namespace text_field_detail

// A plain Qt field of the same size and font, set up as the panes are: what a pane must match.
inline FieldKind reference_field() {
    return text_field_detail::plain_text_edit_kind([] {
        auto* e = new QPlainTextEdit;
        e->setTabChangesFocus(true);
        e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        e->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return e;
    });
}

// A view of our own over a long text: the pane, or the view alone.
inline FieldKind long_text_field(std::function<LongTextEdit*()> make) {
    const auto view = [](QWidget* w) { return static_cast<LongTextEdit*>(w); };
    FieldKind kind;
    kind.make = [make](const QFont& font) {
        LongTextEdit* v = make();
        v->setFont(font);
        return v;
    };
    kind.set_text = [view](QWidget* w, const QString& text) {
        view(w)->SetText(display_to_bytes(text));
    };
    kind.forget_history = [view](QWidget* w) { view(w)->clearUndoRedoStacks(); };
    // The caret, the anchor and the characters' boxes are read as a screen reader reads them.
    kind.visual_lines = [view](QWidget* w) {
        LongTextEdit* v = view(w);
        QStringList lines;
        const std::vector<qsizetype> starts = v->lineStarts();
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : v->length();
            lines << v->text(starts[i], end);
        }
        return lines;
    };
    kind.bytes = [view](QWidget* w) { return view(w)->GetText(); };
    return kind;
}

// The pane.
inline FieldKind memo_field() {
    return long_text_field([] { return new TMemo; });
}

// What a kind leaves empty is read as a screen reader reads it.
inline FieldKind with_defaults(FieldKind kind) {
    if (!kind.caret) {
        kind.caret = [](QWidget* w) {
            QAccessibleTextInterface* text = accessible_text(w);
            int start = 0, end = 0;
            const int position = text->cursorPosition();
            if (text->selectionCount() == 0) return std::pair{position, position};
            text->selection(0, &start, &end);
            return std::pair{position, position == start ? end : start};
        };
    }
    if (!kind.place) {
        kind.place = [](QWidget* w, int offset) { accessible_text(w)->setCursorPosition(offset); };
    }
    if (!kind.character) {
        kind.character = [](QWidget* w, int offset) {
            const QRect screen = accessible_text(w)->characterRect(offset);
            return QRect(mouse_target(w)->mapFromGlobal(screen.topLeft()), screen.size());
        };
    }
    if (!kind.offset_at) {
        kind.offset_at = [](QWidget* w, QPoint at) {
            return accessible_text(w)->offsetAtPoint(mouse_target(w)->mapToGlobal(at));
        };
    }
    if (!kind.visual_lines) {
        kind.visual_lines = [](QWidget* w) {
            QAccessibleTextInterface* text = accessible_text(w);
            QStringList lines;
            const int count = text->characterCount();
            for (int at = 0; at < count;) {
                int start = 0, end = 0;
                text->textAtOffset(at, QAccessible::LineBoundary, &start, &end);
                if (end <= at) end = at + 1;
                lines << text->text(at, end);
                at = end;
            }
            return lines;
        };
    }
    return kind;
}
