// SPDX-License-Identifier: MIT
#pragma once

// How the side-by-side proofs drive a field: the two panes' sizes and fonts, a field in a window
// of its own, the acts a user makes on it with real events, and what a screen reader is told.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <QAccessibleEvent>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTestEventList>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/fonts.h"
#include "platform/tests/text_field.h"

struct Pane {
    const char* name;
    const char* family;
    QSize size;
};
// The two panes of the window, as its form lays them out.
const Pane upper{"upper", "MS Sans Serif", {265, 121}};
const Pane lower{"lower", "Lucida Console", {265, 113}};

inline QFont pane_font(const Pane& pane) {
    QFont font = stand_in_font(QFont(QString::fromLatin1(pane.family)));
    font.setPixelSize(11);
    return font;
}

// A column of the table: a kind of field, and how its starting text gets in. The first is the
// plain field every other column must match; a new kind of pane is one more entry here.
struct Column {
    FieldKind kind;
    bool by_program;  // the program's own call rather than a paste
    QString name;
};

inline const std::vector<Column>& columns() {
    static const std::vector<Column> all = [] {
        std::vector<Column> c;
        c.push_back({with_defaults(reference_field()), false, QStringLiteral("QPlainTextEdit")});
        c.push_back({with_defaults(memo_field()), false, QStringLiteral("TMemo")});
        c.push_back({with_defaults(memo_field()), true, QStringLiteral("TMemo SetText")});
        return c;
    }();
    return all;
}
inline const Column& reference_column() {
    return columns().front();
}

inline QClipboard* clipboard() {
    return QApplication::clipboard();
}

// A field in a window of its own, under a label that names it, with a field after it to take
// the focus.
class Field {
public:
    Field(const Column& column, const Pane& pane) : kind(column.kind) {
        window = std::make_unique<QWidget>();
        window->resize(361, 321);
        auto* label = new QLabel(QStringLiteral("Original text or text to encrypt"), window.get());
        label->setGeometry(8, 24, 137, 13);
        widget = kind.make(pane_font(pane));
        widget->setParent(window.get());
        widget->setGeometry(8, 40, pane.size.width(), pane.size.height());
        label->setBuddy(widget);
        next = new QLineEdit(window.get());
        next->setGeometry(280, 40, 57, 21);
        window->show();
        window->activateWindow();
        widget->setFocus();
    }

    bool ready() { return QTest::qWaitForWindowActive(window.get()) && widget->hasFocus(); }

    void enter(const QString& text, bool by_program) {
        if (by_program) {
            kind.set_text(widget, text);
        } else {
            clipboard()->setText(text);
            press(Qt::Key_V, Qt::ControlModifier);
            if (kind.forget_history) kind.forget_history(widget);
        }
        clipboard()->clear();
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(widget, key, modifiers);
    }

    // What Ctrl+C puts on the clipboard; empty when nothing is selected.
    QString copy() {
        clipboard()->clear();
        press(Qt::Key_C, Qt::ControlModifier);
        return clipboard()->text();
    }
    QString copy_all() {
        press(Qt::Key_A, Qt::ControlModifier);
        return copy();
    }

    // A point just inside the left edge of the character at an offset.
    QPoint point(int offset) {
        const QRect box = kind.character(widget, offset);
        return {box.left() + 1, box.center().y()};
    }

    const FieldKind& kind;
    std::unique_ptr<QWidget> window;
    QWidget* widget = nullptr;
    QLineEdit* next = nullptr;
    int size = 0;      // the length of the text it started with
    int at = 0;        // the row's place in the text
    QStringList menu;  // the context menu's actions, as the row found them
};

// What a row does to a field, once its text is in and the caret is at the row's place.
struct Act {
    std::function<void(Field&)> run;
};

inline Act keys(const QTestEventList& list) {
    return {[list](Field& f) {
        QTestEventList events = list;
        events.simulate(f.widget);
    }};
}
inline Act keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1) {
    QTestEventList list;
    for (int i = 0; i < times; ++i) list.addKeyClick(key, modifiers);
    return keys(list);
}
inline Act typed(const QString& text) {
    QTestEventList list;
    list.addKeyClicks(text);
    return keys(list);
}
inline Act then(Act first, Act second) {
    return {[first, second](Field& f) {
        first.run(f);
        second.run(f);
    }};
}

inline Act pasted(const QString& text) {
    return {[text](Field& f) {
        clipboard()->setText(text);
        f.press(Qt::Key_V, Qt::ControlModifier);
    }};
}

enum class Clicks { one, two, three };
// Clicks at `by` characters from the row's place, the offset kept inside the text.
inline Act clicked(int by, Clicks clicks) {
    return {[by, clicks](Field& f) {
        const QPoint at = f.point(std::clamp(f.at + by, 0, f.size));
        QWidget* target = mouse_target(f.widget);
        if (clicks == Clicks::one) {
            QTest::mouseClick(target, Qt::LeftButton, {}, at);
            return;
        }
        QTest::mouseDClick(target, Qt::LeftButton, {}, at);
        if (clicks == Clicks::three) QTest::mouseClick(target, Qt::LeftButton, {}, at);
    }};
}
// A click with Shift at `by` characters from the row's place.
inline Act shift_clicked(int by) {
    return {[by](Field& f) {
        QTest::mouseClick(mouse_target(f.widget), Qt::LeftButton, Qt::ShiftModifier,
                          f.point(std::clamp(f.at + by, 0, f.size)));
    }};
}
// Clicks, with `modifiers`, `past` characters after the end of the text the row started with
// (before it, below zero), where the row typed as many at its end.
inline Act clicked_past_the_end(int past, Clicks clicks, Qt::KeyboardModifiers modifiers = {}) {
    return {[past, clicks, modifiers](Field& f) {
        const QPoint at = f.point(f.size + past);
        QWidget* target = mouse_target(f.widget);
        if (clicks == Clicks::one)
            QTest::mouseClick(target, Qt::LeftButton, modifiers, at);
        else
            QTest::mouseDClick(target, Qt::LeftButton, modifiers, at);
    }};
}
// The left button pressed at `start`, moved through a point between, past the platform's drag
// distance, as a hand moves, and released at `end`. A drag of the selection that starts on the
// way waits for a release no test event can bring: it is called off, as with Escape, so its drop
// never lands (Qt 6.4's plain field crashes on some drops of its own text, a null line in
// QWidgetTextControl::insertFromMimeData; the drop rows hold drops).
inline void drag_by_mouse(QWidget* target, QPoint start, QPoint end) {
    QTimer calling_off;
    QObject::connect(&calling_off, &QTimer::timeout, [] { QDrag::cancel(); });
    calling_off.start(5);
    QTest::mousePress(target, Qt::LeftButton, {}, start);
    QTest::mouseMove(target, (start + end) / 2);
    QTest::mouseMove(target, end);
    QTest::mouseRelease(target, Qt::LeftButton, {}, end);
}

inline Act dragged(int from, int to) {
    return {[from, to](Field& f) {
        const QPoint start = f.point(std::clamp(f.at + from, 0, f.size));
        const QPoint end = f.point(std::clamp(f.at + to, 0, f.size));
        drag_by_mouse(mouse_target(f.widget), start, end);
    }};
}

// An input method's composition: the preedit shown on the way, then the committed text.
inline Act composed(const QString& preedit, const QString& commit) {
    return {[preedit, commit](Field&) {
        QObject* target = QGuiApplication::focusObject();
        if (!preedit.isEmpty()) {
            QInputMethodEvent shown(preedit, {});
            QApplication::sendEvent(target, &shown);
        }
        QInputMethodEvent done;
        done.setCommitString(commit);
        QApplication::sendEvent(target, &done);
    }};
}
// A dead key, then the letter: what Qt delivers for a composed character without an input method.
inline Act dead_key() {
    return {[](Field& f) {
        QTest::sendKeyEvent(QTest::Click, f.widget, Qt::Key_Dead_Acute, QString(), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, f.widget, Qt::Key_Eacute, QStringLiteral("\u00e9"),
                            Qt::NoModifier);
    }};
}

inline QString action_name(const QAction* action) {
    return action->text().section(u'\t', 0, 0).remove(u'&');
}

// Opens the context menu at the caret, notes its actions, and clicks the one named.
inline Act from_menu(const QString& name) {
    return {[name](Field& f) {
        QWidget* target = mouse_target(f.widget);
        const QPoint at = f.point(f.kind.caret(f.widget).first);
        QContextMenuEvent open(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &open);
        QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            f.menu << QStringLiteral("(no menu)");
            return;
        }
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            f.menu << action_name(action) + (action->isEnabled() ? "" : " (off)");
            if (action_name(action) == name) chosen = action;
        }
        if (chosen)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        if (menu) menu->close();
    }};
}

// A middle click at `by` characters from the place, with `text` in the primary selection.
inline Act middle_clicked(int by, const QString& text) {
    return {[by, text](Field& f) {
        clipboard()->setText(text, QClipboard::Selection);
        const QPoint at = f.point(std::clamp(f.at + by, 0, f.size));
        QTest::mouseClick(mouse_target(f.widget), Qt::MiddleButton, {}, at);
    }};
}

// A text dragged in from another program and dropped at `by` characters from the place.
inline Act dropped(const QString& text, int by) {
    return {[text, by](Field& f) {
        const QPoint at = f.point(std::clamp(f.at + by, 0, f.size));
        QWidget* target = mouse_target(f.widget);
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
    }};
}

inline QTestEventList shifted(std::initializer_list<Qt::Key> list,
                              Qt::KeyboardModifiers more = Qt::NoModifier) {
    QTestEventList events;
    for (Qt::Key key : list) events.addKeyClick(key, Qt::ShiftModifier | more);
    return events;
}

// A text as a C++ literal holds it, for a row to be copied into the table.
inline QString quoted(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'"', QStringLiteral("\\\""));
    return u'"' + text + u'"';
}

// A number the environment gives, to run other seeds or more of them.
inline int environment_number(const char* name, int otherwise) {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok ? n : otherwise;
}

// A long text, shortened to where it first differs from another.
inline QString around_difference(const QString& text, const QString& other) {
    qsizetype at = 0;
    while (at < text.size() && at < other.size() && text[at] == other[at]) ++at;
    const qsizetype from = std::max<qsizetype>(0, at - 12);
    QString shown = text.mid(from, 24);
    shown.replace(u'\n', QStringLiteral("\\n"));
    shown.replace(u'\r', QStringLiteral("\\r"));
    shown.replace(u'\t', QStringLiteral("\\t"));
    shown.replace(QChar::LineSeparator, QStringLiteral("<LS>"));
    shown.replace(QChar::ParagraphSeparator, QStringLiteral("<PS>"));
    return QStringLiteral("length %1, at %2: \"%3\"").arg(text.size()).arg(from).arg(shown);
}

inline void differ(QStringList& problems, const char* what, const QString& pane,
                   const QString& reference) {
    if (pane != reference)
        problems << QStringLiteral("%1: %2, expected %3")
                        .arg(QLatin1String(what), around_difference(pane, reference),
                             around_difference(reference, pane));
}
// The first visual line where a pane's lines part from the plain field's.
inline void differ_lines(QStringList& problems, const QStringList& pane,
                         const QStringList& reference) {
    qsizetype i = 0;
    while (i < pane.size() && i < reference.size() && pane[i] == reference[i]) ++i;
    if (i < pane.size() || i < reference.size())
        problems << QStringLiteral("visual line %1 of %2: \"%3\", expected \"%4\" of %5")
                        .arg(i)
                        .arg(pane.size())
                        .arg(pane.value(i), reference.value(i))
                        .arg(reference.size());
}
inline void differ(QStringList& problems, const char* what, qsizetype pane, qsizetype reference) {
    if (pane != reference)
        problems << QStringLiteral("%1: %2, expected %3")
                        .arg(QLatin1String(what))
                        .arg(pane)
                        .arg(reference);
}

// The screen reader's side: the accessible events a field sends while a row acts.
struct Recorder {
    static inline QObject* watched = nullptr;
    static inline QStringList events;

    static void record(QAccessibleEvent* event) {
        if (!watched || event->object() != watched) return;
        switch (event->type()) {
            case QAccessible::TextInserted: {
                const auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
                events << QStringLiteral("insert %1 \"%2\"")
                              .arg(e->changePosition())
                              .arg(e->textInserted());
                break;
            }
            case QAccessible::TextRemoved: {
                const auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
                events << QStringLiteral("remove %1 %2")
                              .arg(e->changePosition())
                              .arg(e->textRemoved().size());
                break;
            }
            case QAccessible::TextUpdated: {
                const auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
                events << QStringLiteral("update %1 %2 \"%3\"")
                              .arg(e->changePosition())
                              .arg(e->textRemoved().size())
                              .arg(e->textInserted());
                break;
            }
            case QAccessible::TextCaretMoved:
                events
                    << QStringLiteral("caret %1")
                           .arg(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
                break;
            case QAccessible::TextSelectionChanged: {
                const auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
                events << QStringLiteral("selection %1 %2")
                              .arg(e->selectionStart())
                              .arg(e->selectionEnd());
                break;
            }
            default:
                break;
        }
    }
};

// Widgets tell of changes only while a screen reader listens, and only the platform can say one
// does: Qt's own tests switch it on the same way. False where the platform has no accessibility.
inline bool listen_as_screen_reader() {
    QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
    if (!platform || !platform->accessibility()) return false;
    platform->accessibility()->setActive(true);
    QAccessible::installUpdateHandler(Recorder::record);
    return QAccessible::isActive();
}
