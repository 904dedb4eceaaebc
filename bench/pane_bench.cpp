// SPDX-License-Identifier: MIT
// Measures the real window, headless: Encrypt, Decode, paste and keystrokes with long texts,
// and memory, each beside a reference measured in the same run. Prints one table.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTextBlock>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cipher/shift_cipher.h"
#include "platform/application.h"
#include "platform/code_page.h"
#include "platform/long_text_edit.h"
#include "platform/memo.h"
#include "testing/figures.h"
#include "testing/message_boxes.h"
#include "window/Velantrix_unit.h"

namespace {

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;
constexpr int runs = 5;

struct Shape {
    const char* name;
    bool breaks;
};
constexpr Shape shapes[] = {{"lines", true}, {"one line", false}};

// Words of letters and a few other bytes; with breaks, CR LF every 60 to 80 bytes.
std::string make_text(std::size_t size, bool breaks) {
    std::string text;
    text.reserve(size);
    unsigned state = 12345;
    const auto next = [&] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fffu;
    };
    std::size_t line_end = 60 + next() % 21;
    while (text.size() < size) {
        if (breaks && text.size() + 2 >= line_end) {
            text += "\r\n";
            line_end = text.size() + 60 + next() % 21;
        } else if (next() % 6 == 0) {
            text += ' ';
        } else {
            text += static_cast<char>('a' + next() % 26);
        }
    }
    text.resize(size);
    if (text.back() == '\r') text.back() = 'x';
    return text;
}

// The reference's best case: the same characters in lines of 4 KiB.
QString in_4k_lines(const std::string& bytes) {
    QString shown = bytes_to_display(bytes);
    shown.remove(u'\n');
    QString lines;
    lines.reserve(shown.size() + shown.size() / 4096 + 1);
    for (qsizetype i = 0; i < shown.size(); i += 4096) {
        if (i > 0) lines += u'\n';
        lines += QStringView(shown).sliced(i, std::min<qsizetype>(4096, shown.size() - i));
    }
    return lines;
}

void paint(QAbstractScrollArea* pane) {
    QCoreApplication::processEvents();
    pane->viewport()->repaint();
}

double seconds(const std::function<void()>& action) {
    QElapsedTimer timer;
    timer.start();
    action();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// The median of timed runs, each after an untimed preparation.
double measure(int count, const std::function<void()>& prepare,
               const std::function<void()>& action) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        prepare();
        times.push_back(seconds(action));
    }
    return median(times);
}

std::string size_name(std::size_t size) {
    return size >= MiB ? std::to_string(size / MiB) + " MiB" : std::to_string(size / KiB) + " KiB";
}

QPlainTextEdit* make_reference(const QFont& font) {
    auto* reference = new QPlainTextEdit;
    reference->setFont(font);
    reference->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    reference->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reference->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reference->resize(265, 121);
    reference->show();
    return reference;
}

void place_cursor(QPlainTextEdit* pane, double where) {
    QTextCursor cursor = pane->textCursor();
    cursor.setPosition(static_cast<int>(where * (pane->document()->characterCount() - 1)));
    pane->setTextCursor(cursor);
}

void place_cursor(LongTextEdit* pane, double where) {
    const auto at = static_cast<qsizetype>(where * static_cast<double>(pane->length()));
    pane->setSelection(at, at);
}

// Ctrl+End from the start of a text, in a pane and in the reference, each handed its text anew
// before every run.
void end_row(const std::string& name, QAbstractScrollArea* pane, const std::function<void()>& set,
             QPlainTextEdit* reference, const QString& reference_text, const char* target,
             int reference_runs = runs) {
    const auto end = [](QAbstractScrollArea* field) {
        return [field] {
            QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
            paint(field);
        };
    };
    // The pane first, then the reference, which is emptied again: a reference that holds a
    // long line repaints it whenever events are handled, in the pane's time too.
    const double ours = measure(
        runs,
        [&] {
            set();
            paint(pane);
        },
        end(pane));
    const double theirs = measure(
        reference_runs,
        [&] {
            reference->setPlainText(reference_text);
            paint(reference);
        },
        end(reference));
    reference->clear();
    paint(reference);
    print_row(name, ours, theirs, target);
}

void commands_and_keys(std::size_t size, const Shape& shape) {
    // One line as long as a pane holds would refuse the keys: room is left for them.
    const auto most = static_cast<std::size_t>(TMemo::max_length) - 64 * KiB;
    const std::size_t held = shape.breaks ? size : std::min(size, most);
    const std::string plain = make_text(held, shape.breaks);
    const std::string cipher = encrypt_text(plain, 7);
    const QString plain_ref = in_4k_lines(plain);
    const QString cipher_ref = in_4k_lines(cipher);
    const std::string name = size_name(size) + (held < size ? " less 64 KiB, " : ", ") + shape.name;
    QPlainTextEdit* reference = make_reference(f->input->font());
    const auto reset = [&] {
        f->input->SetText("");
        f->output->SetText("");
        reference->clear();
        paint(f->input);
        paint(f->output);
        paint(reference);
    };

    // A command from a click to its painted result, beside the reference handed the result.
    const auto command_row = [&](const char* command, TMemo* from, const std::string& source,
                                 TButton* button, TMemo* to, const std::string& result,
                                 const QString& result_ref) {
        print_row(command + (", " + name),
                  measure(
                      runs,
                      [&] {
                          reset();
                          from->SetText(source);
                          paint(from);
                      },
                      [&] {
                          QTest::mouseClick(button, Qt::LeftButton);
                          paint(to);
                      }),
                  measure(runs, reset,
                          [&] {
                              reference->setPlainText(result_ref);
                              paint(reference);
                          }),
                  "<= 1x");
        if (to->GetText() != result) std::fprintf(stderr, "%s gave a wrong text\n", command);
    };
    command_row("Encrypt", f->input, plain, f->btn_cifra, f->output, cipher, cipher_ref);
    command_row("Decode", f->output, cipher, f->btn_decifra, f->input, plain, plain_ref);

    const QString shown = bytes_to_display(plain);
    print_row("paste, " + name,
              measure(
                  runs,
                  [&] {
                      reset();
                      QApplication::clipboard()->setText(shown);
                  },
                  [&] {
                      QTest::keyClick(f->input, Qt::Key_V, Qt::ControlModifier);
                      paint(f->input);
                  }),
              measure(
                  runs,
                  [&] {
                      reset();
                      QApplication::clipboard()->setText(plain_ref);
                  },
                  [&] {
                      QTest::keyClick(reference, Qt::Key_V, Qt::ControlModifier);
                      paint(reference);
                  }),
              "<= 1x");
    if (f->input->GetText() != plain) std::fprintf(stderr, "the paste gave a wrong text\n");
    QApplication::clipboard()->clear();

    f->input->SetText(plain);
    reference->setPlainText(plain_ref);
    for (const auto& [where, at] : {std::pair{"start", 0.0}, {"middle", 0.5}, {"end", 1.0}}) {
        place_cursor(f->input, at);
        place_cursor(reference, at);
        paint(f->input);
        paint(reference);
        const auto key = [](QAbstractScrollArea* pane) {
            return [pane] {
                QTest::keyClick(pane, Qt::Key_X);
                paint(pane);
            };
        };
        print_row(std::string("keystroke at the ") + where + ", " + name,
                  measure(
                      2 * runs + 1, [] {}, key(f->input)),
                  measure(
                      2 * runs + 1, [] {}, key(reference)),
                  size > MiB ? "< 8 ms" : "< 1 ms at 64 KiB, < 8 ms");
        // The first key after one typed at the other end: the text's gap moves back here.
        place_cursor(f->input, 1.0 - at);
        place_cursor(reference, 1.0 - at);
        key(f->input)();
        key(reference)();
        place_cursor(f->input, at);
        place_cursor(reference, at);
        paint(f->input);
        paint(reference);
        print_row(std::string("  first key after a jump, at the ") + where + ", " + name,
                  seconds(key(f->input)), seconds(key(reference)), "< 8 ms");
    }
    // The reference handed the same lines.
    if (shape.breaks)
        end_row(
            "Ctrl+End, " + name, f->input, [&] { f->input->SetText(plain); }, reference,
            bytes_to_display(plain), "<= 1.5x or 3 ms more");
    reset();
    delete reference;
}

// A cipher text: bytes at random in one line, with no line break. Every visual line of it is
// found, where the line breaking rules have the most to judge.
std::string random_bytes(std::size_t size) {
    std::string bytes;
    bytes.reserve(size);
    unsigned state = 4242;
    while (bytes.size() < size) {
        state = state * 1103515245u + 12345u;
        const auto byte = static_cast<char>(state >> 16);
        if (byte != '\r') bytes += byte;
    }
    return bytes;
}

// A cipher text pasted, and Ctrl+End in it, beside the plain field handed the same line, as a
// user meets it, and beside the plain field's best case, the same characters in lines of 4 KiB.
void cipher_rows(std::size_t size, int reference_runs) {
    const auto most = static_cast<std::size_t>(TMemo::max_length) - 64 * KiB;
    const std::string bytes = random_bytes(std::min(size, most));
    const QString shown = bytes_to_display(bytes);
    const QString best = in_4k_lines(bytes);
    QPlainTextEdit* reference = make_reference(f->output->font());
    const std::string name = size_name(size) + (bytes.size() < size ? " less 64 KiB" : "") +
                             " of bytes at random, one line";
    const auto paste = [](QAbstractScrollArea* field) {
        return [field] {
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            paint(field);
        };
    };
    const auto reference_paste = [&](const QString& text, int count) {
        return measure(
            count,
            [&] {
                reference->clear();
                paint(reference);
                QApplication::clipboard()->setText(text);
            },
            paste(reference));
    };
    const double pasted = measure(
        runs,
        [&] {
            f->output->SetText("");
            paint(f->output);
            QApplication::clipboard()->setText(shown);
        },
        paste(f->output));
    if (f->output->GetText() != bytes) std::fprintf(stderr, "the paste gave a wrong text\n");
    print_row("paste, " + name, pasted, reference_paste(shown, reference_runs), "<= 1x");
    print_row("  the plain field in 4 KiB lines", pasted, reference_paste(best, runs), "");
    QApplication::clipboard()->clear();
    reference->clear();
    paint(reference);

    const auto set = [&] { f->output->SetText(bytes); };
    end_row("Ctrl+End, " + name, f->output, set, reference, shown, "<= 1x", reference_runs);
    end_row("  the plain field in 4 KiB lines", f->output, set, reference, best, "", runs);
    f->output->SetText("");
    delete reference;
}

long long status_kib(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field)))
                .trimmed()
                .split(' ')[0]
                .toLongLong();
    }
    return -1;
}

// Run in a process of its own: the peak above the idle window, with 16 MiB in both panes.
int memory(bool breaks) {
    paint(f->input);
    paint(f->output);
    QCoreApplication::processEvents();
    const long long idle = status_kib("VmRSS:");
    std::string plain = make_text(16 * MiB, breaks);
    f->input->SetText(plain);
    QTest::mouseClick(f->btn_cifra, Qt::LeftButton);
    paint(f->input);
    paint(f->output);
    const long long peak = status_kib("VmHWM:");
    const double held = 2.0 * static_cast<double>(plain.size());
    // The benchmark's own copy of the text is no part of the program's footprint.
    const double above =
        static_cast<double>(peak - idle) * 1024.0 - static_cast<double>(plain.size());
    std::printf("%.2f\n", above / held);
    return f->output->GetText().size() == plain.size() ? 0 : 1;
}

double memory_per_byte(const char* shape) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), {"--memory", shape});
    process.waitForFinished(120000);
    return process.readAllStandardOutput().trimmed().toDouble();
}

// The longest paste a pane takes, once: what the limit costs.
void paste_at_the_limit() {
    f->input->SetText("");
    QString text(TMemo::max_length, u'z');
    for (qsizetype i = 0; i < text.size(); i += 7) text[i] = u' ';
    QApplication::clipboard()->setText(text);
    const double taken = seconds([] {
        QTest::keyClick(f->input, Qt::Key_V, Qt::ControlModifier);
        paint(f->input);
    });
    QApplication::clipboard()->clear();
    const bool whole = f->input->length() >= TMemo::max_length;
    std::printf("%-44s %10.1f %10s %7s  %s\n", "paste 64 MiB characters, the most (1 run)",
                taken * 1e3, "", "", whole ? "completed" : "NOT COMPLETED");
    f->input->SetText("");
}

// A paste far beyond what a pane holds: refused or completed, the window answers again.
void huge_paste() {
    f->input->SetText("kept");
    f->output->SetText("");
    QApplication::clipboard()->setText(QString(static_cast<qsizetype>(256 * MiB), u'z'));
    QString box_text;
    double taken = 0;
    {
        const MessageBoxCloser closer([&](QMessageBox& box) { box_text = box.text(); });
        taken = seconds([] {
            QTest::keyClick(f->input, Qt::Key_V, Qt::ControlModifier);
            paint(f->input);
        });
    }
    QApplication::clipboard()->clear();
    std::printf("%-44s %10.1f %10s %7s  %s\n", "paste 256 MiB, until the window answers",
                taken * 1e3, "", "",
                box_text.isEmpty() ? "completed" : qPrintable("refused: " + box_text));
    std::printf("%-44s %10s\n", "  text kept in the pane",
                f->input->GetText() == "kept" ? "yes" : "NO");
}

// Qt's offscreen platform says, at every window of a fixed size, that it passes no size hints
// on: nothing of what is measured, and no line for the table.
QtMessageHandler toolkit_messages = nullptr;
void drop_size_hints_notice(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
    if (message.contains(QLatin1String("does not support propagateSizeHints"))) return;
    toolkit_messages(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    toolkit_messages = qInstallMessageHandler(drop_size_hints_notice);
    Application->Initialize();
    Application->CreateForm(f);
    f->show();
    if (!QTest::qWaitForWindowExposed(f)) return 1;
    if (argc == 3 && std::string(argv[1]) == "--memory")
        return memory(std::string(argv[2]) == "lines");

    print_header();
    if (argc == 2 && std::string(argv[1]) == "--panes") {
        for (const std::size_t size : {64 * KiB, 1 * MiB, 16 * MiB})
            for (const Shape& shape : shapes) commands_and_keys(size, shape);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--cipher") {
        cipher_rows(16 * MiB, 1);
        return 0;
    }
    for (const std::size_t size : {64 * KiB, 1 * MiB, 16 * MiB, 64 * MiB})
        for (const Shape& shape : shapes) commands_and_keys(size, shape);
    // The plain field takes seconds for a line of 16 MiB, and a minute for 64 MiB.
    cipher_rows(16 * MiB, 3);
    cipher_rows(64 * MiB, 1);

    for (const Shape& shape : shapes) {
        std::printf("%-44s %10.2f %10s %7s  %s\n",
                    (std::string("peak memory, 16 MiB in both panes, ") + shape.name).c_str(),
                    memory_per_byte(shape.name), "", "", "bytes per byte held above idle, < 6");
    }
    paste_at_the_limit();
    huge_paste();
    return 0;
}
