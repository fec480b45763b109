#include "ui/shell/theme.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everySheetIsCompleteAndParses_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<bool>("compact");
        QTest::newRow("light") << int(ui::shell::Theme::Light) << false;
        QTest::newRow("light compact") << int(ui::shell::Theme::Light) << true;
        QTest::newRow("dark") << int(ui::shell::Theme::Dark) << false;
        QTest::newRow("dark compact") << int(ui::shell::Theme::Dark) << true;
    }
    void everySheetIsCompleteAndParses()
    {
        QFETCH(int, theme);
        QFETCH(bool, compact);
        const QString sheet = ui::shell::styleSheet(ui::shell::Theme(theme), compact);
        const QRegularExpressionMatch leftover = QRegularExpression(QStringLiteral("@[a-zA-Z]+")).match(sheet);
        QVERIFY2(!leftover.hasMatch(), qPrintable(leftover.captured()));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("stylesheet|style sheet"),
                                                QRegularExpression::CaseInsensitiveOption));
        ui::shell::applyTheme(*qApp, ui::shell::Theme(theme), compact);
        QLabel probe(QStringLiteral("x"));
        probe.setObjectName(QStringLiteral("pageTitle"));
        probe.ensurePolished();
        QCOMPARE(probe.font().pixelSize(), 20);
    }

    void preferenceNames_data()
    {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<int>("theme");
        QTest::newRow("dark") << "dark" << int(ui::shell::Theme::Dark);
        QTest::newRow("light") << "light" << int(ui::shell::Theme::Light);
    }
    void preferenceNames()
    {
        QFETCH(QString, preference);
        QFETCH(int, theme);
        QCOMPARE(int(ui::shell::themeFor(preference)), theme);
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
