/*
 * Qt Test cases for ListView reading rows through a WindowedQueryModel from a fresh ListFixture
 * database. The view() helper builds a shown view with a name text column, a 120-pixel price
 * amount column, a key field and the fixture's list query. Tests drive it with keys, database
 * writes and scroll calls. They then check the current row, the selection, the pages the model
 * holds, the scroll position, the empty widget and the header. Writes reach the view through the
 * model's refreshed signal, so each test waits on that signal with QTRY before checking.
 */
#include "list_fixture.h"
#include "ui/widgets/list_view.h"
#include "ui/widgets/windowed_query_model.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using ui::widgets::ListColumn;
using ui::widgets::ListView;
using ui::widgets::WindowedQueryModel;

class TestListView : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and reset in cleanup, so no rows carry from one test to the next; view()
    // dereferences it, so it is only usable inside a test function.
    std::unique_ptr<ListFixture> m_fixture;

    // Sets columns, key field and query, then sizes the view to 480x320 and shows it, so tests
    // that paint or read viewport geometry have a real window. An empty keyField, as the unkeyed
    // rows of selectionAcrossRefreshes pass, leaves the view without a key. The caller owns the
    // result.
    std::unique_ptr<ListView> view(const QString& keyField = QStringLiteral("id"))
    {
        auto view = std::make_unique<ListView>(m_fixture->adapter());
        view->setColumns({ListColumn::text(QStringLiteral("Name"), QStringLiteral("name")),
                          ListColumn::amount(QStringLiteral("Price"), QStringLiteral("price"), {}, 120)});
        view->setKeyField(keyField);
        view->listModel()->setQuery(ListFixture::listSql());
        view->resize(480, 320);
        view->show();
        return view;
    }

    // Reads the current record's "id" field as a string; the fixture's ids compare as "i" plus
    // five digits, e.g. "i00007" and "i99999".
    static QString currentId(const ListView& view) { return view.currentRecord().value(u"id").toString(); }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<ListFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // End must land on row 99999 of 100000, so the row count is known up front; the checks after
    // the paint bound how much was read on the way.
    void scrollsThroughAHundredThousandRowsReadingOnlyWhatItShows()
    {
        m_fixture->fill(0, 100000);
        const auto list = view();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        WindowedQueryModel* model = list->listModel();
        QCOMPARE(model->rowCount(), 100000);
        // The last row is as tall as the default section, so row heights are uniform and the view
        // has no need to measure rows one by one.
        QCOMPARE(list->verticalHeader()->defaultSectionSize(), list->rowHeight(99999));

        list->setFocus();
        QTest::keyClick(list.get(), Qt::Key_End);
        QCOMPARE(list->currentRow(), 99999);
        QCOMPARE(currentId(*list), QStringLiteral("i99999"));
        QTest::keyClick(list.get(), Qt::Key_PageUp);
        QVERIFY(list->currentRow() < 99999);
        QTest::keyClick(list.get(), Qt::Key_Home);
        QCOMPARE(list->currentRow(), 0);
        list->grab(); // paints the rows on screen
        // After jumping to the end and back, no more than kMaxPages pages remain held and page 0,
        // the one on screen, is among them.
        QVERIFY(model->heldPages().size() <= WindowedQueryModel::kMaxPages);
        // Across End, PageUp, Home and the paint, at most 10 row reads are allowed out of 100000
        // rows.
        QVERIFY(model->rowReads() <= 10);
        QVERIFY(model->heldPages().contains(0));
    }

    // selectRow(3) reports 3 through currentRowChanged, Down moves to 4, and Return emits
    // rowActivated once with 4 while exactly one row stays selected.
    void enterActivatesTheCurrentRow()
    {
        m_fixture->fill(0, 10);
        const auto list = view();
        QSignalSpy activated(list.get(), &ListView::rowActivated);
        QSignalSpy current(list.get(), &ListView::currentRowChanged);
        list->setFocus();
        list->selectRow(3);
        QCOMPARE(current.last().first().toInt(), 3);
        QTest::keyClick(list.get(), Qt::Key_Down);
        QCOMPARE(list->currentRow(), 4);
        QTest::keyClick(list.get(), Qt::Key_Return);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.first().first().toInt(), 4);
        QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    }

    // A row added before the selected one: with a key the selection follows the record, without one
    // it stays on the row number. A deleted record is no longer selected.
    void selectionAcrossRefreshes_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<int>("rowAfterInsert");
        QTest::addColumn<QString>("idAfterInsert");
        // Row 7 starts with i00007 and the inserted record sorts before it. Keyed, the selection
        // follows i00007 to row 8; unkeyed, it stays on row 7, which now holds i00006. The
        // 1200-row rows repeat the same numbers on a larger table.
        QTest::newRow("whole list, keyed") << 20 << QStringLiteral("id") << 8 << QStringLiteral("i00007");
        QTest::newRow("whole list, no key") << 20 << QString() << 7 << QStringLiteral("i00006");
        QTest::newRow("windowed, keyed") << 1200 << QStringLiteral("id") << 8 << QStringLiteral("i00007");
        QTest::newRow("windowed, no key") << 1200 << QString() << 7 << QStringLiteral("i00006");
    }
    void selectionAcrossRefreshes()
    {
        QFETCH(int, rows);
        QFETCH(QString, keyField);
        QFETCH(int, rowAfterInsert);
        QFETCH(QString, idAfterInsert);
        m_fixture->fill(0, rows);
        const auto list = view(keyField);
        list->selectRow(7);
        QCOMPARE(currentId(*list), QStringLiteral("i00007"));

        // The spy is made before the write so the refresh it causes is counted; QTRY_COMPARE waits
        // for it instead of checking at once.
        QSignalSpy refreshed(list->listModel(), &WindowedQueryModel::refreshed);
        QVERIFY(
            m_fixture->write(QStringLiteral("INSERT INTO item VALUES ('a', 'Item 00000a', 0, 1, 'food')")));
        QTRY_COMPARE(refreshed.count(), 1);
        QCOMPARE(list->currentRow(), rowAfterInsert);
        QCOMPARE(currentId(*list), idAfterInsert);
        QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(list->selectionModel()->selectedRows().first().row(), rowAfterInsert);

        // Deletes whichever record is now selected. Keyed, that record is gone, so there is no
        // current row and no selection; unkeyed, the current row number stays where it was.
        QVERIFY(m_fixture->write(QStringLiteral("DELETE FROM item WHERE id = ?"), {idAfterInsert}));
        QTRY_COMPARE(refreshed.count(), 2);
        if (keyField.isEmpty()) {
            QCOMPARE(list->currentRow(), rowAfterInsert);
        } else {
            QCOMPARE(list->currentRow(), -1);
            QVERIFY(list->selectionModel()->selectedRows().isEmpty());
        }
    }

    void keepsTheScrollPositionWhenRowsChange()
    {
        m_fixture->fill(0, 1200);
        const auto list = view();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        // Putting row 640 at the top gives a non-zero scroll value to compare against after the
        // refresh.
        list->scrollTo(list->listModel()->index(640, 0), QAbstractItemView::PositionAtTop);
        const int scrolled = list->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        QSignalSpy refreshed(list->listModel(), &WindowedQueryModel::refreshed);
        // Removes rows ahead of the top row; the view must keep both the scroll bar value and row
        // 640 at the top-left corner, holding row numbers rather than records.
        QVERIFY(m_fixture->write(QStringLiteral("DELETE FROM item WHERE seq < 5")));
        QTRY_COMPARE(refreshed.count(), 1);
        QCOMPARE(list->verticalScrollBar()->value(), scrolled);
        QCOMPARE(list->indexAt(QPoint(4, 4)).row(), 640);

        // A new query starts at the top.
        list->listModel()->setQuery(QStringLiteral("SELECT id, name, price FROM item ORDER BY seq DESC"));
        QCOMPARE(list->verticalScrollBar()->value(), 0);
    }

    void showsTheEmptyWidgetWhileThereAreNoRows()
    {
        // No fill here, so the table starts empty and the empty widget must appear as soon as it
        // is set.
        const auto list = view();
        auto* empty = new QLabel(QStringLiteral("No items yet"));
        list->setEmptyWidget(empty);
        // The label is reparented into the viewport and sized to cover all of it.
        QCOMPARE(empty->parentWidget(), list->viewport());
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->geometry(), list->viewport()->rect());

        QVERIFY(m_fixture->write(QStringLiteral("INSERT INTO item VALUES ('a', 'Rice', 1, 1, 'food')")));
        // The label hides once a row exists and shows again after every row is deleted, each time
        // after a refresh, hence QTRY.
        QTRY_VERIFY(!empty->isVisible());
        QVERIFY(m_fixture->write(QStringLiteral("DELETE FROM item")));
        QTRY_VERIFY(empty->isVisible());
    }

    void columnsTakeTheirWidthsAndHeaders()
    {
        const auto list = view();
        const QHeaderView* header = list->horizontalHeader();
        // The amount column was given a width of 120, so it is interactive and exactly 120 pixels
        // wide.
        QCOMPARE(header->sectionResizeMode(1), QHeaderView::Interactive);
        QCOMPARE(header->sectionSize(1), 120);
        // The column without a width takes the rest of the list's width.
        QCOMPARE(header->sectionSize(0), list->viewport()->width() - 120);
        const QAbstractItemModel* model = list->model();
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Price"));
        // The amount column's header is right-aligned and vertically centred.
        QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
    }
};

QTEST_MAIN(TestListView)
#include "tst_list_view.moc"
