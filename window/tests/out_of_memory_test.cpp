// SPDX-License-Identifier: MIT
// Every way text enters a pane, while memory runs out: the allocator fails the nth allocation of
// the action, for every n (or every stride-th) until the action meets no failure. After each
// try the panes are exactly as before or exactly as after, undo history included, a failure was
// told in plain words, and the action works once memory is back.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "testing/failing_allocator.h"
#include "window/Velantrix_unit.h"
#include "window/tests/support/window_test.h"

namespace {

using Mode = FailingAllocations::Mode;

const QString out_of_memory =
    QStringLiteral("Not enough memory to finish this. Close other programs, then try again.");

struct Panes {
    std::string input, output, key;
    bool input_undo, input_redo, output_undo, output_redo;
    bool operator==(const Panes&) const = default;
};

Panes panes() {
    return {f->input->GetText(),         f->output->GetText(),        f->key1->GetText(),
            f->input->isUndoAvailable(), f->input->isRedoAvailable(), f->output->isUndoAvailable(),
            f->output->isRedoAvailable()};
}

// Panes with texts of their own and an edit to undo in each, so a half-made change shows.
void set_panes(const std::string& input, const std::string& output) {
    f->input->SetText(input.substr(1));
    f->output->SetText(output.substr(1));
    for (auto* pane : {f->output, f->input}) {
        pane->setFocus();
        pane->setSelection(0, 0);
        QTest::keyClick(pane, (pane == f->input ? input : output)[0]);
    }
}

// An action on the window, with allocations failed from the nth on (or the nth alone); says
// whether one failed. Only what the program's own code asks for is failed: the toolkit's event
// delivery does not survive a failed allocation, and is not ours to mend.
using Action = std::function<bool(std::size_t nth, Mode mode)>;

// Clicks a button as far as its handler goes; memory comes back once the handler has given up,
// as it does when the text that did not fit is dropped.
Action click(TButton* button) {
    return [button](std::size_t nth, Mode mode) {
        bool failed = false;
        Application->CallHandler([&] {
            const FailingAllocations failing(nth, mode);
            try {
                button->OnClick(button);
            } catch (...) {
                failed = FailingAllocations::failed();
                throw;
            }
            failed = FailingAllocations::failed();
        });
        return failed;
    };
}

// The pane's own event handlers, called as the toolkit calls them: with no guard of ours
// above, so that one of its handlers that let an error escape would fail the test.
struct PaneHandlers : TMemo {
    using LongTextEdit::dropEvent;
    using LongTextEdit::inputMethodEvent;
    using LongTextEdit::keyPressEvent;
};

// An event handled by the upper pane.
template <class Event>
Action handled(void (LongTextEdit::*handler)(Event*),
               std::function<std::unique_ptr<Event>()> event) {
    return [=](std::size_t nth, Mode mode) {
        const std::unique_ptr<Event> sent = event();
        const FailingAllocations failing(nth, mode);
        try {
            (f->input->*handler)(sent.get());
        } catch (...) {
            QTest::qFail("an error escaped the pane's handler", __FILE__, __LINE__);
        }
        return FailingAllocations::failed();
    };
}

Action key(int code, Qt::KeyboardModifiers modifiers, const QString& text) {
    return handled<QKeyEvent>(&PaneHandlers::keyPressEvent, [=] {
        return std::make_unique<QKeyEvent>(QEvent::KeyPress, code, modifiers, text);
    });
}

Action input_method(const QString& text) {
    return handled<QInputMethodEvent>(&PaneHandlers::inputMethodEvent, [=] {
        auto event = std::make_unique<QInputMethodEvent>();
        event->setCommitString(text);
        return event;
    });
}

Action drop(const QString& text) {
    const auto mime = std::make_shared<QMimeData>();  // as long as the action
    mime->setText(text);
    return handled<QDropEvent>(&PaneHandlers::dropEvent, [=] {
        return std::make_unique<QDropEvent>(QPointF(2, 2), Qt::CopyAction, mime.get(),
                                            Qt::LeftButton, Qt::NoModifier);
    });
}

// A new text for the lower pane, as a command sets it: an error leaves SetText, and the
// handler's guard reports it.
Action set_text(std::string text) {
    return [text = std::move(text)](std::size_t nth, Mode mode) {
        bool failed = false;
        Application->CallHandler([&] {
            const FailingAllocations failing(nth, mode);
            try {
                f->output->SetText(text);
            } catch (...) {
                failed = FailingAllocations::failed();
                throw;
            }
            failed = FailingAllocations::failed();
        });
        return failed;
    };
}

std::string lines(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += "Attack at dawn\r\n"[i % 16];
    return text;
}

}  // namespace

class OutOfMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void nothing_is_half_done_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("length");    // of the text the action takes in
        QTest::addColumn<int>("stride");    // every stride-th allocation is failed
        QTest::addColumn<bool>("at_once");  // memory back at once: the nth allocation alone
        // A key's failure is told while the key is handled, so for its box memory must be back
        // at once; a command's and SetText's are told by the guard of the click, after it.
        for (const char* action :
             {"Encrypt", "Decode", "SetText", "paste", "type", "input method", "drop"}) {
            const bool key = std::string_view(action) != "Encrypt" &&
                             std::string_view(action) != "Decode" &&
                             std::string_view(action) != "SetText";
            for (bool at_once : {false, true}) {
                if (key && !at_once) continue;
                QTest::addRow("%s, short, every allocation%s", action, at_once ? ", at once" : "")
                    << action << 40 << 1 << at_once;
            }
            QTest::addRow("%s, 1 MiB", action) << action << (1 << 20) << 7 << key;
        }
    }

    void nothing_is_half_done() {
        QFETCH(QString, action);
        QFETCH(int, length);
        QFETCH(int, stride);
        QFETCH(bool, at_once);
        const std::string text = lines(length);
        // The upper pane holds the text to encrypt or take a key in, the lower the cipher text.
        const bool into_input = action != QLatin1String("Decode") && action != "SetText";
        const std::string input = into_input ? "X" + text : "Xold plain";
        const std::string output = into_input ? "Yold cipher" : "Y" + text;
        const QString shown = QString::fromLatin1(text.data(), length);
        QApplication::clipboard()->setText(shown);
        const std::map<QString, std::function<Action()>> actions = {
            {"Encrypt", [] { return click(f->btn_cifra); }},
            {"Decode", [] { return click(f->btn_decifra); }},
            {"SetText", [&] { return set_text("new " + text); }},
            {"paste", [] { return key(Qt::Key_V, Qt::ControlModifier, ""); }},
            {"type", [] { return key(Qt::Key_Q, {}, "q"); }},
            {"input method", [&] { return input_method(shown); }},
            {"drop", [&] { return drop(shown); }},
        };
        const Action act = actions.at(action)();
        const Mode mode = at_once ? Mode::only_that_one : Mode::from_then_on;

        set_panes(input, output);
        const Panes before = panes();
        QVERIFY(boxes_during([&] { QVERIFY(!act(1000000000, mode)); }).empty());
        const Panes after = panes();
        QVERIFY(after != before);

        int failures = 0;
        for (std::size_t nth = 1;; nth += static_cast<std::size_t>(stride)) {
            set_panes(input, output);
            bool failed = false;
            const auto boxes = boxes_during([&] { failed = act(nth, mode); });
            const Panes now = panes();
            if (!failed) {
                QVERIFY(now == after);
                QVERIFY(boxes.empty());
                break;
            }
            ++failures;
            if (now != before && now != after)
                QFAIL(qPrintable(
                    QStringLiteral("allocation %1: the panes are half changed").arg(nth)));
            // Done or not done: told of a failure exactly when nothing was done.
            QCOMPARE(boxes.size(), now == before ? 1u : 0u);
            if (now == before) QCOMPARE(boxes[0].text, out_of_memory);
        }
        QVERIFY(failures > 0);
        qInfo("%d tries met a failure", failures);
        // Memory is back: the same action works.
        set_panes(input, output);
        QVERIFY(boxes_during([&] { act(1000000000, mode); }).empty());
        QVERIFY(panes() == after);
    }
};

int main(int argc, char** argv) {
    return run_window_test<OutOfMemoryTest>(argc, argv);
}

#include "out_of_memory_test.moc"
