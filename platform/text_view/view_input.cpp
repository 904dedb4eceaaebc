// SPDX-License-Identifier: MIT
// The view: input methods.
#include <QInputMethodEvent>
#include <QTextLayout>
#include <algorithm>

#include "platform/guard.h"
#include "platform/long_text_edit.h"
#include "platform/text_view/words.h"

// ---- Input methods ----

void LongTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    Guarded([&] {
        const QString commit = event->commitString();
        // An event that only updates the composition skips this, so the text and the selection
        // stay as they are. An empty commit with a replacement length still goes through, as a
        // plain deletion.
        if (!commit.isEmpty() || event->replacementLength() > 0) {
            qsizetype from = std::min(anchor_, position_);
            qsizetype to = std::max(anchor_, position_);
            if (event->replacementLength() > 0 || event->replacementStart() != 0) {
                // The replacement start counts from the caret and may be negative: with the caret
                // at 10, a start of -3 and a length of 2 replace 7 to 9, whatever is selected.
                from = std::clamp(position_ + event->replacementStart(), qsizetype{0}, length());
                to = std::clamp(from + event->replacementLength(), from, length());
            }
            take(from, to, commit, from == to ? Step::typing : Step::other, Source::keys);
        }
        // The text being composed, drawn at the caret as the input method formats it.
        preedit_ = event->preeditString();
        // Formats are appended below, so those of the previous event must go first.
        preedit_formats_.clear();
        // Without a cursor attribute the caret shows at the end of the composed text; an attribute
        // of length 0 hides it.
        preedit_caret_ = static_cast<int>(preedit_.size());
        preedit_caret_shown_ = true;
        for (const QInputMethodEvent::Attribute& a : event->attributes()) {
            if (a.type == QInputMethodEvent::Cursor) {
                preedit_caret_ = a.start;
                preedit_caret_shown_ = a.length != 0;
            } else if (a.type == QInputMethodEvent::TextFormat) {
                const QTextCharFormat format = a.value.value<QTextFormat>().toCharFormat();
                // A text format that is not a character format converts to an invalid one and is
                // dropped.
                if (format.isValid()) preedit_formats_.append({a.start, a.length, format});
            }
        }
        viewport()->update();
        event->accept();
    });
}

// The caret's line as an input method reads it, but no further either side of the caret than
// the platform's text widget offers before and after its caret: a query, asked at every
// keystroke, costs as little in a line of megabytes.
std::pair<qsizetype, qsizetype> LongTextEdit::surrounding() const {
    constexpr qsizetype reach = 1024;
    return logical_line_at(text_, position_, reach);
}

QVariant LongTextEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    return Guarded(QVariant(), [&]() -> QVariant {
        auto* self = const_cast<LongTextEdit*>(this);
        switch (query) {
            case Qt::ImEnabled:
                return true;
            case Qt::ImCursorRectangle:
                return self->cursorRect();
            case Qt::ImFont:
                return font();
            case Qt::ImCursorPosition:
                return static_cast<int>(position_ - surrounding().first);
            case Qt::ImAnchorPosition:
                return static_cast<int>(anchor_ - surrounding().first);
            case Qt::ImSurroundingText: {
                const auto [start, end] = surrounding();
                return text(start, end);
            }
            case Qt::ImCurrentSelection:
                return selectedText();
            case Qt::ImHints:
                return static_cast<int>(Qt::ImhMultiLine);
            default:
                return QAbstractScrollArea::inputMethodQuery(query);
        }
    });
}
