/*
 * Qt Test cases for the page-level widgets PageHeader, EmptyState and StatCell, and for the
 * ElidedLabels inside them. Tests reach inner parts by object name (pageTitle, pageSubtitle,
 * emptyStateIcon, emptyStateTitle, emptyStateText, statHint), so those names are part of the
 * widgets' contract with these tests. Each test shows a widget, and waits for it to be exposed
 * where layout or clicks matter. It then resizes, clicks, types into or sets it, and checks
 * visibility, geometry, dynamic properties and emitted signals.
 */
#include "ui/widgets/elided_label.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/stat_cell.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using ui::widgets::ElidedLabel;
using ui::widgets::EmptyState;
using ui::widgets::PageHeader;
using ui::widgets::StatCell;

class TestPageWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In a narrow window the title gives way; the actions keep their full size, in the order added.
    void narrowHeaderCutsTheTitleNotTheActions()
    {
        PageHeader header(QStringLiteral("Purchase Invoices"),
                          QStringLiteral("Record what you buy from suppliers and what you still owe them"));
        QPushButton* export_ = header.addButton(QStringLiteral("Export"));
        // Only the button added with true carries a true "primary" property.
        QPushButton* create = header.addButton(QStringLiteral("New Purchase"), true);
        QVERIFY(create->property("primary").toBool());
        QVERIFY(!export_->property("primary").toBool());
        // At 1000 pixels wide there is room for the full title, the full description and both
        // buttons.
        header.resize(1000, header.sizeHint().height());
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));

        // The title and description are found by object name; a renamed child would leave these
        // pointers null.
        auto* title = header.findChild<ElidedLabel*>(QStringLiteral("pageTitle"));
        auto* description = header.findChild<ElidedLabel*>(QStringLiteral("pageSubtitle"));
        QVERIFY(!title->isElided());
        QVERIFY(!description->isElided());
        // Buttons sit left to right in the order they were added: Export, then New Purchase.
        QVERIFY(export_->geometry().right() < create->geometry().left());

        // Room for the actions and half the title.
        header.resize(export_->sizeHint().width() + create->sizeHint().width() + 8 + 16 +
                          title->sizeHint().width() / 2,
                      header.height());
        // Layout settles after the resize is processed, so the first check waits with QTRY.
        QTRY_VERIFY(description->isElided());
        QVERIFY(title->isElided());
        // Both buttons keep exactly their size hints; only the labels give up width.
        QCOMPARE(create->width(), create->sizeHint().width());
        QCOMPARE(export_->width(), export_->sizeHint().width());
        QVERIFY(create->geometry().right() <= header.width());

        // An empty description hides the subtitle label rather than leaving a blank line.
        header.setDescription(QString());
        QVERIFY(description->isHidden());
        QCOMPARE(header.description(), QString());
    }

    void emptyStateOffersItsActionOnlyWhenGiven()
    {
        EmptyState empty(QStringLiteral("No sales in this period"));
        empty.show();
        QVERIFY(QTest::qWaitForWindowExposed(&empty));
        // Without action text the button is hidden and actionText() is empty.
        QVERIFY(empty.actionButton()->isHidden());
        QCOMPARE(empty.actionText(), QString());

        QSignalSpy triggered(&empty, &EmptyState::actionTriggered);
        // Setting a non-empty action shows the button; a click on it emits actionTriggered once,
        // and an empty action hides it again.
        empty.setAction(QStringLiteral("Create invoice"));
        QVERIFY(empty.actionButton()->isVisible());
        QTest::mouseClick(empty.actionButton(), Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);

        empty.setAction(QString());
        QVERIFY(empty.actionButton()->isHidden());
    }

    void emptyStateLeavesOutWhatDoesNotFitRatherThanOverlap()
    {
        // A short list gives its empty state little height: parts may go (the picture first, then the line
        // of text) but what is shown never overlaps or spills out; with room, everything is shown.
        QWidget holder;
        auto* empty =
            new EmptyState(QStringLiteral("No invoices yet"),
                           QStringLiteral("Create your first sale invoice to get started"), &holder);
        empty->setAction(QStringLiteral("Create Invoice"));
        holder.resize(420, 420);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        auto* picture = empty->findChild<QLabel*>(QStringLiteral("emptyStateIcon"));
        auto* title = empty->findChild<QLabel*>(QStringLiteral("emptyStateTitle"));
        auto* text = empty->findChild<QLabel*>(QStringLiteral("emptyStateText"));
        QVERIFY(picture && title && text);
        bool pictureLeft = false;
        // Shrinks from 400 to 130 in steps of 6, so 46 heights are tried, ending exactly at 130.
        for (int height = 400; height >= 130; height -= 6) {
            empty->setGeometry(0, 0, 420, height); // as a list places it over its rows
            // Processing events applies the layout for the new geometry before visibility is read.
            QCoreApplication::processEvents();
            QList<QWidget*> shown;
            for (QWidget* part : {static_cast<QWidget*>(picture), static_cast<QWidget*>(title),
                                  static_cast<QWidget*>(text), static_cast<QWidget*>(empty->actionButton())})
                if (part->isVisible())
                    shown << part;
            // At every height the title and the action button must stay visible; the height is
            // printed on failure.
            QVERIFY2(title->isVisible() && empty->actionButton()->isVisible(),
                     qPrintable(QString::number(height)));
            // At full height all four parts are shown.
            if (height == 400)
                QCOMPARE(shown.size(), 4);
            pictureLeft = pictureLeft || !picture->isVisible();
            QVERIFY2(picture->isVisible() || !text->isVisible() || pictureLeft,
                     "the text went before the picture");
            // Each shown part, mapped into EmptyState coordinates, must lie inside its rect and
            // intersect no other shown part.
            for (QWidget* part : shown) {
                const QRect at(part->mapTo(empty, QPoint(0, 0)), part->size());
                QVERIFY2(
                    empty->rect().contains(at),
                    qPrintable(
                        QStringLiteral("%1 spills out at height %2").arg(part->objectName()).arg(height)));
                for (QWidget* other : shown) {
                    const QRect otherAt(other->mapTo(empty, QPoint(0, 0)), other->size());
                    QVERIFY2(part == other || !at.intersects(otherAt),
                             qPrintable(QStringLiteral("%1 overlaps %2 at height %3")
                                            .arg(part->objectName(), other->objectName())
                                            .arg(height)));
                }
            }
        }
        // The picture must have been hidden at some height on the way down.
        QVERIFY(pictureLeft);
        QVERIFY(!text->isVisible()); // at the shortest only the title and the action are left
        // Room again: all of it comes back.
        empty->setGeometry(0, 0, 420, 400);
        QCoreApplication::processEvents();
        QVERIFY(picture->isVisible() && text->isVisible());
    }

    void onlyAClickableStatCellReportsClicks_data()
    {
        QTest::addColumn<bool>("clickable");
        // The clickable row expects a mouse click, Return and Space to each emit clicked, 3 in
        // all; the plain row expects none of them to.
        QTest::newRow("clickable") << true;
        QTest::newRow("plain") << false;
    }
    void onlyAClickableStatCellReportsClicks()
    {
        QFETCH(bool, clickable);
        StatCell cell(QStringLiteral("Total receivable"));
        cell.setValue(QStringLiteral("$1,200.00"));
        cell.setClickable(clickable);
        cell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cell));
        QSignalSpy clicked(&cell, &StatCell::clicked);
        QTest::mouseClick(&cell, Qt::LeftButton);
        cell.setFocus();
        QTest::keyClick(&cell, Qt::Key_Return);
        QTest::keyClick(&cell, Qt::Key_Space);
        QCOMPARE(clicked.count(), clickable ? 3 : 0);
        // Only a clickable cell takes focus; a plain one has NoFocus, so it cannot be reached from
        // the keyboard.
        QCOMPARE(cell.focusPolicy(), clickable ? Qt::StrongFocus : Qt::NoFocus);
    }

    void statHintShowsItsTrend()
    {
        StatCell cell(QStringLiteral("Sales today"));
        auto* hint = cell.findChild<ElidedLabel*>(QStringLiteral("statHint"));
        // The hint label stays hidden until a hint is set.
        QVERIFY(hint->isHidden());
        cell.setHint(QStringLiteral("+12.5% vs yesterday"), StatCell::Trend::Up, StatCell::Tone::Positive);
        QVERIFY(!hint->isHidden());
        // An Up trend puts "▲ " in front of the text, and the label's trend and tone properties
        // carry "up" and "positive".
        QCOMPARE(cell.hint(), QStringLiteral("▲ +12.5% vs yesterday"));
        QCOMPARE(hint->property("trend").toString(), QStringLiteral("up"));
        QCOMPARE(hint->property("tone").toString(), QStringLiteral("positive"));
        // Clearing the hint hides the label and resets its trend property to "none".
        cell.setHint(QString());
        QVERIFY(hint->isHidden());
        QCOMPARE(hint->property("trend").toString(), QStringLiteral("none"));
    }
};

QTEST_MAIN(TestPageWidgets)
#include "tst_page_widgets.moc"
