#pragma once

#include <QPlainTextEdit>
#include <string>
#include <string_view>

// An editable text of many lines. Lines wrap on screen only; Enter breaks a line, Tab moves on.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    std::string GetText() const;
    void SetText(std::string_view text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
};
