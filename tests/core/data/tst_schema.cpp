/*
 * Tests createSchema on a new file database. The checks cover: tables and columns matching
 * schemaTables in order and type, and only the documented REAL columns; every named index existing
 * on its table with its columns; local_users and its constraints; the stamped version; and that a
 * second run adds no tables. A creation that fails must leave no partial schema. init builds a
 * fresh folder, opens a database in it and runs createSchema before each test; cleanup closes the
 * database before removing the folder.
 */
#include "core/data/schema.h"
#include "host/database.h"
#include "support/test_support.h"

#include <QTest>

using support::mustQuery;

class TestSchema : public QObject
{
    Q_OBJECT

private:
    // Declared before m_db. cleanup resets m_db first, so the database closes before its folder is
    // removed.
    std::unique_ptr<support::TempFolder> m_folder;
    std::unique_ptr<host::Database> m_db;

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<support::TempFolder>();
        m_db = support::databaseIn(m_folder->path());
        // createSchema reports failure as a non-empty message rather than a status.
        const QString error = core::data::createSchema(*m_db);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void cleanup()
    {
        m_db.reset();
        m_folder.reset();
    }

    void listsTheTablesInCreationOrder()
    {
        const auto& tables = core::data::schemaTables();
        // 44 described tables. The file holds two more, counted in
        // stampsTheSchemaVersionAndIsRepeatable.
        QCOMPARE(tables.size(), std::size_t(44));
        QCOMPARE(tables.front().name, QStringLiteral("customers"));
        QCOMPARE(tables.back().name, QStringLiteral("organisation_members"));
        QSet<QString> seen;
        for (const auto& table : tables) {
            // Names must be unique, and each table's first column must be id.
            QVERIFY2(!seen.contains(table.name), qPrintable(table.name));
            seen.insert(table.name);
            QCOMPARE(table.columns.front().name, QStringLiteral("id"));
        }
        QVERIFY(core::data::findTable(QStringLiteral("sale_invoices")));
        // local_users is created in the file but is not in the described list, so findTable does
        // not find it.
        QVERIFY(!core::data::findTable(QStringLiteral("local_users")));
    }

    void createsEveryTableWithItsColumnsInOrder()
    {
        for (const auto& table : core::data::schemaTables()) {
            const host::Rows info = mustQuery(
                *m_db,
                QStringLiteral(
                    "SELECT name, type, pk, \"notnull\" AS nn, dflt_value FROM pragma_table_info(?)"),
                {table.name});
            // Column count and order must match. The first column is the only primary key and the
            // only NOT NULL column, and no column has a default.
            QCOMPARE(info.size(), qsizetype(table.columns.size()));
            for (qsizetype i = 0; i < info.size(); ++i) {
                const auto& column = table.columns[std::size_t(i)];
                QCOMPARE(info[i].jsonValue(u"name").toString(), column.name);
                QCOMPARE(info[i].jsonValue(u"type").toString(), core::data::columnTypeName(column.type));
                const bool isKey = i == 0;
                QCOMPARE(info[i].jsonValue(u"pk").toInteger(), isKey ? 1 : 0);
                QCOMPARE(info[i].jsonValue(u"nn").toInteger(), isKey ? 1 : 0);
                QVERIFY(info[i].jsonValue(u"dflt_value").isNull());
            }
        }
    }

    // Every money, quantity and percent column is REAL in the file, and no other column is: the list is
    // written out from the schema's documentation, not from the code's own definitions.
    void moneyAndQuantityColumnsAreReal()
    {
        static const std::vector<std::pair<const char*, QStringList>> kReal = {
        {"customers", {"opening_balance", "current_balance", "credit_limit"}},
        {"items", {"mrp", "sale_price", "purchase_price", "tax_rate", "stock_quantity", "opening_stock", "low_stock_alert", "pack_size"}},
        {"item_batches", {"mrp"}},
        {"sale_invoices", {"subtotal", "tax_amount", "discount_amount", "bill_discount_percent", "total", "amount_paid", "amount_due"}},
        {"sale_invoice_items", {"quantity", "unit_price", "mrp", "discount_percent", "tax_percent", "amount"}},
        {"payment_ins", {"amount"}},
        {"estimates", {"subtotal", "tax_amount", "discount_amount", "bill_discount_percent", "total"}},
        {"estimate_items", {"quantity", "unit_price", "mrp", "discount_percent", "tax_percent", "amount"}},
        {"credit_notes", {"subtotal", "tax_amount", "total"}},
        {"credit_note_items", {"quantity", "unit_price", "mrp", "tax_percent", "amount"}},
        {"purchase_invoices", {"subtotal", "tax_amount", "discount_amount", "total", "amount_paid", "amount_due"}},
        {"purchase_invoice_items", {"quantity", "unit_price", "mrp", "discount_percent", "tax_percent", "amount", "received_quantity"}},
        {"purchase_returns", {"subtotal", "tax_amount", "total"}},
        {"purchase_return_items", {"mrp", "quantity", "unit_price", "tax_percent", "amount"}},
        {"payment_outs", {"amount"}},
        {"expenses", {"amount"}},
        {"bank_accounts", {"opening_balance", "current_balance"}},
        {"bank_transactions", {"amount", "balance"}},
        {"cash_transactions", {"amount", "balance"}},
        {"cheques", {"amount"}},
        {"loans", {"principal_amount", "outstanding_amount", "interest_rate", "emi_amount"}},
        {"loan_payments", {"principal_amount", "interest_amount", "total_amount"}},
        {"tax_rates", {"rate"}},
        {"invoice_settings", {"late_fees_percentage"}},
        {"trash", {"amount"}},
        };
        QSet<QString> expected;
        // Names are qualified as table.column, so same-named columns in different tables stay
        // apart.
        for (const auto& [table, columns] : kReal) {
            for (const QString& column : columns)
                expected.insert(QLatin1String(table) + QLatin1Char('.') + column);
        }
        QSet<QString> declared;
        for (const auto& table : core::data::schemaTables()) {
            for (const host::Row& row :
                 mustQuery(*m_db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table.name})) {
                if (row.value(u"type").toString() == QLatin1String("REAL"))
                    declared.insert(table.name + QLatin1Char('.') + row.value(u"name").toString());
            }
        }
        // Set differences in both directions: missing holds expected columns that are not REAL,
        // extra holds REAL columns that are not expected. Both lists are printed on failure.
        QStringList missing = QStringList(expected.begin(), expected.end());
        missing.removeIf([&](const QString& c) { return declared.contains(c); });
        QStringList extra = QStringList(declared.begin(), declared.end());
        extra.removeIf([&](const QString& c) { return expected.contains(c); });
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not REAL: ") + missing.join(u' ')));
        QVERIFY2(extra.isEmpty(), qPrintable(QStringLiteral("REAL but not documented so: ") + extra.join(u' ')));
    }

    void createsEveryNamedIndex()
    {
        int count = 0;
        for (const auto& table : core::data::schemaTables()) {
            for (const auto& index : table.indexes) {
                const QString name = core::data::indexName(table, index);
                // Each index name starts with idx_, the table name and an underscore.
                QVERIFY(name.startsWith(QStringLiteral("idx_") + table.name + QLatin1Char('_')));
                const host::Rows owner = mustQuery(
                    *m_db,
                    QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?"),
                    {name});
                // Exactly one index has this name, and it belongs to the table that declares it.
                QCOMPARE(owner.size(), 1);
                QCOMPARE(owner.first().jsonAt(0).toString(), table.name);
                const host::Rows columns = mustQuery(
                    *m_db, QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {name});
                QStringList names;
                for (const auto& row : columns)
                    names.append(row.at(0).toString());
                // An expression column (LOWER(number)) has no column name.
                QStringList expected = index.columns;
                for (QString& column : expected) {
                    if (column.contains(QLatin1Char('(')))
                        column.clear();
                }
                QCOMPARE(names, expected);
                ++count;
            }
        }
        // The file's idx_ index count must equal the number checked, so it holds no index the
        // schema does not describe. The underscore is escaped because LIKE treats it as a
        // wildcard.
        QCOMPARE(mustQuery(*m_db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                                 "AND name LIKE 'idx\\_%' ESCAPE '\\'"))
                     .first()
                     .jsonAt(0),
                 QJsonValue(count));
        QCOMPARE(mustQuery(*m_db, QStringLiteral(
                                      "SELECT name FROM sqlite_master WHERE name = 'idx_customers_by_user'"))
                     .size(),
                 1);
    }

    void createsLocalUsersWithItsConstraints()
    {
        const host::Rows info =
            mustQuery(*m_db, QStringLiteral("SELECT name, type, \"notnull\" AS nn, dflt_value, pk "
                                            "FROM pragma_table_info('local_users')"));
        QStringList described;
        for (const auto& row : info) {
            // Each column becomes one line: name, type, then pk, not null and the default when
            // present, for example "role TEXT not null = 'admin'".
            described.append(
                QStringLiteral("%1 %2%3%4%5")
                    .arg(row.jsonValue(u"name").toString(), row.jsonValue(u"type").toString(),
                         row.jsonValue(u"pk").toInteger() ? QStringLiteral(" pk") : QString(),
                         row.jsonValue(u"nn").toInteger() ? QStringLiteral(" not null") : QString(),
                         row.jsonValue(u"dflt_value").isNull()
                             ? QString()
                             : QStringLiteral(" = ") + row.jsonValue(u"dflt_value").toString()));
        }
        QCOMPARE(described, QStringList({"id TEXT pk not null", "display_name TEXT not null", "email TEXT",
                                         "password_hash TEXT not null", "role TEXT not null = 'admin'",
                                         "is_active INTEGER not null = 1", "created_by TEXT",
                                         "created_at TEXT not null", "updated_at TEXT not null"}));
        // The constraints hold: a user without a password verifier is refused.
        QVERIFY(
            !m_db->query(QStringLiteral("INSERT INTO local_users (id, display_name, created_at, updated_at) "
                                        "VALUES ('u', 'Asha', 'now', 'now')"))
                 .ok());
    }

    void stampsTheSchemaVersionAndIsRepeatable()
    {
        // user_version is 1 after the run in init.
        QCOMPARE(mustQuery(*m_db, QStringLiteral("PRAGMA user_version")).first().jsonAt(0), QJsonValue(1));
        // Running again over a complete schema returns no error and adds no table.
        const QString again = core::data::createSchema(*m_db);
        QVERIFY2(again.isEmpty(), qPrintable(again));
        QCOMPARE(mustQuery(*m_db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"))
                     .first()
                     .jsonAt(0),
                 QJsonValue(46)); // the schema's tables, local_users and stock_movement_totals
    }

    void referencesAreNotChecked()
    {
        // customer_id names no row in customers, yet the insert returns no error.
        const QString error =
            m_db->query(QStringLiteral("INSERT INTO sale_invoices (id, user_id, customer_id) "
                                       "VALUES ('i1', 'org', 'no-such-customer')"))
                .error;
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void aFailedCreationLeavesNothingHalfDone()
    {
        // Uses its own folder and database, so the one set up in init is not touched.
        support::TempFolder folder;
        auto db = support::databaseIn(folder.path());
        // An index named like a schema table makes that table's CREATE TABLE fail half-way through.
        mustQuery(*db, QStringLiteral("CREATE TABLE other (a TEXT); CREATE INDEX loans ON other (a); "
                                      "PRAGMA user_version = 1"));
        // The returned error must name the table whose creation failed.
        const QString error = core::data::createSchema(*db);
        QVERIFY2(error.contains(QStringLiteral("loans")), qPrintable(error));
        // Only the table that existed beforehand remains, so tables created before the failure
        // were undone.
        QCOMPARE(mustQuery(
                     *db, QStringLiteral("SELECT group_concat(name) FROM sqlite_master WHERE type = 'table'"))
                     .first()
                     .jsonAt(0),
                 QJsonValue(QStringLiteral("other")));
        // No idx_ index remains either. Here the underscore is not escaped, so it matches any
        // character after idx.
        QCOMPARE(mustQuery(*db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE 'idx_%'"))
                     .first()
                     .jsonAt(0),
                 QJsonValue(0));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
