/*
 * Checks the shell's theming and its Enter handling with Qt Test. Each data function fills rows
 * that QFETCH reads back in the slot of the same name, and the theme enum is stored in an int
 * column. Every theme and density must yield a style sheet that applies to the application without
 * a warning, and a probe label shows the rules took effect. An application-wide key filter must
 * turn Return or keypad Enter on a focused, enabled button into exactly one click of that button.
 */
#include "ui/shell/enter_key_filter.h"
#include "ui/shell/theme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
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
        // An @ followed by letters is a token the sheet builder left unreplaced, and the matched
        // text becomes the failure message.
        const QRegularExpressionMatch leftover = QRegularExpression(QStringLiteral("@[a-zA-Z]+")).match(sheet);
        QVERIFY2(!leftover.hasMatch(), qPrintable(leftover.captured()));
        // This is set before applyTheme, so any warning that mentions the style sheet, such as Qt
        // failing to parse it, fails this row.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("stylesheet|style sheet"),
                                                QRegularExpression::CaseInsensitiveOption));
        ui::shell::applyTheme(*qApp, ui::shell::Theme(theme), compact);
        QLabel probe(QStringLiteral("x"));
        probe.setObjectName(QStringLiteral("pageTitle"));
        // Polishing applies the sheet's rule for the pageTitle object name, and a pixel size of 20
        // is expected in both densities.
        probe.ensurePolished();
        QCOMPARE(probe.font().pixelSize(), 20);
    }

    void enterPressesTheFocusedButton()
    {
        ui::shell::EnterKeyFilter filter;
        qApp->installEventFilter(&filter);
        QWidget window;
        auto* first = new QPushButton(QStringLiteral("Sign out"), &window);
        auto* second = new QPushButton(QStringLiteral("Other"), &window);
        second->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicked(first, &QPushButton::clicked);
        QSignalSpy other(second, &QPushButton::clicked);
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        QTRY_COMPARE(clicked.count(), 1);
        QTest::keyClick(first, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(clicked.count(), 2);
        QTest::keyClick(first, Qt::Key_Return, Qt::ControlModifier); // a shortcut, not a press
        first->setEnabled(false);
        QTest::keyClick(first, Qt::Key_Return);
        // The wait gives any late click time to arrive. The count must stay at 2 after Ctrl+Return
        // and the press on the disabled button, and the second button must never fire.
        QTest::qWait(300);
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(other.count(), 0);
        qApp->removeEventFilter(&filter);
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
