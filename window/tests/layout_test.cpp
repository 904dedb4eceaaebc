// Every control of the main window stands inside the group box's frame with room to spare, in
// the fonts this system really has, at whatever scale the screen asks for (QT_SCALE_FACTOR).
#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QWidget>

#include "window/Velantrix_unit.h"
#include "window/tests/support/window_test.h"

namespace {

// The inside of the frame the group box draws, in its own coordinates.
QRect inside_frame(QGroupBox* box) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame;
    const QRect frame =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, box);
    const int line = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    return frame.adjusted(line, line, -line, -line);
}

// What of a control shows: a label's text, where it runs, else the whole control.
QRect shown(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        const QRect text = label->fontMetrics().boundingRect(label->text());
        return QRect(label->pos(), QSize(text.right() + 1, label->height()));
    }
    return control->geometry();
}

}  // namespace

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void every_control_stands_inside_the_frame_with_room_to_spare_data() {
        QTest::addColumn<QWidget*>("control");
        for (QWidget* control : f->grp->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QTest::newRow(qPrintable(control->objectName())) << control;
    }

    void every_control_stands_inside_the_frame_with_room_to_spare() {
        QFETCH(QWidget*, control);
        constexpr int room = 3;  // pixels between a control and the frame, at the least
        const QRect inside = inside_frame(f->grp).adjusted(room, 0, -room, -room);
        const QRect used = shown(control);
        QVERIFY2(inside.contains(used), qPrintable(QStringLiteral("%1 at %2,%3 to %4,%5; room "
                                                                  "inside the frame to %6,%7")
                                                       .arg(control->objectName())
                                                       .arg(used.left())
                                                       .arg(used.top())
                                                       .arg(used.right())
                                                       .arg(used.bottom())
                                                       .arg(inside.right())
                                                       .arg(inside.bottom())));
    }

    // A label is as wide as its text, so it never cuts it.
    void labels_hold_their_whole_text() {
        for (QLabel* label : f->grp->findChildren<QLabel*>()) {
            const int text = label->fontMetrics().boundingRect(label->text()).right() + 1;
            QVERIFY2(label->width() >= text, qPrintable(label->objectName()));
        }
    }
};

int main(int argc, char** argv) {
    return run_window_test<LayoutTest>(argc, argv);
}

#include "layout_test.moc"
