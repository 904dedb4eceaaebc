// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QString>
#include <QTextLayout>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_view/key_map.h"
#include "platform/text_view/piece_table.h"
#include "platform/text_view/selection_units.h"
#include "platform/text_view/shown_lines.h"
#include "platform/text_view/undo_history.h"

class QMenu;
class QMimeData;

// An editable plain text of many lines that wraps at its width, for texts of any length.
//
// A text widget lays out whole paragraphs, so a line of megabytes costs seconds for each edit.
// Here the text is a piece table of shown characters ("\n" for a line break), so an edit costs
// the edit wherever it lands, and only the visual lines on screen are laid out. The line breaker
// finds where a line ends by a linear pass over a table of advances, as the platform's layout
// would; the starts of the visual lines are found lazily, only about what it shows, and after an
// edit found again only until they meet the old ones.
class LongTextEdit : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The most characters it holds: an entry that would go beyond it is refused.
    static constexpr qsizetype max_length = 64 * 1024 * 1024;

    explicit LongTextEdit(QWidget* parent = nullptr);
    ~LongTextEdit() override;

    // The text as bytes of the code page, each line break as CR LF.
    std::string GetText() const;
    void SetText(std::string_view text);

    // The text as it shows, each line break as "\n".
    QString toPlainText() const;
    QString text(qsizetype from, qsizetype to) const;
    qsizetype length() const;
    qsizetype position() const { return position_; }
    qsizetype anchor() const { return anchor_; }
    void setSelection(qsizetype anchor, qsizetype position);
    QString selectedText() const;
    bool isUndoAvailable() const { return history_.can_undo(); }
    bool isRedoAvailable() const { return history_.can_redo(); }
    void clearUndoRedoStacks();

    // How the refusal of an entry beyond max_length is told: in a box at once, or in one that
    // shows once the caller has returned, for callers that must not wait inside a box's loop.
    enum class Refusal { at_once, queued };

    // The text shown as typed, pasted or dropped, in place of the selection; one undo step.
    void enter(QStringView typed);
    void replace(qsizetype from, qsizetype to, QStringView typed,
                 Refusal refusal = Refusal::at_once);

    // Visual lines: where the one about a position begins, and where End puts the caret on it
    // (before a space the line wrapped at); where every one begins, which wraps the whole text.
    qsizetype lineStartAt(qsizetype position) {
        return shown_.line_start(shown_.line_at(position));
    }
    qsizetype lineEndAt(qsizetype position) { return shown_.caret_end(shown_.line_at(position)); }
    std::vector<qsizetype> lineStarts() { return shown_.all_line_starts(); }
    QRect cursorRect();
    QRect characterRect(qsizetype position) { return shown_.character_rect(position); }
    qsizetype positionAt(QPoint point) { return shown_.position_at(point); }

    // The word about a position, and the line of text about it without its break.
    std::pair<qsizetype, qsizetype> wordAt(qsizetype position) const;
    std::pair<qsizetype, qsizetype> textLineAt(qsizetype position) const;

    QMenu* createStandardContextMenu();
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public slots:
    void undo();
    void redo();
    void cut();
    void copy() const;
    void paste();
    void selectAll();

signals:
    void textChanged();
    void cursorPositionChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    using Step = UndoHistory::Step;

    // Writes an edit's new text, and returns where its first line break lies from the edit's
    // start, -1 for none, or breaks_unread where it did not look.
    using Pieces = std::function<qsizetype(PieceTable&)>;
    static constexpr qsizetype breaks_unread = ShownLines::breaks_unread;
    enum class Record { step, none };

    // Where an entry comes from, for the words of its refusal.
    enum class Source { keys, paste };
    void take(qsizetype from, qsizetype to, QStringView typed, Step::Kind kind, Source source,
              Refusal refusal = Refusal::at_once);
    // How assistive technology hears of an edit: as the edit it is, or as a text set whole.
    enum class News { edit, whole };
    void put(qsizetype from, qsizetype to, qsizetype most, const Pieces& pieces, Step::Kind kind,
             Record record, News news = News::edit);
    void put_shown(qsizetype from, qsizetype to, const QString& shown, Step::Kind kind);
    // How many characters may replace [from, to).
    qsizetype room(qsizetype from, qsizetype to) const;
    bool fits(qsizetype from, qsizetype to, qsizetype added, Source source, Refusal refusal);
    void press(QKeyEvent* event);
    void move(KeyAction action);
    void offer_selection() const;
    void delete_key(bool forward, bool words);
    void delete_to_line_end();
    // How a move is told to assistive technology, in the order the platform's widget tells it:
    // - key: the caret where it moved, then the selection, always where the key selects;
    // - press: the caret where it moved, then the selection where it changed;
    // - drag: the same, then the selection once more;
    // - double_click: the selection where it changed, then the caret, moved or not;
    // - selection_first: a cursor set whole, as by a page key or a click inside a selection:
    //   the selection where it changed, then the caret where it moved;
    // - taken_back: the same, and the caret once more, as Shift+click takes back the word or
    //   the line clicked before;
    // - extended: the selection, then the caret where it moved, as Shift+click extends it;
    // - untold: nothing, for now.
    enum class Told {
        key,
        press,
        drag,
        double_click,
        selection_first,
        taken_back,
        extended,
        untold
    };
    enum class Scroll { to_caret, none };
    void move_to(qsizetype position, bool keep_anchor, bool keep_x = false, Told told = Told::key,
                 Scroll scroll = Scroll::to_caret);
    void move_to_after_undo(qsizetype began, qsizetype caret);
    void tell_selection(bool always);
    void tell_caret();
    void page(bool down, bool select);
    void show_caret();
    void keeping_view(const std::function<void()>& edit);
    void select_to(QPoint point);
    void drag_selection();
    void scroll_towards_pointer();
    void paste_primary(QPoint point);
    bool near_the_double_click(QPoint point);
    void extend_by_line(qsizetype at);
    void extend_by_word(qsizetype at, qreal x);
    void insert_mime(const QMimeData* source, qsizetype at);
    QMimeData* selection_mime() const;
    std::pair<qsizetype, qsizetype> surrounding() const;

    void ensure_visible() { shown_.show(position_); }
    qreal cursor_x();

    void restart_blink();
    void update_caret();

    PieceTable text_;
    ShownLines shown_{text_};
    qsizetype position_ = 0;
    qsizetype anchor_ = 0;

    UndoHistory history_;
    qreal wanted_x_ = -1;
    // Where on the screen the caret was when a run of pages began.
    qreal paging_y_ = 0;
    bool paging_y_kept_ = false;
    // The next edit keeps the platform's caret where it stands, at the edit's start.
    bool caret_kept_at_edit_ = false;

    // Mouse: selecting by characters, words or lines, and dragging the selection.
    enum class Unit { character, word, line } unit_ = Unit::character;
    std::pair<qsizetype, qsizetype> unit_anchor_{0, 0};
    bool selecting_ = false;
    bool may_drag_ = false;
    // The selection, anchor and caret, as assistive technology last heard of it. Some moves
    // drop a selection without news, as in the platform's widget, and a later one tells it.
    std::pair<qsizetype, qsizetype> told_selection_{0, 0};
    QPoint press_point_;
    QBasicTimer triple_click_;
    QBasicTimer scroll_timer_;
    // The word a double click selected and the line a triple click did, which Shift+click
    // extends by, as the platform's text widget keeps them: the word until a plain click, the
    // line until the next triple click; each follows edits.
    static constexpr std::pair<qsizetype, qsizetype> none = selection_units::none;
    std::pair<qsizetype, qsizetype> clicked_word_ = none;
    std::pair<qsizetype, qsizetype> clicked_line_ = none;
    // The column Up and Down keep once a Shift+click takes back the line a triple click
    // selected: where that selection ended when it was made.
    qreal clicked_line_x_ = -1;
    // Where the last double click was, and where the view's top then lay in the text. The
    // platform's widget measures the way to a triple click in the text's own coordinates, so
    // that a view scrolled between counts.
    QPoint double_click_point_;
    qreal double_click_view_y_ = 0;
    qsizetype drop_position_ = -1;

    QString preedit_;
    QList<QTextLayout::FormatRange> preedit_formats_;
    int preedit_caret_ = 0;
    bool preedit_caret_shown_ = true;
    QBasicTimer blink_;
    bool caret_shown_ = false;
};
