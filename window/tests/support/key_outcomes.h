// SPDX-License-Identifier: MIT
// What Encrypt and Decode must do with the key in the field, checked the same way by every test
// that tries keys: the tables of keys differ, the rules they are checked against do not.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QTest>
#include <string>

#include "cipher/shift_cipher.h"
#include "platform/code_page.h"
#include "platform/exception.h"
#include "platform/str_to_int.h"
#include "window/Velantrix_unit.h"
#include "window/tests/support/window_test.h"

// What a key text comes to: a key in range, a number out of range, or no number at all.
enum class KeyOutcome { accepted, invalid, not_integer };

inline KeyOutcome key_outcome(const QString& name) {
    if (name == QLatin1String("accepted")) return KeyOutcome::accepted;
    if (name == QLatin1String("invalid")) return KeyOutcome::invalid;
    return KeyOutcome::not_integer;
}

struct Snapshot {
    std::string input, output, key;
    bool operator==(const Snapshot&) const = default;
};

inline Snapshot snapshot() {
    return {f->input->GetText(), f->output->GetText(), f->key1->GetText()};
}

// The conversion's own report on a key text that it rejects.
inline QString conversion_message(const std::string& key) {
    try {
        StrToInt(key);
    } catch (const EConvertError& error) {
        return bytes_to_display(error.Message, LineBreaks::lf);
    }
    return {};
}

// Clicks Encrypt on the window as it stands and checks what came of the key in the field.
// Failures are recorded by QTest; the caller stops at QTest::currentTestFailed().
inline void check_encrypt(KeyOutcome outcome, int key) {
    const Snapshot before = snapshot();
    const auto boxes = boxes_during([] { QTest::mouseClick(f->btn_cifra, Qt::LeftButton); });
    switch (outcome) {
        case KeyOutcome::accepted:
            QVERIFY(boxes.empty());
            QCOMPARE(f->output->GetText(), encrypt_text(before.input, key));
            QCOMPARE(f->input->GetText(), before.input);
            QCOMPARE(f->key1->GetText(), before.key);
            return;
        case KeyOutcome::invalid:
            QCOMPARE(boxes.size(), 1u);
            QCOMPARE(boxes[0].text, QStringLiteral("Invalid Key"));
            QCOMPARE(boxes[0].icon, QMessageBox::NoIcon);
            QVERIFY(readable(boxes[0]));
            QVERIFY(snapshot() == before);
            return;
        case KeyOutcome::not_integer:
            QCOMPARE(boxes.size(), 1u);
            QCOMPARE(boxes[0].text, QStringLiteral("Key is not a valid integer!"));
            QCOMPARE(boxes[0].icon, QMessageBox::Critical);
            QVERIFY(readable(boxes[0]));
            // The field was reset before the report showed; the panes are untouched.
            QCOMPARE(boxes[0].key_text, "7");
            QCOMPARE(f->key1->GetText(), "7");
            QCOMPARE(f->input->GetText(), before.input);
            QCOMPARE(f->output->GetText(), before.output);
            return;
    }
}

// The same for Decode, which reports a text that is no number in the conversion's own words
// and leaves the field as it was.
inline void check_decode(KeyOutcome outcome, int key) {
    const Snapshot before = snapshot();
    const auto boxes = boxes_during([] { QTest::mouseClick(f->btn_decifra, Qt::LeftButton); });
    switch (outcome) {
        case KeyOutcome::accepted:
            QVERIFY(boxes.empty());
            QCOMPARE(f->input->GetText(), decode_text(before.output, key));
            QCOMPARE(f->output->GetText(), before.output);
            QCOMPARE(f->key1->GetText(), before.key);
            return;
        case KeyOutcome::invalid:
            QCOMPARE(boxes.size(), 1u);
            QCOMPARE(boxes[0].text, QStringLiteral("Invalid Key"));
            QVERIFY(readable(boxes[0]));
            QVERIFY(snapshot() == before);
            return;
        case KeyOutcome::not_integer:
            QCOMPARE(boxes.size(), 1u);
            QCOMPARE(boxes[0].icon, QMessageBox::Critical);
            QCOMPARE(boxes[0].text, conversion_message(before.key));
            QVERIFY(boxes[0].text.endsWith(QStringLiteral("' is not a valid integer value")));
            QVERIFY(readable(boxes[0]));
            QVERIFY(snapshot() == before);
            return;
    }
}
