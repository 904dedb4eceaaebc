// SPDX-License-Identifier: MIT
// Hostile key texts through Encrypt and Decode on the real window, headless: each gets the
// outcome the rules give it, and every message box stays readable.
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <string>

#include "platform/application.h"
#include "window/Velantrix_unit.h"
#include "window/tests/support/key_outcomes.h"
#include "window/tests/support/window_test.h"

using namespace std::string_literals;

namespace {

// Runs a table of key texts through both commands on the shared window f. Each row becomes one run
// of hostile_keys, which enters the key and checks Encrypt, then enters it again and checks
// Decode. A row carries its key either as bytes for SetText or as UTF-16 text that goes through
// the clipboard and Ctrl+V, and names the outcome that both commands must give.
const std::string plain = "Plain\r\ntext \x01\xff";
// The s suffix keeps the literal's full length; without it the string would stop before the NUL,
// as "Cipher\r\n".
const std::string cipher = "Cipher\r\n\x00text"s;

// Puts the key into the field as the row says: as bytes, or pasted as characters.
void enter_key(const QByteArray& bytes, const QString& pasted) {
    // Both panes are filled anew, because an accepted command replaces the text of the other pane.
    f->input->SetText(plain);
    f->output->SetText(cipher);
    // Null, not merely empty, marks a row of bytes: an empty but non-null text would be pasted.
    if (pasted.isNull()) {
        f->key1->SetText(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        return;
    }
    // Emptied first, so that the paste is the whole key and not an addition to the previous one.
    f->key1->SetText("");
    QApplication::clipboard()->setText(pasted);
    f->key1->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(f->key1, Qt::Key_V, Qt::ControlModifier);
}

}  // namespace

class KeyTextsTest : public QObject {
    Q_OBJECT

private slots:
    void hostile_keys_data() {
        QTest::addColumn<QByteArray>("key");   // entered as bytes, unless pasted is set
        QTest::addColumn<QString>("pasted");   // entered as characters through the clipboard
        QTest::addColumn<QString>("outcome");  // accepted, invalid, not_integer
        QTest::addColumn<int>("value");        // the key when accepted

        // A key given as a bare literal ends at its first NUL. The value stays 0 in rows that are
        // refused.
        const auto bytes = [](const char* name, QByteArray key, const char* outcome,
                              int value = 0) {
            QTest::newRow(name) << key << QString() << QString(outcome) << value;
        };
        const auto paste = [](const char* name, QString key, const char* outcome, int value = 0) {
            QTest::newRow(name) << QByteArray() << key << QString(outcome) << value;
        };
        bytes("empty", "", "not_integer");
        bytes("one blank", " ", "not_integer");
        bytes("blanks and tabs", " \t \t", "not_integer");
        bytes("plus alone", "+", "not_integer");
        bytes("minus alone", "-", "not_integer");
        bytes("plus seven", "+7", "accepted", 7);
        bytes("blank before", " 7", "accepted", 7);
        bytes("blank after", "7 ", "accepted", 7);
        bytes("tabs around", "\t 7 \t", "accepted", 7);
        bytes("leading zeros", "0007", "accepted", 7);
        // Reads as the integer 0, which is out of range, so it is invalid and not not_integer.
        bytes("minus zero", "-0", "invalid");
        bytes("two signs", "+-7", "not_integer");
        bytes("double minus", "--7", "not_integer");
        bytes("blank inside", "7 7", "not_integer");
        bytes("hexadecimal", "0x10", "not_integer");
        bytes("exponent", "1e3", "not_integer");
        bytes("decimal point", "7.0", "not_integer");
        bytes("thousands separator", "1,000", "not_integer");
        // 1031 is 4 * 256 + 7, so a key cut to one byte would pass for 7.
        bytes("low 8 bits of 7 but out of range", "1031", "invalid");
        bytes("32-bit maximum", "2147483647", "invalid");
        // This is 2^31, one more than a 32-bit int holds: the conversion itself fails, where the
        // row above converts and then fails the range.
        bytes("just past the maximum", "2147483648", "not_integer");
        bytes("32-bit minimum", "-2147483648", "invalid");
        bytes("just past the minimum", "-2147483649", "not_integer");
        bytes("2^32 + 7 does not wrap to 7", "4294967303", "not_integer");
        bytes("ten thousand digits", QByteArray(10000, '7'), "not_integer");
        bytes("ten thousand leading zeros", QByteArray(9999, '0') + "9", "accepted", 9);
        bytes("markup", "<b>7</b>", "not_integer");
        bytes("entity", "&lt;", "not_integer");
        // The explicit length of 2 keeps the NUL in the key.
        bytes("NUL after the digit", QByteArray("7\0", 2), "not_integer");
        bytes("control byte", "\x01", "not_integer");
        bytes("line break after", "7\r\n", "not_integer");
        bytes("DEL", "7\x7f", "not_integer");
        // Joined from two pieces because a hex escape takes every hex digit after it: "\xa07"
        // would be a single escape, too large for a char.
        bytes("no-break space is no blank", QByteArray("\xa0") + "7", "not_integer");
        bytes("high bytes", "\x80\x81\xff", "not_integer");
        bytes("a mebibyte of digits", QByteArray(1 << 20, '1'), "not_integer");
        bytes("a mebibyte of blanks around the key",
              QByteArray(1 << 19, ' ') + "7" + QByteArray(1 << 19, ' '), "accepted", 7);
        paste("fullwidth seven", QStringLiteral("\uFF17"), "not_integer");
        paste("Arabic-Indic seven", QStringLiteral("\u0667"), "not_integer");
        paste("ideograph after the digit", QStringLiteral("7\u6F22"), "not_integer");
        // A Unicode digit seven stored as two UTF-16 units.
        paste("outside the basic plane", QStringLiteral("\U0001D7DF"), "not_integer");
        paste("line separator", QStringLiteral("7\u2028"), "not_integer");
        paste("pasted digits", QStringLiteral("1024"), "accepted", 1024);
    }

    void hostile_keys() {
        QFETCH(QByteArray, key);
        QFETCH(QString, pasted);
        QFETCH(QString, outcome);
        QFETCH(int, value);
        enter_key(key, pasted);
        check_encrypt(key_outcome(outcome), value);
        // A failed check inside a helper returns only from that helper, so the failure has to be
        // asked for here.
        if (QTest::currentTestFailed()) return;
        enter_key(key, pasted);
        check_decode(key_outcome(outcome), value);
    }
};

int main(int argc, char** argv) {
    return run_window_test<KeyTextsTest>(argc, argv);
}

#include "key_texts_test.moc"
