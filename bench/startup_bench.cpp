// SPDX-License-Identifier: MIT
// Measures start-up: from the start of the program to the end of its first paint, beside a Qt
// program that shows one empty window, on Qt's headless platform and on an X server of its own.
// Prints one table.
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "testing/figures.h"

namespace {

constexpr int startup_runs = 31;

// Where a program under measurement shows its window: Qt's headless platform, or an X server.
struct Display {
    const char* name;
    QProcessEnvironment environment;
};

// Seconds from the start of a program to the end of its first paint.
double startup(const QString& program, const Display& display) {
    QProcess process;
    QProcessEnvironment environment = display.environment;
    environment.insert("LD_PRELOAD", PAINT_PROBE);
    process.setProcessEnvironment(environment);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long start_ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    process.start(program, {});
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    const QByteArray out = process.readAllStandardOutput();
    const qsizetype at = out.indexOf("painted ");
    if (at < 0) return -1;
    const long long painted = out.mid(at + 8).trimmed().toLongLong();
    return static_cast<double>(painted - start_ns) / 1e9;
}

void startup_rows(const Display& display) {
    std::vector<double> ours;
    std::vector<double> empty;
    std::vector<double> label;
    for (int i = 0; i < startup_runs; ++i) {
        ours.push_back(startup(VELANTRIX_PROGRAM, display));
        empty.push_back(startup(EMPTY_WINDOW_PROGRAM, display));
        label.push_back(startup(LABEL_WINDOW_PROGRAM, display));
    }
    print_row(std::string("start-up to first paint, ") + display.name, median(ours), median(empty),
              "");
    print_row("  for scale: a window with one label", median(label), median(empty), "");
}

// An X server of the benchmark's own, for start-up as a desktop sees it; none where Xvfb is
// missing.
struct XServer {
    QProcess server;
    QString display;

    XServer() {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty()) return;
        server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!server.waitForStarted() || !server.waitForReadyRead(10000)) return;
        display = ":" + QString::fromLatin1(server.readLine().trimmed());
    }
    ~XServer() {
        server.terminate();
        server.waitForFinished();
    }
};

void startup_table() {
    QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
    headless.insert("QT_QPA_PLATFORM", "offscreen");
    startup_rows({"offscreen", headless});

    XServer x;
    if (x.display.isEmpty()) {
        std::printf("%-44s %10s\n", "start-up on an X server", "Xvfb missing or not started");
        return;
    }
    QProcessEnvironment desktop = QProcessEnvironment::systemEnvironment();
    desktop.insert("QT_QPA_PLATFORM", "xcb");
    desktop.insert("DISPLAY", x.display);
    startup_rows({"X server (Xvfb)", desktop});
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    print_header();
    startup_table();
    return 0;
}
