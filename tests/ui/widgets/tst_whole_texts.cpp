// The shared widgets keep their texts readable in the application's own style, at the sizes a small
// screen gives them: list headers are never narrower than their text, figures in a row of cards are never
// cut (the cards take more lines instead), and an empty state's button keeps its text, clear of the
// picture and the title.

#include "list_fixture.h"
#include "ui/shell/theme.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/list_view.h"
#include "ui/widgets/stat_cell.h"
#include "ui/widgets/stat_cell_row.h"
#include "ui/widgets/windowed_query_model.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTest>
#include <QToolTip>

using ui::widgets::ElidedLabel;
using ui::widgets::EmptyState;
using ui::widgets::ListColumn;
using ui::widgets::ListView;
using ui::widgets::StatCell;
using ui::widgets::StatCellRow;

namespace {

QRect rectIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// The width a header section's text needs as the style draws it: the text in the section's font and the
// section's padding, measured by the style from a plain header option (not by the list's code).
int headerTextWidth(const QHeaderView* header, const QString& text)
{
    QStyleOptionHeader option;
    option.initFrom(header);
    option.text = text;
    option.orientation = Qt::Horizontal;
    option.section = 0;
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
}

} // namespace

class TestWholeTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ui::shell::applyTheme(*qApp, ui::shell::Theme::Light); }

    void listHeadersReadWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("dragTo");
        QTest::newRow("a list of typical width") << 640 << -1;
        QTest::newRow("a narrow list") << 300 << -1;
        QTest::newRow("a column dragged narrow") << 640 << 10;
    }

    // Columns as screens give them (short starting widths, columns sharing the free width): every header
    // shows its whole text; when they need more than the list has, the list scrolls sideways.
    void listHeadersReadWhole()
    {
        QFETCH(int, width);
        QFETCH(int, dragTo);
        ListFixture fixture;
        fixture.fill(0, 5);
        ListView list(fixture.adapter());
        list.setColumns({ListColumn::text(QStringLiteral("Number"), QStringLiteral("id"), 60),
                         ListColumn::text(QStringLiteral("Party"), QStringLiteral("name")),
                         ListColumn::text(QStringLiteral("Status"), QStringLiteral("kind"), 40),
                         ListColumn::amount(QStringLiteral("Total"), QStringLiteral("price"), {}, 40),
                         ListColumn::amount(QStringLiteral("Balance Due"), QStringLiteral("price"), {}, 60)});
        list.listModel()->setQuery(ListFixture::listSql());
        list.resize(width, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QHeaderView* header = list.horizontalHeader();
        if (dragTo >= 0)
            header->resizeSection(3, dragTo); // as a drag of the section's edge does
        QApplication::processEvents();
        int total = 0;
        for (int column = 0; column < header->count(); ++column) {
            const QString title = list.model()->headerData(column, Qt::Horizontal).toString();
            QVERIFY2(header->sectionSize(column) >= headerTextWidth(header, title),
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(title)
                                    .arg(header->sectionSize(column))
                                    .arg(headerTextWidth(header, title))));
            total += header->sectionSize(column);
        }
        // The column that shares the free width fills the list when there is room.
        if (width >= 640 && dragTo < 0)
            QCOMPARE(total, list.viewport()->width());
        else if (total > list.viewport()->width())
            QVERIFY(list.horizontalScrollBar()->maximum() > 0);
    }

    void cardsKeepTheirFiguresWhole_data()
    {
        QTest::addColumn<int>("columns");
        QTest::newRow("room for all three") << 3;
        QTest::newRow("room for two") << 2;
        QTest::newRow("room for one (a detail pane at 1366x768)") << 1;
    }

    // A row of cards in a pane: a figure is never cut ("Total Amou…", "$31…"); the cards take lines of
    // their own instead, and the row asks for the height they need.
    void cardsKeepTheirFiguresWhole()
    {
        QFETCH(int, columns);
        QWidget pane;
        auto* row = new StatCellRow(&pane);
        QList<StatCell*> cells;
        for (const auto& [label, amount] :
             {std::pair{"Total Amount", 3315.38}, {"Amount Paid", 1000.0}, {"Balance Due", 2315.38}}) {
            auto* cell = new StatCell(QLatin1String(label));
            cell->setAmount(amount, core::i18n::FormatSettings());
            row->addCell(cell);
            cells << cell;
        }
        pane.resize(1000, 600);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        // Room for `columns` whole cards (the widest decides) and half of one more, 12 pixels apart.
        int cell = 0;
        for (StatCell* card : cells)
            cell = std::max(cell, card->sizeHint().width());
        const int width = columns * (cell + 12) + cell / 2;
        row->setGeometry(0, 0, width, row->heightForWidth(width));
        QApplication::processEvents();
        QCOMPARE(row->columnCount(), columns);
        for (StatCell* card : cells) {
            QVERIFY(row->rect().contains(rectIn(card, row)));
            for (auto* label : card->findChildren<ElidedLabel*>())
                QVERIFY2(!label->isElided() || label->isHidden(), qPrintable(label->text()));
            for (StatCell* other : cells)
                QVERIFY(card == other || !rectIn(card, row).intersects(rectIn(other, row)));
        }
    }

    // A page's row of cells squeezed on a small screen: an amount too wide for its cell shows its compact
    // form, whole, with the whole amount on hover, rather than a cut "$3,334.…".
    void squeezedAmountShowsItsCompactForm()
    {
        StatCell cell(QStringLiteral("Total Revenue"));
        cell.setAmount(3334.28, core::i18n::FormatSettings());
        cell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cell));
        auto* value = cell.findChild<ElidedLabel*>(QStringLiteral("statValue"));
        QCOMPARE(value->shownText(), QStringLiteral("$3,334.28"));
        cell.resize(value->fontMetrics().horizontalAdvance(QStringLiteral("$3,334")) + 32, cell.height());
        QApplication::processEvents();
        QCOMPARE(value->shownText(), QStringLiteral("$3.3K"));
        QCOMPARE(cell.value(), QStringLiteral("$3,334.28"));
        QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), value->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(value, &hover);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("$3,334.28"));
    }

    void emptyStateButtonKeepsItsText_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("a list at 800x600") << 520;
        QTest::newRow("a narrow list") << 260;
    }

    // However short the list, the button shows its whole text and the picture, the title and the button
    // never overlap; the empty state asks for the height of its title and button at least.
    void emptyStateButtonKeepsItsText()
    {
        QFETCH(int, width);
        for (auto theme : {ui::shell::Theme::Light, ui::shell::Theme::Dark}) {
            ui::shell::applyTheme(*qApp, theme);
            QWidget holder;
            auto* empty =
                new EmptyState(QStringLiteral("No invoices yet"),
                               QStringLiteral("Create your first sale invoice to get started"), &holder);
            empty->setAction(QStringLiteral("Create Invoice"));
            holder.resize(width, 420);
            holder.show();
            QVERIFY(QTest::qWaitForWindowExposed(&holder));
            QPushButton* button = empty->actionButton();
            auto* picture = empty->findChild<QLabel*>(QStringLiteral("emptyStateIcon"));
            auto* title = empty->findChild<QLabel*>(QStringLiteral("emptyStateTitle"));
            for (int height = 400; height >= 60; height -= 10) {
                empty->setGeometry(0, 0, width, height); // as a list places it over its rows
                QApplication::processEvents();
                const QString at = QStringLiteral(" at %1x%2").arg(width).arg(height);
                QVERIFY2(button->isVisible() && !button->text().isEmpty(), qPrintable(at));
                // The text fits in the button as styled (padding and border included).
                QVERIFY2(button->height() >= button->sizeHint().height(),
                         qPrintable(QStringLiteral("button %1 high").arg(button->height()) + at));
                QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(at));
                QList<QWidget*> shown{button};
                for (QWidget* part : {static_cast<QWidget*>(picture), static_cast<QWidget*>(title)})
                    if (part->isVisible())
                        shown << part;
                for (QWidget* part : shown) {
                    QVERIFY2(part->height() >= part->minimumSizeHint().height() || part == picture,
                             qPrintable(part->objectName() + at));
                    for (QWidget* other : shown)
                        QVERIFY2(part == other || !rectIn(part, empty).intersects(rectIn(other, empty)),
                                 qPrintable(part->objectName() + QStringLiteral(" overlaps ") +
                                            other->objectName() + at));
                }
            }
            if (!qEnvironmentVariable("KORVANE_SHOTS").isEmpty()) {
                for (int height : {420, 200, 110}) {
                    empty->setGeometry(0, 0, width, height);
                    QApplication::processEvents();
                    empty->grab().save(qEnvironmentVariable("KORVANE_SHOTS") +
                                       QStringLiteral("/empty-state-%1-%2x%3.png")
                                           .arg(theme == ui::shell::Theme::Dark ? QStringLiteral("dark")
                                                                                : QStringLiteral("light"))
                                           .arg(width)
                                           .arg(height));
                }
            }
        }
        ui::shell::applyTheme(*qApp, ui::shell::Theme::Light);
    }
};

QTEST_MAIN(TestWholeTexts)
#include "tst_whole_texts.moc"
