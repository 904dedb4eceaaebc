// SPDX-License-Identifier: MIT
// Ten thousand failing commands in a row, each answered by a box that the user closes: the
// event loop stays alive, the window still works, and memory does not grow with the count.
#include <unistd.h>

#include <QTest>
#include <QTimer>
#include <cstdio>
#include <string>

#include "cipher/shift_cipher.h"
#include "platform/application.h"
#include "window/Velantrix_unit.h"
#include "window/tests/support/window_test.h"

namespace {

long resident_kib() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The three ways a command fails, in turn: a key Encrypt cannot convert (the field goes back
// to the default, so the bad key is entered again), one Decode cannot convert, and one out of
// range.
int fail_commands(int count) {
    int boxes = 0;
    for (int done = 0; done < count; done += 3) {
        boxes += static_cast<int>(boxes_during([] {
                                      f->key1->SetText("x7");
                                      QTest::mouseClick(f->btn_cifra, Qt::LeftButton);
                                      f->key1->SetText("x7");
                                      QTest::mouseClick(f->btn_decifra, Qt::LeftButton);
                                      f->key1->SetText("1025");
                                      QTest::mouseClick(f->btn_cifra, Qt::LeftButton);
                                  }).size());
    }
    return boxes;
}

}  // namespace

class FailingCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void ten_thousand_failures_leave_the_window_working() {
        f->input->SetText("some text");
        QCOMPARE(fail_commands(300), 300);
        const long warm = resident_kib();
        QVERIFY(warm > 0);

        const int count = 10002;
        QCOMPARE(fail_commands(count), count);
        const long after = resident_kib();
        std::printf("resident memory: %ld KiB after the warm-up, %ld KiB after %d failures\n", warm,
                    after, count);
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer keeps freed blocks in quarantine, so its figure grows by design; the
        // leak check at exit covers this build.
#else
        // Generous: a leak of 1 KiB per failure would be more than twice this.
        QVERIFY2(after - warm < 4 * 1024, "memory grew with the number of failed commands");
#endif

        // The loop still delivers events, and a valid command still works.
        bool delivered = false;
        QTimer::singleShot(0, [&] { delivered = true; });
        QTRY_VERIFY(delivered);
        f->key1->SetText("7");
        QVERIFY(boxes_during([] { QTest::mouseClick(f->btn_cifra, Qt::LeftButton); }).empty());
        QCOMPARE(f->output->GetText(), encrypt_text("some text", 7));
    }
};

int main(int argc, char** argv) {
    return run_window_test<FailingCommandsTest>(argc, argv);
}

#include "failing_commands_test.moc"
