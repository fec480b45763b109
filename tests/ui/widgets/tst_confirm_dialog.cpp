/*
 * Checks how ConfirmDialog answers keys pressed while the modal ask() runs, what closing its
 * window does, and the texts and properties of its buttons. Because ask() blocks in its own event
 * loop, the keyboard test queues a zero-delay timer first. That timer finds the dialog, types the
 * row's keys, and closes the dialog as a failure if it stayed open. A normal dialog confirms on
 * Enter, while a destructive one cancels on Enter until Tab moves the focus to its confirm button.
 */
#include "ui/widgets/confirm_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using ui::widgets::ConfirmDialog;

// Lets a list of keys be used as a QTest data column.
Q_DECLARE_METATYPE(QList<Qt::Key>)

class TestConfirmDialog : public QObject
{
    Q_OBJECT

private:
    // Builds a destructive delete prompt with every text set. The keyboard test turns it into a
    // normal Move prompt by changing only the kind and the confirm text.
    static ConfirmDialog::Options deleteItem()
    {
        return {.title = QStringLiteral("Delete item?"),
                .message = QStringLiteral("Rice 5 kg will move to the trash."),
                .detail = QStringLiteral("You can restore it from the trash for 30 days."),
                .confirmText = QStringLiteral("Delete"),
                .kind = ConfirmDialog::Kind::Destructive};
    }

private Q_SLOTS:
    void answersFromTheKeyboard_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<QList<Qt::Key>>("keys");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("Enter confirms") << false << QList<Qt::Key>{Qt::Key_Return} << true;
        QTest::newRow("keypad Enter confirms") << false << QList<Qt::Key>{Qt::Key_Enter} << true;
        QTest::newRow("Esc cancels") << false << QList<Qt::Key>{Qt::Key_Escape} << false;
        // Tab moves the focus from confirm to cancel, so Enter then presses cancel instead of
        // confirming.
        QTest::newRow("Enter on the focused cancel button")
            << false << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Return} << false;
        QTest::newRow("Space on the focused cancel button")
            << false << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Space} << false;
        // Two Tabs bring the focus back round to the confirm button.
        QTest::newRow("back to confirm")
            << false << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return} << true;
        // Deleting never happens on a reflex Enter: Enter cancels until the person moves to Delete.
        QTest::newRow("destructive: Enter cancels") << true << QList<Qt::Key>{Qt::Key_Return} << false;
        QTest::newRow("destructive: keypad Enter cancels") << true << QList<Qt::Key>{Qt::Key_Enter} << false;
        QTest::newRow("destructive: Esc cancels") << true << QList<Qt::Key>{Qt::Key_Escape} << false;
        QTest::newRow("destructive: Tab to Delete, Enter")
            << true << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Return} << true;
        QTest::newRow("destructive: Tab to Delete, Space")
            << true << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Space} << true;
    }
    void answersFromTheKeyboard()
    {
        QFETCH(bool, destructive);
        QFETCH(QList<Qt::Key>, keys);
        QFETCH(bool, confirmed);
        QWidget parent;
        parent.show();
        bool pressed = false;
        // ask() below blocks, so the keys are sent from a zero-delay timer that runs once ask()'s
        // loop is processing events.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = parent.findChild<ConfirmDialog*>();
            if (!dialog)
                return; // reported below: no keys were pressed
            (void)QTest::qWaitForWindowActive(dialog);
            for (Qt::Key key : keys) {
                QWidget* target = QApplication::focusWidget();
                // Each key goes to the focused widget when it is inside the dialog, otherwise to
                // the dialog itself, so the focus that Tab moved decides which button Enter or
                // Space presses.
                QTest::keyClick(target && target->window() == dialog ? target : dialog, key);
            }
            pressed = true;
            // A dialog the keys did not close would hang the test: close it as a failure.
            if (dialog->isVisible()) {
                // done(-1) ends ask()'s loop so the test cannot hang, and QFAIL then records the
                // failure and leaves the lambda.
                dialog->done(-1);
                QFAIL("the dialog stayed open");
            }
        });
        ConfirmDialog::Options options = deleteItem();
        if (!destructive) {
            options.kind = ConfirmDialog::Kind::Normal;
            options.confirmText = QStringLiteral("Move");
        }
        QCOMPARE(ConfirmDialog::ask(&parent, options), confirmed);
        // pressed stays false when the timer found no dialog, meaning no keys were ever sent.
        QVERIFY(pressed);
    }

    void closingTheWindowCancels()
    {
        ConfirmDialog dialog(deleteItem());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.close();
        // Closing the window without pressing a button must leave the result as Rejected.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void buttonTextsComeFromTheCatalogUnlessGiven()
    {
        ConfirmDialog plain(
            {.title = QStringLiteral("Sign out?"), .message = QStringLiteral("See you soon.")});
        // With no button texts given, the confirm and cancel buttons fall back to the catalog
        // texts Confirm and Cancel.
        QCOMPARE(plain.confirmButton()->text(), QStringLiteral("Confirm"));
        QCOMPARE(plain.cancelButton()->text(), QStringLiteral("Cancel"));
        // A normal confirm button carries the primary property. A destructive one carries
        // destructive instead, and so does the dialog itself.
        QVERIFY(plain.confirmButton()->property("primary").toBool());
        QVERIFY(!plain.confirmButton()->property("destructive").toBool());
        // When no detail text is given, the detail label is hidden.
        QVERIFY(plain.findChild<QLabel*>(QStringLiteral("confirmDetail"))->isHidden());

        ConfirmDialog destructive(deleteItem());
        QCOMPARE(destructive.confirmButton()->text(), QStringLiteral("Delete"));
        QCOMPARE(destructive.windowTitle(), QStringLiteral("Delete item?"));
        QVERIFY(destructive.property("destructive").toBool());
        QVERIFY(destructive.confirmButton()->property("destructive").toBool());
        QVERIFY(!destructive.confirmButton()->property("primary").toBool());
        QCOMPARE(destructive.findChild<QLabel*>(QStringLiteral("confirmDetail"))->text(),
                 QStringLiteral("You can restore it from the trash for 30 days."));
    }
};

QTEST_MAIN(TestConfirmDialog)
#include "tst_confirm_dialog.moc"
