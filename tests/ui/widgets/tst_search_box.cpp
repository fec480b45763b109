/*
 * Qt Test cases for when SearchBox emits searchChanged. A report goes out kDebounceMs after the
 * last keystroke, at once on Enter or on emptying the field, and not at all for setQuery. init
 * makes, shows and focuses a new box before each test so keystrokes reach it, and cleanup destroys
 * it. isPending tells whether a debounced report is still waiting, and the tests wait past
 * kDebounceMs to prove that no late report follows.
 */
#include "ui/widgets/search_box.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using ui::widgets::SearchBox;

class TestSearchBox : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SearchBox> m_box;

    // The line edit's own clear button: the visible button at the right end.
    QToolButton* clearButton() const
    {
        for (QToolButton* button : m_box->findChildren<QToolButton*>()) {
            if (button->isVisible() && button->geometry().center().x() > m_box->width() / 2)
                return button;
        }
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_box = std::make_unique<SearchBox>();
        m_box->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
        m_box->setFocus();
    }
    void cleanup() { m_box.reset(); }

    void showsTheCatalogPlaceholder() { QCOMPARE(m_box->placeholderText(), QStringLiteral("Search...")); }

    // "ri", a 150 ms pause, then "ce " gives one report of "rice", trimmed, no sooner than 150 +
    // kDebounceMs after the start, since each key restarts the wait.
    void reportsOnceAfterTheLastKeystroke()
    {
        QSignalSpy changed(m_box.get(), &SearchBox::searchChanged);
        QElapsedTimer clock;
        clock.start();
        QTest::keyClicks(m_box.get(), QStringLiteral("ri"));
        QTest::qWait(150);
        QTest::keyClicks(m_box.get(), QStringLiteral("ce "));
        QVERIFY(m_box->isPending());
        QCOMPARE(changed.count(), 0);
        QTRY_COMPARE(changed.count(), 1);
        // Not before the quiet time after the last key.
        QVERIFY(clock.elapsed() >= 150 + SearchBox::kDebounceMs);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("rice"));
        QTest::qWait(SearchBox::kDebounceMs + 50);
        QCOMPARE(changed.count(), 1);

        // Typing back to the same text reports nothing new.
        QTest::keyClick(m_box.get(), Qt::Key_Backspace);
        QTest::keyClick(m_box.get(), Qt::Key_Backspace);
        QTest::keyClick(m_box.get(), Qt::Key_E);
        QCOMPARE(m_box->text(), QStringLiteral("rice"));
        QTest::qWait(SearchBox::kDebounceMs + 100);
        QCOMPARE(changed.count(), 1);
    }

    void enterReportsAtOnce()
    {
        QSignalSpy changed(m_box.get(), &SearchBox::searchChanged);
        QTest::keyClicks(m_box.get(), QStringLiteral("dal"));
        QTest::keyClick(m_box.get(), Qt::Key_Return);
        // Return reports at once and leaves nothing pending; a second Enter on the same text
        // reports again, and no debounced report follows either.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("dal"));
        QVERIFY(!m_box->isPending());
        // Enter again searches again.
        QTest::keyClick(m_box.get(), Qt::Key_Enter);
        QCOMPARE(changed.count(), 2);
        QTest::qWait(SearchBox::kDebounceMs + 50);
        QCOMPARE(changed.count(), 2);
    }

    // Emptying the field reports "" at once, and cancels a report still waiting.
    void clearingReportsAtOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("clear button") << QStringLiteral("button");
        QTest::newRow("escape") << QStringLiteral("escape");
        QTest::newRow("backspace") << QStringLiteral("backspace");
    }
    void clearingReportsAtOnce()
    {
        QFETCH(QString, how);
        QSignalSpy changed(m_box.get(), &SearchBox::searchChanged);
        QTest::keyClicks(m_box.get(), QStringLiteral("so"));
        // "so" is reported after the debounce; "a" then leaves "soa" waiting.
        QTRY_COMPARE(changed.count(), 1);
        QTest::keyClick(m_box.get(), Qt::Key_A);
        QVERIFY(m_box->isPending());

        if (how == QStringLiteral("button")) {
            QToolButton* clear = nullptr;
            QTRY_VERIFY((clear = clearButton()) != nullptr);
            QTest::mouseClick(clear, Qt::LeftButton);
        } else if (how == QStringLiteral("escape")) {
            QTest::keyClick(m_box.get(), Qt::Key_Escape);
        } else {
            // Three backspaces empty "soa".
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(m_box.get(), Qt::Key_Backspace);
        }
        QCOMPARE(m_box->text(), QString());
        // Clearing gives exactly one more report, of "", and the waiting "soa" report never
        // arrives.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first().toString(), QString());
        QVERIFY(!m_box->isPending());
        QTest::qWait(SearchBox::kDebounceMs + 50);
        QCOMPARE(changed.count(), 2);
    }

    void escapeInAnEmptyFieldIsLeftToTheParent()
    {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent straight to the box; an unaccepted Escape is passed on to the parent widget.
        QApplication::sendEvent(m_box.get(), &escape);
        QVERIFY(!escape.isAccepted());
    }

    void settingTheQueryReportsNothing()
    {
        QSignalSpy changed(m_box.get(), &SearchBox::searchChanged);
        // setQuery changes the text without a report, yet counts as the last reported query, so
        // Escape clearing it emits once.
        m_box->setQuery(QStringLiteral("nails"));
        QCOMPARE(m_box->text(), QStringLiteral("nails"));
        QTest::qWait(SearchBox::kDebounceMs + 50);
        QCOMPARE(changed.count(), 0);
        // Taken as reported: clearing it is news.
        QTest::keyClick(m_box.get(), Qt::Key_Escape);
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_MAIN(TestSearchBox)
#include "tst_search_box.moc"
