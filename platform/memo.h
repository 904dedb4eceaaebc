#pragma once

#include <QPlainTextEdit>
#include <string>
#include <string_view>

// An editable text of many lines. Lines wrap on screen only; Enter breaks a line, Tab moves on.
//
// The widget lays out and repaints a whole paragraph for each edit, and spends as long again on
// each paragraph of a text it is handed. So the text is held as paragraphs of a few thousand
// characters, its line breaks as line separators inside them. The seams between paragraphs are
// no part of the text: reading, copying, cursor moves and deletions pass over them.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    // The length a text is cut into; a piece that edits grow to twice this is cut again.
    static constexpr int piece_length = 4096;
    // The most characters a memo holds: a paste that would go beyond it is refused. A paste of
    // this much took 0.7 s here, and the widget counts positions in int.
    static constexpr int max_length = 64 * 1024 * 1024;

    explicit TMemo(QWidget* parent = nullptr);

    std::string GetText() const;
    void SetText(std::string_view text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    template <class Edit>
    void guarded(Edit edit);
    void press(QKeyEvent* event);
    void insert(const QString& shown);
    void settle();
    void watch(QTextDocument* doc);

    // The positions edits touched since the pieces were last put in order.
    int changed_from_ = -1;
    int changed_to_ = -1;
    bool setting_ = false;
};
