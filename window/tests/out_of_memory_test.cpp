// Encrypt and Decode while memory runs out: the allocator fails the nth allocation of a click,
// for every n until the click meets no failure. After each click the panes are as before or as
// after, never in between, a failure was told in plain words, and the next click works.
#include <QTest>
#include <string>

#include "testing/failing_allocator.h"
#include "window/Velantrix_unit.h"
#include "window/tests/support/key_outcomes.h"
#include "window/tests/support/window_test.h"

namespace {

const QString out_of_memory =
    QStringLiteral("Not enough memory to finish this. Close other programs, then try again.");

struct Panes {
    std::string input, output, key;
    bool output_undo, input_undo;
    bool operator==(const Panes&) const = default;
};

Panes panes() {
    return {f->input->GetText(), f->output->GetText(), f->key1->GetText(),
            f->output->isUndoAvailable(), f->input->isUndoAvailable()};
}

// Panes with texts of their own and an edit to undo in each, so a half-made change shows.
void set_panes(const std::string& input, const std::string& output) {
    f->input->SetText(input.substr(1));
    f->output->SetText(output.substr(1));
    for (auto* pane : {f->input, f->output}) {
        pane->setFocus();
        pane->setSelection(0, 0);
    }
    QTest::keyClick(f->input, static_cast<char>(input[0]));
    QTest::keyClick(f->output, static_cast<char>(output[0]));
}

// Clicks the button, as far as its handler goes, with the nth allocation of the handler failed
// and every one after it; memory comes back once the handler has given up, as it does when the
// text that did not fit is dropped. The toolkit's own event delivery is left alone: it does not
// survive a failed allocation, and is not ours to mend. Says whether an allocation failed.
bool click_failing(TButton* button, std::size_t nth, std::size_t at_least) {
    bool failed = false;
    Application->CallHandler([&] {
        const FailingAllocations failing(nth, FailingAllocations::Mode::from_then_on, at_least);
        try {
            button->OnClick(button);
        } catch (...) {
            failed = FailingAllocations::failed();
            throw;
        }
        failed = FailingAllocations::failed();
    });
    return failed;
}

}  // namespace

class OutOfMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void commands_leave_panes_whole_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("stride");    // every stride-th allocation is tried
        QTest::addColumn<int>("at_least");  // the smallest block counted
        QTest::newRow("Encrypt, short text, every allocation") << "encrypt" << 40 << 1 << 0;
        QTest::newRow("Decode, short text, every allocation") << "decode" << 40 << 1 << 0;
        QTest::newRow("Encrypt, 1 MiB") << "encrypt" << (1 << 20) << 7 << 0;
        QTest::newRow("Decode, 1 MiB") << "decode" << (1 << 20) << 7 << 0;
    }

    void commands_leave_panes_whole() {
        QFETCH(QString, command);
        QFETCH(int, length);
        QFETCH(int, stride);
        QFETCH(int, at_least);
        TButton* button = command == QLatin1String("encrypt") ? f->btn_cifra : f->btn_decifra;
        std::string source;
        for (int i = 0; i < length; ++i) source += "Attack at dawn\r\n"[i % 16];
        const std::string input = command == QLatin1String("encrypt") ? source : "Xold plain";
        const std::string output = command == QLatin1String("encrypt") ? "Yold cipher" : source;

        set_panes(input, output);
        const Panes before = panes();
        QVERIFY(boxes_during([&] { QTest::mouseClick(button, Qt::LeftButton); }).empty());
        const Panes after = panes();
        QVERIFY(after != before);

        int failures = 0;
        for (std::size_t nth = 1;; nth += static_cast<std::size_t>(stride)) {
            set_panes(input, output);
            bool failed = false;
            const auto boxes = boxes_during(
                [&] { failed = click_failing(button, nth, static_cast<std::size_t>(at_least)); });
            const Panes now = panes();
            if (!failed) {
                QCOMPARE(now == after, true);
                QVERIFY(boxes.empty());
                break;
            }
            ++failures;
            if (now != before && now != after)
                QFAIL(qPrintable(
                    QStringLiteral("allocation %1: the panes are half changed").arg(nth)));
            if (now == before) {
                QCOMPARE(boxes.size(), 1u);
                QCOMPARE(boxes[0].text, out_of_memory);
            }
        }
        QVERIFY(failures > 0);
        qInfo("%d failures", failures);
        // Memory is back: the same command works.
        set_panes(input, output);
        QVERIFY(boxes_during([&] { QTest::mouseClick(button, Qt::LeftButton); }).empty());
        QCOMPARE(panes() == after, true);
    }
};

int main(int argc, char** argv) {
    return run_window_test<OutOfMemoryTest>(argc, argv);
}

#include "out_of_memory_test.moc"
