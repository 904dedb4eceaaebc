// SPDX-License-Identifier: MIT
#include "platform/text_view/accessible.h"

#include <QAccessible>
#include <algorithm>

#include "platform/guard.h"
#include "platform/long_text_edit.h"

// Answers the toolkit's accessibility queries about a LongTextEdit and turns its requests to
// select or edit into calls on that view. A factory, registered once, wraps the view in this
// adapter, and interface_cast() then hands out the adapter's text and editing faces. Nothing about
// the text is stored here, so an answer reflects the view at the moment of the call. Queries for a
// character, word or line go through boundaries(), which finds the stretch, and text_at(), which
// reads it; edits all end in the view's replace().
LongTextEditAccessible::LongTextEditAccessible(LongTextEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText) {}

// The cast is unchecked. It holds because the constructor accepts nothing but a LongTextEdit.
LongTextEdit* LongTextEditAccessible::edit() const {
    return static_cast<LongTextEdit*>(widget());
}

void* LongTextEditAccessible::interface_cast(QAccessible::InterfaceType type) {
    return Guarded(static_cast<void*>(nullptr), [&]() -> void* {
        // Each base class has its own address within the object, so `this` is cast to the
        // interface asked for before it becomes a void pointer. Returning plain `this` would make
        // the caller use the wrong base.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    });
}

QAccessible::State LongTextEditAccessible::state() const {
    return Guarded(QAccessible::State(), [&] {
        // Starts from the widget's general state, such as focus and visibility, and only adds to
        // it.
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.multiLine = true;
        state.selectableText = true;
        state.focusable = true;
        return state;
    });
}

QString LongTextEditAccessible::text(QAccessible::Text kind) const {
    return Guarded(QString(), [&] {
        // The value of a text field is its whole text; the name, description and other kinds come
        // from the widget.
        if (kind == QAccessible::Value) return edit()->toPlainText();
        return QAccessibleWidget::text(kind);
    });
}

// ---- Text ----

void LongTextEditAccessible::selection(int index, int* start, int* end) const {
    *start = *end = 0;
    // The outputs are set beforehand, so they read 0, 0 for an index other than 0 and where
    // nothing is selected.
    Guarded([&] {
        const LongTextEdit* view = edit();
        // The anchor may stand after the caret, hence the ordering below: anchor 9 and caret 4 are
        // reported as 4 to 9.
        if (index != 0 || view->anchor() == view->position()) return;
        *start = static_cast<int>(std::min(view->anchor(), view->position()));
        *end = static_cast<int>(std::max(view->anchor(), view->position()));
    });
}

int LongTextEditAccessible::selectionCount() const {
    return Guarded(0, [&] { return edit()->anchor() != edit()->position() ? 1 : 0; });
}

// The view has one selection, so adding one replaces it. The guard is in setSelection().
void LongTextEditAccessible::addSelection(int start, int end) {
    setSelection(0, start, end);
}

void LongTextEditAccessible::removeSelection(int index) {
    Guarded([&] {
        // Both ends go to the caret, so the selection is dropped and the caret stays where it is.
        if (index == 0) edit()->setSelection(edit()->position(), edit()->position());
    });
}

void LongTextEditAccessible::setSelection(int index, int start, int end) {
    Guarded([&] {
        if (index == 0) edit()->setSelection(start, end);
    });
}

int LongTextEditAccessible::cursorPosition() const {
    return Guarded(0, [&] { return static_cast<int>(edit()->position()); });
}

void LongTextEditAccessible::setCursorPosition(int position) {
    Guarded([&] { edit()->setSelection(position, position); });
}

QString LongTextEditAccessible::text(int start, int end) const {
    return Guarded(QString(), [&] { return edit()->text(start, end); });
}

int LongTextEditAccessible::characterCount() const {
    return Guarded(0, [&] { return static_cast<int>(edit()->length()); });
}

QRect LongTextEditAccessible::characterRect(int offset) const {
    return Guarded(QRect(), [&] {
        // The view answers in viewport coordinates and the toolkit expects screen ones. Only the
        // corner needs mapping, as the size is the same in both.
        const QRect local = edit()->characterRect(offset);
        return QRect(edit()->viewport()->mapToGlobal(local.topLeft()), local.size());
    });
}

int LongTextEditAccessible::offsetAtPoint(const QPoint& point) const {
    return Guarded(-1, [&] {
        // The reverse of characterRect(): from the screen to the viewport, then to a text
        // position.
        return static_cast<int>(edit()->positionAt(edit()->viewport()->mapFromGlobal(point)));
    });
}

void LongTextEditAccessible::scrollToSubstring(int start, int /*end*/) {
    // Works by placing the caret at the start of the stretch, which also drops a selection. The
    // end plays no part.
    Guarded([&] { edit()->setSelection(start, start); });
}

QString LongTextEditAccessible::attributes(int /*offset*/, int* start, int* end) const {
    *start = 0;
    *end = 0;
    // No attributes are reported, and the empty answer covers the whole text as one stretch,
    // whatever the offset.
    Guarded([&] { *end = static_cast<int>(edit()->length()); });
    return QString();
}

QString LongTextEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type,
                                             int* start, int* end) const {
    *start = *end = -1;
    return Guarded(QString(), [&] { return text_at(offset, type, start, end); });
}

// The stretch before is the one at the offset before this stretch's start, the one after the one
// at its end, as the platform's text widget finds them.
QString LongTextEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type,
                                                 int* start, int* end) const {
    *start = *end = -1;
    return Guarded(QString(), [&] {
        // Stepping one back from the start lands in the stretch before. In "ab\ncd", a paragraph
        // query at 4 finds 3 to 5, so position 2 is looked up, giving "ab". Where the stretch
        // starts at 0 there is nothing before it, and the offset itself is looked up.
        const qsizetype from = boundaries(offset, type).first;
        return text_at(static_cast<int>(from > 0 ? from - 1 : offset), type, start, end);
    });
}

QString LongTextEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type,
                                                int* start, int* end) const {
    *start = *end = -1;
    return Guarded(QString(), [&] {
        // The end is exclusive, so for a character at 4 it is 5, and the character at 5 is
        // returned. At the text's end that is an empty stretch.
        return text_at(static_cast<int>(boundaries(offset, type).second), type, start, end);
    });
}

QString LongTextEditAccessible::text_at(int offset, QAccessible::TextBoundaryType type, int* start,
                                        int* end) const {
    // Unguarded, like boundaries(): the public methods that call it hold the guard.
    const auto [from, to] = boundaries(offset, type);
    *start = static_cast<int>(from);
    *end = static_cast<int>(to);
    return edit()->text(from, to);
}

// The stretches a screen reader asks for, as the platform's text widget gives them: a line on
// screen from its start to where End would go, a paragraph (or sentence) a line of text without
// its break, a word from its start to its end.
std::pair<qsizetype, qsizetype> LongTextEditAccessible::boundaries(
    int offset, QAccessible::TextBoundaryType type) const {
    const qsizetype n = edit()->length();
    // An offset from outside may be negative or past the end, and is pulled to 0 or n. The value n
    // is kept, being the caret's place after the last character. Clamp needs all three arguments
    // of one type, hence the conversions.
    const qsizetype at = std::clamp(qsizetype{offset}, qsizetype{0}, n);
    switch (type) {
        case QAccessible::CharBoundary:
            // At n this is n to n, an empty stretch, so nothing is read past the end.
            return {at, std::min(at + 1, n)};
        case QAccessible::WordBoundary:
            return edit()->wordAt(at);
        case QAccessible::LineBoundary: {
            return {edit()->lineStartAt(at), edit()->lineEndAt(at)};
        }
        case QAccessible::NoBoundary:
            return {0, n};
        default:
            return edit()->textLineAt(at);
    }
}

// ---- Editable text ----

// A screen reader waits inside these calls: a refusal is told once they have returned.

void LongTextEditAccessible::deleteText(int start, int end) {
    // A deletion is a replacement by nothing, and the insertion below is a replacement of the
    // empty stretch at its offset.
    Guarded([&] { edit()->replace(start, end, QString(), LongTextEdit::Refusal::queued); });
}

void LongTextEditAccessible::insertText(int offset, const QString& text) {
    Guarded([&] { edit()->replace(offset, offset, text, LongTextEdit::Refusal::queued); });
}

void LongTextEditAccessible::replaceText(int start, int end, const QString& text) {
    Guarded([&] { edit()->replace(start, end, text, LongTextEdit::Refusal::queued); });
}

namespace {

QAccessibleInterface* accessible_for(const QString& /*key*/, QObject* object) {
    return Guarded(static_cast<QAccessibleInterface*>(nullptr), [&]() -> QAccessibleInterface* {
        // The toolkit asks about objects of other classes too. The cast gives null for those, and
        // the null answer leaves them to other factories. The toolkit takes over the adapter made
        // here.
        if (auto* edit = qobject_cast<LongTextEdit*>(object))
            return new LongTextEditAccessible(edit);
        return nullptr;
    });
}

}  // namespace

void install_text_view_accessibility() {
    // A local static is initialised once, even with several threads calling. The comma gives the
    // call, which returns nothing, a value to initialise it with.
    static const bool installed = (QAccessible::installFactory(accessible_for), true);
    (void)installed;
}
