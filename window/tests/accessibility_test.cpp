// SPDX-License-Identifier: MIT
// What assistive technology learns of the main window: each control's role and name.
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include "platform/application.h"
#include "window/Velantrix_unit.h"
#include "window/tests/support/window_test.h"

namespace {

// Qt keeps the returned interface in its own cache and owns it, so no caller deletes it. The
// warning names the widget on null, which the QVERIFY(face) of a caller would not.
QAccessibleInterface* accessible(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (!face) qWarning("%s has no accessible interface", qPrintable(widget->objectName()));
    return face;
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void controls_have_role_and_name_data() {
        QTest::addColumn<QWidget*>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        const auto add = [](QWidget* control, QAccessible::Role role, const char* name) {
            // Each row carries the control's object name, so a failure says which control it was.
            // The role is stored as int because the column is declared so, and QFETCH must ask for
            // the same type.
            QTest::newRow(qPrintable(control->objectName())) << control << int(role) << name;
        };
        // The panes and the key field go by the labels above them, the buttons by their captions.
        add(f->btn_cifra, QAccessible::PushButton, "Encrypt");
        // The caption is "&Decode"; the expected name leaves out the mark of the Alt letter, as
        // for every button here.
        add(f->btn_decifra, QAccessible::PushButton, "Decode");
        add(f->input, QAccessible::EditableText, "Original text or text to encrypt");
        add(f->key1, QAccessible::EditableText, "Key (2-1024)");
        add(f->output, QAccessible::EditableText, "Encrypted text or text to decode");
        add(f->btn_help, QAccessible::PushButton, "Help");
        add(f->btn_about, QAccessible::PushButton, "About...");
        add(f->lbl_in, QAccessible::StaticText, "Original text or text to encrypt");
        add(f->lbl_out, QAccessible::StaticText, "Encrypted text or text to decode");
        add(f->lbl_key, QAccessible::StaticText, "Key (2-1024)");
        // The box's title begins with a space, which the expected name does not have.
        add(f->grp, QAccessible::Grouping, "Velantrix by Ulkamo");
    }

    void controls_have_role_and_name() {
        QFETCH(QWidget*, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QAccessibleInterface* face = accessible(control);
        QVERIFY(face);
        QCOMPARE(int(face->role()), role);
        QCOMPARE(face->text(QAccessible::Name), name);
        QVERIFY(!face->state().invisible);
    }

    void window_is_a_window_named_by_its_title() {
        QAccessibleInterface* face = accessible(f);
        QVERIFY(face);
        QCOMPARE(int(face->role()), int(QAccessible::Window));
        QCOMPARE(face->text(QAccessible::Name), QString("Velantrix"));
    }

    // Whatever the keyboard reaches is announced with a name, and the tree leads to it.
    void every_focusable_control_is_named_and_reachable() {
        int focusable = 0;
        // The focus chain is a ring through all the window's widgets, focusable or not, so the
        // walk ends when it is back at f.
        for (QWidget* w = f->nextInFocusChain(); w != f; w = w->nextInFocusChain()) {
            // TabFocus is one bit of the wider policies such as StrongFocus, so the bit is tested
            // instead of comparing the whole policy.
            if (!(w->focusPolicy() & Qt::TabFocus)) continue;
            ++focusable;
            QAccessibleInterface* face = accessible(w);
            QVERIFY(face);
            const QString name = face->text(QAccessible::Name);
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(w->objectName()));
            QVERIFY2(!name.contains('&'), qPrintable(name));
            QVERIFY(face->state().focusable);
            // The climb stops at the interface that belongs to f, or at null once it has passed
            // the root; null means the control hangs outside the window's tree.
            QAccessibleInterface* up = face;
            while (up && up->object() != f) up = up->parent();
            QVERIFY2(up, qPrintable(w->objectName() + " is not under the window"));
        }
        // Four buttons, two panes and the key field. The count also catches a control that dropped
        // out of the chain, which the loop alone would pass over in silence.
        QCOMPARE(focusable, 7);
    }

    void focus_is_announced_on_the_focused_control() {
        f->key1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(f->key1->hasFocus());
        QVERIFY(accessible(f->key1)->state().focused);
        // Checked on a second control too, so that a state reported as focused for everything does
        // not pass.
        QVERIFY(!accessible(f->btn_cifra)->state().focused);
    }
};

int main(int argc, char** argv) {
    return run_window_test<AccessibilityTest>(argc, argv);
}

#include "accessibility_test.moc"
