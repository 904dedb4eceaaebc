// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>
#include <utility>

class LongTextEdit;

// What assistive technology reads and edits of a LongTextEdit: the text as the view holds it,
// "\n" for a line break, offsets as the caret counts them. It reaches the view only through its
// public face. Each entry point is guarded, since it is called from inside the toolkit, and an
// edit it makes tells a refusal only once the call has returned.
class LongTextEditAccessible : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
public:
    explicit LongTextEditAccessible(LongTextEdit* edit);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;

    // Text
    void selection(int index, int* start, int* end) const override;
    int selectionCount() const override;
    void addSelection(int start, int end) override;
    void removeSelection(int index) override;
    void setSelection(int index, int start, int end) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int start, int end) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int start, int end) override;
    QString attributes(int offset, int* start, int* end) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override;

    // Editable text
    void deleteText(int start, int end) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int start, int end, const QString& text) override;

private:
    LongTextEdit* edit() const;
    std::pair<qsizetype, qsizetype> boundaries(int offset,
                                               QAccessible::TextBoundaryType type) const;
    QString text_at(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const;
};

// Makes the toolkit ask LongTextEditAccessible for every LongTextEdit. Each view calls it as it
// is made; only the first call installs.
void install_text_view_accessibility();
