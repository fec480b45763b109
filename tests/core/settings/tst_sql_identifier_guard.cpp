/*
 * Tests the guard that vets table names, column names and SET clauses before they are spliced into
 * SQL text, and the insert and update builders that rely on it. Each data row is checked twice,
 * through the boolean predicate and through the Status-returning check, so the two must agree. On
 * refusal, the check's message must quote the rejected text exactly. The builder tests show that
 * values travel only as placeholder parameters. The last test runs a refused write inside a
 * transaction against the schema database that init rebuilds for every test.
 */
#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/settings/owner_row.h"
#include "core/settings/sql_identifier_guard.h"
#include "support/test_support.h"

#include <QTest>

using namespace core::settings;

// Writes assembled from column names: only plain lower-case identifiers ever reach the SQL text.
class TestSqlIdentifierGuard : public QObject
{
    Q_OBJECT

private:
    // Created in init and destroyed in cleanup, so every test function starts from an empty
    // schema.
    std::unique_ptr<support::SchemaDatabase> m_fixture;

    // Counts rows by appending the table name to the query text; the only caller passes a fixed
    // literal name.
    qint64 rowCount(const QString& table)
    {
        return support::mustQuery(m_fixture->db(), QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)
            .first()
            .value(u"n")
            .toLongLong();
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<support::SchemaDatabase>(); }
    void cleanup() { m_fixture.reset(); }

    void columnNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "name" << true;
        QTest::newRow("snake with digits") << "address_line_2" << true;
        // A single lower-case letter is still refused, so length alone can reject a name.
        QTest::newRow("one letter is too short") << "a" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("leading digit") << "2name" << false;
        QTest::newRow("leading underscore") << "_name" << false;
        QTest::newRow("capital") << "Name" << false;
        QTest::newRow("blank inside") << "tax id" << false;
        QTest::newRow("quote") << "name'" << false;
        QTest::newRow("injection") << "name = 1; DROP TABLE tax_rates; --" << false;
        // Checks that the whole string must match, not just a valid prefix followed by a line
        // break.
        QTest::newRow("trailing line break") << "name\n" << false;
        // Only ASCII letters count: an accented lower-case letter is refused.
        QTest::newRow("non-ascii letter") << QStringLiteral("n\u00e4me") << false;
    }
    void columnNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        // The predicate and the Status check are asserted side by side so they cannot drift apart;
        // the message is compared only on refusal.
        QCOMPARE(isSafeColumnName(name), safe);
        const core::Status checked = checkColumnName(name);
        QCOMPARE(checked.ok(), safe);
        if (!safe)
            QCOMPARE(checked.message(),
                     QStringLiteral("Unsafe SQL column name rejected: \"") + name + QLatin1Char('"'));
    }

    void setClauses_data()
    {
        QTest::addColumn<QString>("clause");
        QTest::addColumn<bool>("safe");
        // Exactly one shape passes: a safe column, one blank, an equals sign, one blank and a
        // single placeholder. Each refused row below breaks one part of that shape.
        QTest::newRow("assignment") << "tax_id = ?" << true;
        QTest::newRow("no blanks") << "tax_id=?" << false;
        QTest::newRow("literal value") << "tax_id = 1" << false;
        QTest::newRow("two assignments") << "name = ?, rate = ?" << false;
        QTest::newRow("expression") << "rate = rate + ?" << false;
        QTest::newRow("trailing line break") << "name = ?\n" << false;
        QTest::newRow("unsafe column") << "Name = ?" << false;
    }
    void setClauses()
    {
        QFETCH(QString, clause);
        QFETCH(bool, safe);
        QCOMPARE(isSafeSetClause(clause), safe);
        const core::Status checked = checkSetClause(clause);
        QCOMPARE(checked.ok(), safe);
        if (!safe)
            QCOMPARE(checked.message(),
                     QStringLiteral("Unsafe SQL SET clause rejected: \"") + clause + QLatin1Char('"'));
    }

    void assemblesStatementsWithPlaceholders()
    {
        // The quote-laden value goes in as a parameter and never appears in the SQL text; only the
        // names are spliced.
        const auto insert = insertStatement(
            QStringLiteral("tax_rates"), {{QStringLiteral("id"), QStringLiteral("r1")},
                                          {QStringLiteral("name"), QStringLiteral("x'); DROP TABLE t; --")}});
        QVERIFY(insert.ok());
        // Columns and placeholders follow the order in which the ColumnValues were given.
        QCOMPARE(insert->sql, QStringLiteral("INSERT INTO tax_rates (id, name) VALUES (?, ?)"));
        QCOMPARE(insert->params, (QJsonArray{QStringLiteral("r1"), QStringLiteral("x'); DROP TABLE t; --")}));

        // The WHERE text is used as given, and its parameters are appended after the SET values,
        // which gives params of 5, "r1", "u" in that order.
        const auto update = updateStatement(
            QStringLiteral("tax_rates"), {{QStringLiteral("rate"), 5}},
            {QStringLiteral("id = ? AND user_id = ?"), {QStringLiteral("r1"), QStringLiteral("u")}});
        QVERIFY(update.ok());
        QCOMPARE(update->sql, QStringLiteral("UPDATE tax_rates SET rate = ? WHERE id = ? AND user_id = ?"));
        QCOMPARE(update->params, (QJsonArray{5, QStringLiteral("r1"), QStringLiteral("u")}));
    }

    void refusesUnsafeNames_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("message");
        // Each row puts one unsafe name in an otherwise valid write; the column case pairs it with
        // a good name column, so a bad entry later in the list must still be caught.
        QTest::newRow("column") << "tax_rates"
                                << "rate = 0 --"
                                << "Unsafe SQL column name rejected: \"rate = 0 --\"";
        QTest::newRow("table") << "tax_rates; DROP TABLE items"
                               << "rate"
                               << "Unsafe SQL table name rejected: \"tax_rates; DROP TABLE items\"";
    }
    void refusesUnsafeNames()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, message);
        const ColumnValues values{{QStringLiteral("name"), QStringLiteral("a")}, {column, 1}};
        // Both builders must refuse with the identical message.
        QCOMPARE(insertStatement(table, values).error().message, message);
        QCOMPARE(
            updateStatement(table, values, {QStringLiteral("id = ?"), {QStringLiteral("x")}}).error().message,
            message);
    }

    // A refused name stops the whole write: not even the new row is inserted.
    void refusedWriteLeavesNothing()
    {
        // The Status returned from the lambda is what writeTransaction reports, so the refusal
        // message reaches the caller unchanged.
        const core::Status written = m_fixture->adapter().writeTransaction([](core::data::Executor& db) {
            return writeOwnerRow(db, QStringLiteral("company_settings"), QStringLiteral("owner"),
                                 {{QStringLiteral("name"), QStringLiteral("Shop")},
                                  {QStringLiteral("currency\"; --"), QStringLiteral("EUR")}});
        });
        QVERIFY(!written.ok());
        QCOMPARE(written.message(), QStringLiteral("Unsafe SQL column name rejected: \"currency\"; --\""));
        // The count is read through the fixture connection after the transaction call has
        // returned.
        QCOMPARE(rowCount(QStringLiteral("company_settings")), 0);
    }
};

// QTEST_GUILESS_MAIN supplies main() with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSqlIdentifierGuard)
#include "tst_sql_identifier_guard.moc"
