#include "core/data/keyed_list_query.h"
#include "core/i18n/currency_format.h"
#include "list_fixture.h"
#include "ui/widgets/windowed_query_model.h"

#include <QSignalSpy>
#include <QTest>

using ui::widgets::ListColumn;
using ui::widgets::WindowedQueryModel;

class TestWindowedQueryModel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ListFixture> m_fixture;

    static QList<ListColumn> columns()
    {
        return {ListColumn::text(QStringLiteral("Name"), QStringLiteral("name")),
                ListColumn::amount(QStringLiteral("Price"), QStringLiteral("price"), {})};
    }

    std::unique_ptr<WindowedQueryModel> model(const QString& sql = ListFixture::listSql(),
                                              const QJsonArray& params = {})
    {
        auto model = std::make_unique<WindowedQueryModel>(m_fixture->adapter());
        model->setColumns(columns());
        model->setQuery(sql, params);
        return model;
    }

    static QString name(const WindowedQueryModel& model, int row)
    {
        return model.data(model.index(row, 0)).toString();
    }

    static QString itemName(int seq) { return QStringLiteral("Item %1").arg(seq, 5, 10, QLatin1Char('0')); }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<ListFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void readsWholeListsUpTo500Rows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("windowed");
        QTest::newRow("empty") << 0 << false;
        QTest::newRow("one") << 1 << false;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("501") << 501 << true;
    }
    void readsWholeListsUpTo500Rows()
    {
        QFETCH(int, rows);
        QFETCH(bool, windowed);
        m_fixture->fill(0, rows);
        const auto list = model();
        QCOMPARE(list->rowCount(), rows);
        QCOMPARE(list->isWindowed(), windowed);
        QVERIFY(list->error().isEmpty());
        // A whole list is one read at once; a windowed one reads nothing until a row is asked for.
        QCOMPARE(list->rowReads(), windowed ? 0u : 1u);
        if (rows == 0)
            return;
        QCOMPARE(name(*list, 0), itemName(0));
        QCOMPARE(name(*list, rows - 1), itemName(rows - 1));
        QCOMPARE(list->rowReads(), windowed ? 2u : 1u);
        QVERIFY(!list->data(list->index(rows, 0)).isValid());
    }

    void readsOnlyThePagesAskedFor()
    {
        m_fixture->fill(0, 1200);
        const auto list = model();
        QVERIFY(list->isWindowed());
        QCOMPARE(list->rowCount(), 1200);

        QCOMPARE(name(*list, 0), itemName(0));
        QCOMPARE(name(*list, 600), itemName(600));
        QCOMPARE(name(*list, 1199), itemName(1199));
        QCOMPARE(list->heldPages(), QList<int>({0, 600, 1150}));
        QCOMPARE(list->rowReads(), 3u);

        // Rows of held pages come from memory.
        QCOMPARE(name(*list, 649), itemName(649));
        QCOMPARE(list->rowAt(1150).value(u"id").toString(), QStringLiteral("i01150"));
        QCOMPARE(list->rowReads(), 3u);

        // Other roles read from the same row.
        QCOMPARE(list->data(list->index(600, 1), Qt::UserRole).toDouble(), 900.0);
        QCOMPARE(list->data(list->index(600, 1)).toString(), QStringLiteral("$900.00"));
        QCOMPARE(list->data(list->index(600, 1), Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
    }

    void holdsAMovingWindowOfPages()
    {
        m_fixture->fill(0, 1200);
        const auto list = model();
        for (int row = 0; row < 1200; row += 10)
            QCOMPARE(name(*list, row), itemName(row));
        QCOMPARE(list->rowReads(), quint64(1200 / WindowedQueryModel::kPageSize));
        // The most recent pages are held, the others were let go.
        QList<int> recent;
        for (int page = 1200 / 50 - WindowedQueryModel::kMaxPages; page < 1200 / 50; ++page)
            recent.append(page * 50);
        QCOMPARE(list->heldPages(), recent);

        // Back at the top: read again.
        QCOMPARE(name(*list, 5), itemName(5));
        QCOMPARE(list->rowReads(), quint64(1200 / WindowedQueryModel::kPageSize + 1));
    }

    // LIMIT and OFFSET are added after the query's own placeholders, whatever their form, and after a
    // trailing comment or semicolon.
    void pagesKeepTheQueryFilter_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QJsonArray>("params");
        const QString base =
            QStringLiteral("SELECT id, name FROM item WHERE kind = %1 AND seq >= %2 ORDER BY seq");
        const QJsonArray params{QStringLiteral("tool"), 100};
        QTest::newRow("anonymous") << base.arg(QStringLiteral("?"), QStringLiteral("?")) << params;
        QTest::newRow("numbered") << base.arg(QStringLiteral("?1"), QStringLiteral("?2")) << params;
        QTest::newRow("dollar numbered") << base.arg(QStringLiteral("$1"), QStringLiteral("$2")) << params;
        QTest::newRow("numbered out of order")
            << QStringLiteral("SELECT id, name FROM item WHERE seq >= ?2 AND kind = ?1 ORDER BY seq")
            << params;
        // A pattern in the query's own text stays as written: '%%2' (ends in 2) excludes no odd item;
        // read as a format string it would become '%3' and drop a tenth of them.
        QTest::newRow("percent sign and digit in a pattern")
            << QStringLiteral("SELECT id, name FROM item WHERE kind = ? AND seq >= ? AND name NOT LIKE '%%2' "
                              "ORDER BY seq")
            << params;
        QTest::newRow("comment and semicolon")
            << base.arg(QStringLiteral("?"), QStringLiteral("?")) + QStringLiteral(" -- by number\n ; ")
            << params;
    }
    void pagesKeepTheQueryFilter()
    {
        QFETCH(QString, sql);
        QFETCH(QJsonArray, params);
        m_fixture->fill(0, 2000);
        const auto list = model(sql, params);
        QVERIFY2(list->error().isEmpty(), qPrintable(list->error()));
        // Odd numbers from 101 to 1999.
        QCOMPARE(list->rowCount(), 950);
        QVERIFY(list->isWindowed());
        QCOMPARE(name(*list, 0), itemName(101));
        QCOMPARE(name(*list, 520), itemName(101 + 2 * 520));
        QCOMPARE(name(*list, 949), itemName(1999));
        QVERIFY(list->error().isEmpty());
    }

    void followsCommittedWritesOncePerTurn_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("whole") << 20;
        QTest::newRow("windowed") << 1200;
    }
    void followsCommittedWritesOncePerTurn()
    {
        QFETCH(int, rows);
        m_fixture->fill(0, rows);
        const auto list = model();
        QCOMPARE(name(*list, rows - 1), itemName(rows - 1));
        QSignalSpy refreshed(list.get(), &WindowedQueryModel::refreshed);
        QSignalSpy inserted(list.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(list.get(), &QAbstractItemModel::dataChanged);

        // Three writes in one turn: one refresh. The new first row moves the others down by one.
        QVERIFY(m_fixture->write(
            QStringLiteral("INSERT INTO item VALUES ('new', 'A first item', -1, 2, 'food')")));
        QVERIFY(m_fixture->write(QStringLiteral("UPDATE item SET name = 'Zucchini' WHERE id = 'i00000'")));
        QVERIFY(
            m_fixture->write(QStringLiteral("INSERT INTO item VALUES ('z2', 'Zz last', 99999, 2, 'food')")));
        QCOMPARE(list->rowCount(), rows);
        QTRY_COMPARE(refreshed.count(), 1);
        QTest::qWait(20);
        QCOMPARE(refreshed.count(), 1);

        QCOMPARE(list->rowCount(), rows + 2);
        // Rows added at the end, every kept row reported changed.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), rows);
        QCOMPARE(inserted.first().at(2).toInt(), rows + 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(1).value<QModelIndex>().row(), rows - 1);

        QCOMPARE(name(*list, 0), QStringLiteral("A first item"));
        QCOMPARE(name(*list, 1), itemName(1));
        QCOMPARE(name(*list, rows), QStringLiteral("Zucchini"));
        QCOMPARE(name(*list, rows + 1), QStringLiteral("Zz last"));

        // Fewer rows: removed from the end.
        QSignalSpy removed(list.get(), &QAbstractItemModel::rowsRemoved);
        QVERIFY(m_fixture->write(QStringLiteral("DELETE FROM item WHERE id IN ('new', 'z2', 'i00001')")));
        QTRY_COMPARE(removed.count(), 1);
        QCOMPARE(list->rowCount(), rows - 1);
        QCOMPARE(removed.first().at(1).toInt(), rows - 1);
        QCOMPARE(name(*list, 0), itemName(2));
    }

    void crossesTheWholeListLimitBothWays()
    {
        m_fixture->fill(0, 500);
        const auto list = model();
        QVERIFY(!list->isWindowed());
        QVERIFY(
            m_fixture->write(QStringLiteral("INSERT INTO item VALUES ('x', 'Item 00250b', 250, 1, 'food')")));
        QTRY_VERIFY(list->isWindowed());
        QCOMPARE(list->rowCount(), 501);
        QCOMPARE(name(*list, 251), QStringLiteral("Item 00250b"));
        QCOMPARE(name(*list, 500), itemName(499));

        QVERIFY(m_fixture->write(QStringLiteral("DELETE FROM item WHERE id = 'x'")));
        QTRY_VERIFY(!list->isWindowed());
        QCOMPARE(list->rowCount(), 500);
        QCOMPARE(name(*list, 251), itemName(251));
        QVERIFY(list->heldPages().isEmpty());
    }

    void aFailedRunKeepsTheRows()
    {
        m_fixture->fill(0, 30);
        const auto list = model();
        QSignalSpy errors(list.get(), &WindowedQueryModel::errorChanged);
        QVERIFY(m_fixture->adapter().execute(QStringLiteral("ALTER TABLE item RENAME COLUMN name TO title")));
        list->refresh();
        QVERIFY(!list->error().isEmpty());
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(list->rowCount(), 30);
        QCOMPARE(name(*list, 3), itemName(3));

        // A query that cannot run shows nothing and says why.
        list->setQuery(QStringLiteral("SELECT missing FROM nowhere"));
        QCOMPARE(list->rowCount(), 0);
        QVERIFY2(list->error().contains(QStringLiteral("nowhere")), qPrintable(list->error()));
    }

    void findsRecordsNearWhereTheyWere()
    {
        m_fixture->fill(0, 1200);
        const auto list = model();
        QCOMPARE(list->findRow(QStringLiteral("id"), QStringLiteral("i00700"), 700), 700);
        QCOMPARE(list->findRow(QStringLiteral("id"), QStringLiteral("i00700"), 680), 700);
        // Far from where it was looked for: not searched for over the whole list.
        QCOMPARE(list->findRow(QStringLiteral("id"), QStringLiteral("i00700"), 100), -1);
        QVERIFY(list->heldPages().size() <= WindowedQueryModel::kMaxPages);
    }
    // A query given in parts is read by key: the next page after a held one starts after its last row, a
    // jump starts at an anchor read once per run, and every page holds exactly the rows OFFSET would
    // give, also across equal names and after a write.
    void readsKeyedQueriesByKey()
    {
        m_fixture->fill(0, 1200);
        // Every name three times: the id orders rows of one name.
        QVERIFY(m_fixture->write(QStringLiteral("UPDATE item SET name = printf('Item %05d', seq / 3)")));
        core::data::KeyedListQuery keyed;
        keyed.select = QStringLiteral("id, name, seq, price");
        keyed.from = QStringLiteral("item");
        keyed.where = QStringLiteral("kind <> ?");
        keyed.params = {QStringLiteral("none")};
        keyed.keys = {{QStringLiteral("name"), QStringLiteral("name")},
                      {QStringLiteral("id"), QStringLiteral("id")}};
        auto list = std::make_unique<WindowedQueryModel>(m_fixture->adapter());
        list->setColumns(columns());
        list->setQuery(keyed);
        QVERIFY(list->isWindowed());
        QCOMPARE(list->rowCount(), 1200);

        auto expectSameAsOffset = [&](int row) {
            const core::data::SqlQuery plain = keyed.offsetWindow(1, row);
            const host::Rows rows = support::mustQuery(m_fixture->db(), plain.sql, plain.params);
            QCOMPARE(list->rowAt(row).value(u"id").toString(), rows.first().value(u"id").toString());
        };
        // Downwards page by page: no anchors needed.
        for (int row = 0; row < 300; row += 7)
            expectSameAsOffset(row);
        QCOMPARE(list->anchorReads(), 0u);
        // A jump and back up: one anchor read serves them all.
        for (const int row : {1199, 1150, 1149, 700, 650, 649, 50, 99})
            expectSameAsOffset(row);
        QCOMPARE(list->anchorReads(), 1u);

        // After a write the positions are taken again.
        QVERIFY(m_fixture->write(QStringLiteral("DELETE FROM item WHERE seq IN (3, 4, 700)")));
        QTRY_COMPARE(list->rowCount(), 1197);
        for (const int row : {1196, 698, 699, 0, 3})
            expectSameAsOffset(row);
        QCOMPARE(list->anchorReads(), 2u);
    }
};

QTEST_MAIN(TestWindowedQueryModel)
#include "tst_windowed_query_model.moc"
