#include "ui/shell/theme.h"
#include "ui/widgets/toggle_switch.h"

#include <QApplication>
#include <QTest>

// The switch reads from its start edge: track first, then the label; a right-to-left layout mirrors
// both, so the label is never drawn over the track or cut at the far edge.
class TestToggleSwitch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ui::shell::applyTheme(*qApp); }

    void mirrorsInRightToLeft_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<bool>("checked");
        QTest::newRow("left to right, off") << false << false;
        QTest::newRow("left to right, on") << false << true;
        QTest::newRow("right to left, off") << true << false;
        QTest::newRow("right to left, on") << true << true;
    }
    void mirrorsInRightToLeft()
    {
        QFETCH(bool, rightToLeft);
        QFETCH(bool, checked);
        ui::widgets::ToggleSwitch toggle(QStringLiteral("Compact Mode"));
        toggle.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        toggle.setChecked(checked);
        toggle.resize(240, toggle.sizeHint().height());
        const QImage picture = toggle.grab().toImage();
        const int middle = picture.height() / 2;
        // The track's middle, where neither the knob nor the label ever is: 20 px in from the start edge.
        const int trackX = rightToLeft ? picture.width() - 21 : 20;
        const int farX = rightToLeft ? 20 : picture.width() - 21;
        const QColor track = picture.pixelColor(trackX, middle - 9);
        const QColor far = picture.pixelColor(farX, middle - 9);
        const QColor background = toggle.palette().color(QPalette::Window);
        QVERIFY2(track != background, "the track is not at the start edge");
        QCOMPARE(far.rgb() == background.rgb() || far.alpha() == 0, true);
    }
};

QTEST_MAIN(TestToggleSwitch)
#include "tst_toggle_switch.moc"
