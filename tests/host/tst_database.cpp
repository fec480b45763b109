#include "host/bound_values.h"
#include "host/database.h"
#include "host/wal_checkpointer.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>
#include <QThread>
#include <atomic>

using host::Database;
using host::QueryOutcome;
using support::mustQuery;

class TestDatabase : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init and dropped in cleanup, so each test starts from an empty database file.
    std::unique_ptr<support::TempDatabase> m_fixture;

    Database& db() { return m_fixture->db(); }

    // Returns the first column of a one-row answer. It returns Undefined when the answer has no
    // rows, several rows or no column, so a QCOMPARE against it fails instead of reading past the
    // end.
    QJsonValue single(const QString& sql, const QJsonArray& params = {})
    {
        const host::Rows rows = mustQuery(db(), sql, params);
        if (rows.size() != 1 || rows.first().size() < 1)
            return QJsonValue(QJsonValue::Undefined);
        return rows.first().jsonAt(0);
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<support::TempDatabase>(); }
    void cleanup() { m_fixture.reset(); }

    // Each SQLite storage class is converted. Integers come back as JSON doubles, NULL as JSON
    // null and a blob as an array of its byte values, and toJsonObject holds the same values keyed
    // by column name.
    void convertsEachStoredType()
    {
        const host::Rows rows =
            mustQuery(db(), QStringLiteral("SELECT 1 AS a, 2.5 AS b, 'x' AS c, NULL AS d, x'0102' AS e"));
        QCOMPARE(rows.size(), 1);
        const host::Row& row = rows.first();
        QCOMPARE(row.names(), QStringList({"a", "b", "c", "d", "e"}));
        QCOMPARE(row.jsonValue(u"a"), QJsonValue(1));
        QVERIFY(row.jsonValue(u"a").isDouble());
        QCOMPARE(row.jsonValue(u"b"), QJsonValue(2.5));
        QCOMPARE(row.jsonValue(u"c"), QJsonValue(QStringLiteral("x")));
        QVERIFY(row.jsonValue(u"d").isNull());
        QCOMPARE(row.jsonValue(u"e"), QJsonValue(QJsonArray({1, 2})));
        const QJsonObject object = row.toJsonObject();
        QCOMPARE(QJsonDocument(object).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"a":1,"b":2.5,"c":"x","d":null,"e":[1,2]})"));
    }

    // Each row is one SQL expression and the JSON it must become. Infinities, and text that is not
    // valid UTF-8 (a stray byte, an overlong form or an encoded surrogate), turn into null rather
    // than a number or a broken string. Blobs, the empty one included, become arrays of bytes from
    // 0 to 255.
    void convertsEdgeValues_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QJsonValue>("expected");
        QTest::newRow("positive infinity is null") << "9e999" << QJsonValue(QJsonValue::Null);
        QTest::newRow("negative infinity is null") << "-9e999" << QJsonValue(QJsonValue::Null);
        QTest::newRow("invalid utf-8 text is null")
            << "CAST(x'ff41' AS TEXT)" << QJsonValue(QJsonValue::Null);
        QTest::newRow("overlong utf-8 text is null")
            << "CAST(x'c0af' AS TEXT)" << QJsonValue(QJsonValue::Null);
        QTest::newRow("surrogate in utf-8 is null")
            << "CAST(x'eda080' AS TEXT)" << QJsonValue(QJsonValue::Null);
        QTest::newRow("multi-byte text survives")
            << "'Caf\u00e9 \u20b9 \U0001F600'" << QJsonValue(QStringLiteral("Caf\u00e9 \u20b9 \U0001F600"));
        QTest::newRow("empty blob") << "x''" << QJsonValue(QJsonArray());
        QTest::newRow("blob bytes are 0..255") << "x'00ff80'" << QJsonValue(QJsonArray({0, 255, 128}));
        // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold. As a double it
        // rounds to 2^53, so the value must be kept as a 64-bit integer.
        QTest::newRow("large integer stays exact")
            << "9007199254740993" << QJsonValue(qint64(9007199254740993LL));
        QTest::newRow("negative real") << "-0.125" << QJsonValue(-0.125);
    }
    void convertsEdgeValues()
    {
        QFETCH(QString, expression);
        QFETCH(QJsonValue, expected);
        const QJsonValue actual = single(QStringLiteral("SELECT ") + expression + QStringLiteral(" AS v"));
        QCOMPARE(actual, expected);
        // The integer comparison checks exactness directly, because a value that went through a
        // double would come back as 2^53 instead of 2^53 + 1.
        if (expected.isDouble())
            QCOMPARE(actual.toInteger(), expected.toInteger());
    }

    // JSON parameter types map onto SQLite types. Every JSON number binds as a real, even a whole
    // one, booleans bind as the texts true and false, and arrays and objects bind as their compact
    // JSON text.
    void bindsByJsonType_data()
    {
        QTest::addColumn<QJsonValue>("param");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonValue>("stored");
        QTest::newRow("integer number is real") << QJsonValue(5) << "real" << QJsonValue(5.0);
        QTest::newRow("fraction is real") << QJsonValue(1.5) << "real" << QJsonValue(1.5);
        QTest::newRow("true is text") << QJsonValue(true) << "text" << QJsonValue(QStringLiteral("true"));
        QTest::newRow("false is text") << QJsonValue(false) << "text" << QJsonValue(QStringLiteral("false"));
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "null" << QJsonValue(QJsonValue::Null);
        QTest::newRow("string") << QJsonValue(QStringLiteral("it's")) << "text"
                                << QJsonValue(QStringLiteral("it's"));
        QTest::newRow("array is compact json") << QJsonValue(QJsonArray({1, QStringLiteral("a")})) << "text"
                                               << QJsonValue(QStringLiteral("[1,\"a\"]"));
        QTest::newRow("object is compact json") << QJsonValue(QJsonObject{{QStringLiteral("k"), true}})
                                                << "text" << QJsonValue(QStringLiteral("{\"k\":true}"));
    }
    void bindsByJsonType()
    {
        QFETCH(QJsonValue, param);
        QFETCH(QString, type);
        QFETCH(QJsonValue, stored);
        // ?1 names the same first parameter that the anonymous ? takes, so one value shows both
        // its bound type and its stored form.
        const host::Rows rows = mustQuery(db(), QStringLiteral("SELECT typeof(?) AS t, ?1 AS v"), {param});
        QCOMPARE(rows.first().jsonValue(u"t").toString(), type);
        QCOMPARE(rows.first().jsonValue(u"v"), stored);
    }

    // The number 5 arrives as a real, and each column's affinity then decides. The TEXT column
    // keeps the text form 5.0, the INTEGER column turns it back into the integer 5, and the REAL
    // column keeps a real.
    void numbersFollowTheColumnAffinity()
    {
        mustQuery(db(),
                  QStringLiteral("CREATE TABLE t (id TEXT PRIMARY KEY NOT NULL, s TEXT, i INTEGER, r REAL)"));
        mustQuery(db(), QStringLiteral("INSERT INTO t (id, s, i, r) VALUES ('a', ?, ?, ?)"), {5, 5, 5});
        const host::Row row =
            mustQuery(db(), QStringLiteral("SELECT s, typeof(i) AS ti, i, typeof(r) AS tr FROM t")).first();
        QCOMPARE(row.jsonValue(u"s"), QJsonValue(QStringLiteral("5.0")));
        QCOMPARE(row.jsonValue(u"ti"), QJsonValue(QStringLiteral("integer")));
        QCOMPARE(row.jsonValue(u"i"), QJsonValue(5));
        QCOMPARE(row.jsonValue(u"tr"), QJsonValue(QStringLiteral("real")));
    }

    // LIMIT and OFFSET receive 50.0 and 10.0 as reals, and SQLite accepts whole reals there. The
    // 200 generated rows are cut to 11 through 60.
    void limitAndOffsetAcceptWholeReals()
    {
        const host::Rows rows = mustQuery(
            db(),
            QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 200) "
                           "SELECT x FROM n LIMIT ? OFFSET ?"),
            {50, 10});
        QCOMPARE(rows.size(), 50);
        QCOMPARE(rows.first().jsonValue(u"x"), QJsonValue(11));
    }

    // Rows cover how values reach placeholders. Too few values leave the rest NULL and extra
    // values are dropped. ?N and $N pick the Nth value and may repeat, and marks inside quotes or
    // a comment are not placeholders. With ?, then ?3, then ?, the anonymous marks count among
    // themselves: the last one takes the second value, q, while ?3 takes r.
    void placeholdersTakeValuesByPosition_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QJsonArray>("params");
        QTest::addColumn<QJsonArray>("expected");
        const QJsonValue null(QJsonValue::Null);
        QTest::newRow("missing value is null")
            << "SELECT ? AS a, ? AS b" << QJsonArray{1} << QJsonArray{1.0, null};
        QTest::newRow("extra values are ignored")
            << "SELECT ? AS a, ? AS b" << QJsonArray{1, 2, 3} << QJsonArray{1.0, 2.0};
        QTest::newRow("numbered question marks")
            << "SELECT ?2 AS a, ?1 AS b" << QJsonArray{"x", "y"} << QJsonArray{"y", "x"};
        QTest::newRow("numbered dollars")
            << "SELECT $2 AS a, $1 AS b, $2 AS c" << QJsonArray{"x", "y"} << QJsonArray{"y", "x", "y"};
        QTest::newRow("repeated number binds one value")
            << "SELECT ?1 AS a, ?1 AS b" << QJsonArray{"x"} << QJsonArray{"x", "x"};
        QTest::newRow("anonymous around a numbered one")
            << "SELECT ? AS a, ?3 AS b, ? AS c" << QJsonArray{"p", "q", "r"} << QJsonArray{"p", "r", "q"};
        QTest::newRow("question marks inside literals are not placeholders")
            << "SELECT '?' AS a, \"?\" AS b, ? AS c -- ?\n"
            << QJsonArray{"v"} << QJsonArray{"?", "?", "v"};
        QTest::newRow("numbered beyond the values is null")
            << "SELECT ?3 AS a" << QJsonArray{1} << QJsonArray{null};
    }
    void placeholdersTakeValuesByPosition()
    {
        QFETCH(QString, sql);
        QFETCH(QJsonArray, params);
        QFETCH(QJsonArray, expected);
        const host::Row row = mustQuery(db(), sql, params).value(0);
        QCOMPARE(row.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(row.jsonAt(i), expected.at(i));
    }

    // Anonymous marks keep counting from one statement to the next. The UPDATE's single ? is the
    // third mark in the text and takes the third value, which gives one+three.
    void anonymousPlaceholdersNumberOnAcrossStatements()
    {
        mustQuery(db(), QStringLiteral("CREATE TABLE t (id TEXT PRIMARY KEY NOT NULL, v TEXT)"));
        const QueryOutcome outcome = db().query(
            QStringLiteral("INSERT INTO t (id, v) VALUES (?, ?); UPDATE t SET v = v || ? WHERE id = 'a'"),
            {QStringLiteral("a"), QStringLiteral("one"), QStringLiteral("+three")});
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        QCOMPARE(single(QStringLiteral("SELECT v FROM t")), QJsonValue(QStringLiteral("one+three")));
    }

    // A text with its own BEGIN and COMMIT runs in one query call. Values bind across its
    // statements, none of them returns rows, and the 2 is stored as the real 2.0.
    void multiStatementTextRunsAsOneCall()
    {
        mustQuery(db(), QStringLiteral("CREATE TABLE t (id TEXT PRIMARY KEY NOT NULL, n REAL)"));
        const QueryOutcome outcome =
            db().query(QStringLiteral("BEGIN IMMEDIATE;\nINSERT INTO t (id, n) VALUES (?, ?);\nCOMMIT"),
                       {QStringLiteral("a"), 2});
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        QVERIFY(outcome.rows.isEmpty());
        QCOMPARE(single(QStringLiteral("SELECT count(*) FROM t")), QJsonValue(1));
        QCOMPARE(single(QStringLiteral("SELECT n FROM t")), QJsonValue(2.0));
    }

    // The empty statement between the semicolons is skipped. The rows of both SELECTs come back in
    // text order, each with its own column names, and 7 reads as 7.0 because it was bound as a
    // real.
    void rowsOfAllStatementsComeBackInOrder()
    {
        const QueryOutcome outcome =
            db().query(QStringLiteral("SELECT 1 AS a; ; SELECT 'two' AS b, ? AS c;"), {7});
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        QCOMPARE(outcome.rows.size(), 2);
        QCOMPARE(outcome.rows[0].names(), QStringList{"a"});
        QCOMPARE(outcome.rows[1].names(), QStringList({"b", "c"}));
        QCOMPARE(outcome.rows[1].jsonValue(u"c"), QJsonValue(7.0));
    }

    // With a repeated column name the Row keeps one entry at the name's first position, holding
    // the last column's value. Columns a, b, a give the names a and b, with a equal to 3.
    void repeatedColumnKeepsFirstPositionAndLastValue()
    {
        const host::Row row = mustQuery(db(), QStringLiteral("SELECT 1 AS a, 2 AS b, 3 AS a")).first();
        QCOMPARE(row.names(), QStringList({"a", "b"}));
        QCOMPARE(row.jsonValue(u"a"), QJsonValue(3));
        QCOMPARE(mustQuery(db(), QStringLiteral("SELECT 1 AS a, 2 AS a")).first().toJsonObject(),
                 (QJsonObject{{QStringLiteral("a"), 2}}));
    }

    // Named parameters in each of SQLite's three named forms are refused, even when they appear
    // only in a later statement. The error names the offending parameter.
    void namedPlaceholdersAreRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("name");
        QTest::newRow("colon") << "SELECT :amount AS a"
                               << ":amount";
        QTest::newRow("at sign") << "SELECT @who AS a"
                                 << "@who";
        QTest::newRow("dollar with a name") << "SELECT $name AS a"
                                            << "$name";
        QTest::newRow("in a second statement") << "SELECT 1; SELECT :late"
                                               << ":late";
    }
    void namedPlaceholdersAreRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QString, name);
        const QueryOutcome outcome = db().query(sql, {1});
        QVERIFY(!outcome.ok());
        QVERIFY2(outcome.error.contains(name), qPrintable(outcome.error));
        QCOMPARE(single(QStringLiteral("SELECT 42")), QJsonValue(42)); // still usable
    }

    // Foreign keys are enforced and an engine error comes back as the engine's own text. A failed
    // statement leaves no row behind, and the next call still works.
    void errorsCarryTheEngineTextAndLeaveTheConnectionUsable()
    {
        mustQuery(db(), QStringLiteral("CREATE TABLE parent (id TEXT PRIMARY KEY NOT NULL)"));
        mustQuery(
            db(),
            QStringLiteral(
                "CREATE TABLE child (id TEXT PRIMARY KEY NOT NULL, parent_id TEXT REFERENCES parent(id))"));
        QueryOutcome outcome =
            db().query(QStringLiteral("INSERT INTO child (id, parent_id) VALUES ('c', 'missing')"));
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.error, QStringLiteral("FOREIGN KEY constraint failed"));
        QCOMPARE(single(QStringLiteral("SELECT count(*) FROM child")), QJsonValue(0));

        outcome = db().query(QStringLiteral("SELEC 1"));
        QVERIFY(!outcome.ok());
        QVERIFY2(outcome.error.contains(QStringLiteral("syntax error")), qPrintable(outcome.error));

        // A failing statement stops the text; the ones before it have run.
        outcome = db().query(
            QStringLiteral("INSERT INTO parent (id) VALUES ('p1'); INSERT INTO nowhere VALUES (1); "
                           "INSERT INTO parent (id) VALUES ('p2')"));
        QVERIFY(!outcome.ok());
        QVERIFY2(outcome.error.contains(QStringLiteral("no such table")), qPrintable(outcome.error));
        // Only p1 is there: the first insert ran and stayed, and the third never ran once the
        // second failed.
        QCOMPARE(single(QStringLiteral("SELECT group_concat(id) FROM parent")),
                 QJsonValue(QStringLiteral("p1")));
    }

    // Repeated calls with the same text reuse a cached statement, so each call must bind all its
    // values afresh. The 20 rows with n from 0 to 19 sum to 190. 'last' adds a NULL, the duplicate
    // key 3 adds nothing, and 'after' adds 1, giving 22 rows and a sum of 191.
    void cachedStatementsRebindEveryCall()
    {
        mustQuery(db(), QStringLiteral("CREATE TABLE t (id TEXT PRIMARY KEY NOT NULL, n REAL)"));
        const QString insert = QStringLiteral("INSERT INTO t (id, n) VALUES (?, ?)");
        for (int i = 0; i < 20; ++i)
            mustQuery(db(), insert, {QString::number(i), i});
        // A missing value must not inherit the previous call's binding.
        mustQuery(db(), insert, {QStringLiteral("last")});
        QVERIFY(single(QStringLiteral("SELECT n FROM t WHERE id = 'last'")).isNull());
        // A duplicate key fails on the cached statement, and the statement still works afterwards.
        QVERIFY(!db().query(insert, {QStringLiteral("3"), 0}).ok());
        mustQuery(db(), insert, {QStringLiteral("after"), 1});
        QCOMPARE(single(QStringLiteral("SELECT count(*) FROM t")), QJsonValue(22));
        QCOMPARE(single(QStringLiteral("SELECT sum(n) FROM t")), QJsonValue(191.0));
    }

    // Values batched in BoundValues and run through queryCompact must store the same types and
    // values as their JSON forms run through query. Both tables get six (k, v) pairs, each key i
    // placed before its value, and the rows of t and u are then compared one by one.
    void compactValuesStoreWhatTheirJsonFormStores()
    {
        mustQuery(db(), QStringLiteral("CREATE TABLE t (k INTEGER, v)"));
        host::BoundValues values;
        // Leftovers of an earlier batch must not leak into the next one.
        values.addText("stale");
        values.clear();
        // A combining accent and a multi-byte symbol check that text keeps its exact UTF-8 bytes.
        const QByteArray utf8 = QStringLiteral("ča\u0301j \u2615").toUtf8();
        values.addNumber(5);
        values.addNumber(-1.5);
        values.addNull();
        values.addText("it's");
        values.addText("");
        values.addText(utf8);
        const QString marks = QStringLiteral("(?, ?)");
        QStringList tuples;
        QJsonArray json;
        // toJson gives each value's JSON form, which is the input for the general path into table
        // u.
        const QJsonArray forms = values.toJson();
        for (qsizetype i = 0; i < values.size(); ++i) {
            tuples << marks;
            json << double(i) << forms.at(i);
        }
        const QString insert = QStringLiteral("INSERT INTO t (k, v) VALUES ") + tuples.join(QLatin1Char(','));
        // The compact batch interleaves the keys the same way the JSON one does.
        host::BoundValues keyed;
        // The keyed batch copies each entry by kind with its key first, so both batches hold the
        // same twelve values in the same order.
        for (qsizetype i = 0; i < values.size(); ++i) {
            keyed.addNumber(double(i));
            const host::BoundValues::Entry& entry = values.at(i);
            if (entry.kind == host::BoundValues::Kind::Number)
                keyed.addNumber(entry.number);
            else if (entry.kind == host::BoundValues::Kind::Text)
                keyed.addText(values.text(entry));
            else
                keyed.addNull();
        }
        QVERIFY(db().queryCompact(insert, keyed).ok());
        mustQuery(db(), QStringLiteral("CREATE TABLE u (k INTEGER, v)"));
        // The same statement text, pointed at u.
        mustQuery(db(), QString(insert).replace(QStringLiteral("INTO t"), QStringLiteral("INTO u")), json);
        const QString read = QStringLiteral("SELECT k, typeof(v) AS type, v FROM %1 ORDER BY k");
        const host::Rows compact = mustQuery(db(), read.arg(QStringLiteral("t")));
        const host::Rows general = mustQuery(db(), read.arg(QStringLiteral("u")));
        // Six rows, one for each value added after clear, show that the stale text was dropped.
        QCOMPARE(compact.size(), 6);
        for (qsizetype i = 0; i < compact.size(); ++i)
            QCOMPARE(compact[i].toJsonObject(), general[i].toJsonObject());
        QCOMPARE(compact[4].jsonValue(u"type").toString(), QStringLiteral("text")); // empty text, not NULL
        QCOMPARE(compact[5].jsonValue(u"v").toString(), QString::fromUtf8(utf8));
    }

    // The Database takes a resolver for its folder and does nothing until the first query. It then
    // creates the folder, opens the database file inside it, and sets WAL journaling, foreign keys
    // on, a 5000 ms busy timeout and synchronous level 2 (FULL).
    void opensLazilyWithTheConnectionSettings()
    {
        const QString folder = m_fixture->file(QStringLiteral("not/yet/here"));
        Database lazy([folder](QString*) { return folder; });
        QVERIFY(!lazy.isOpen());
        QVERIFY(!QFileInfo::exists(folder));

        const host::Rows mode = mustQuery(lazy, QStringLiteral("PRAGMA journal_mode"));
        QVERIFY(lazy.isOpen());
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/korvane.db")));
        QCOMPARE(lazy.filePath(), folder + QStringLiteral("/korvane.db"));
        QCOMPARE(mode.first().jsonAt(0), QJsonValue(QStringLiteral("wal")));
        QCOMPARE(mustQuery(lazy, QStringLiteral("PRAGMA foreign_keys")).first().jsonAt(0), QJsonValue(1));
        QCOMPARE(mustQuery(lazy, QStringLiteral("PRAGMA busy_timeout")).first().jsonAt(0), QJsonValue(5000));
        QCOMPARE(mustQuery(lazy, QStringLiteral("PRAGMA synchronous")).first().jsonAt(0), QJsonValue(2));
    }

    void theLogIsCopiedBackInTheBackgroundAndStaysBounded()
    {
        // Each row fills most of a page and each commit writes some 40 pages, so 300 commits write about
        // 12,000 pages: several times the size at which the log is copied back into the file.
        mustQuery(db(), QStringLiteral("CREATE TABLE pages (id INTEGER PRIMARY KEY, body BLOB)"));
        for (int i = 0; i < 300; ++i) {
            mustQuery(db(), QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                                           "WHERE x < 40) INSERT INTO pages (body) SELECT randomblob(3000) "
                                           "FROM n"));
        }
        // QTRY_VERIFY polls until at least one background pass has been counted, and fails after
        // its time-out.
        QTRY_VERIFY(db().checkpointPasses() > 0);
        // The log never grows much past the point where the writer copies it back itself: a commit that finds
        // the background pass at work leaves the copy to a later one, so allow ten commits (400 pages) past
        // it against the 12,000 pages written.
        const qint64 pageSize = single(QStringLiteral("PRAGMA page_size")).toInteger();
        const qint64 logSize = QFileInfo(db().filePath() + QStringLiteral("-wal")).size();
        // A WAL file is a 32-byte header followed by frames, each one page plus a 24-byte frame
        // header. The bound is therefore the size of kInlinePages plus 400 frames.
        QVERIFY2(logSize <= (host::WalCheckpointer::kInlinePages + 400) * (pageSize + 24) + 32,
                 qPrintable(QString::number(logSize)));

        // Every committed row is there for another service opened on the same file, and the file is sound.
        const QString folder = m_fixture->path();
        // A second Database on the same folder opens its own connection, so it sees only committed
        // data: all 300 × 40 = 12,000 rows.
        Database reopened([folder](QString*) { return folder; });
        QCOMPARE(mustQuery(reopened, QStringLiteral("SELECT COUNT(*) FROM pages")).first().jsonAt(0),
                 QJsonValue(12000));
        QCOMPARE(mustQuery(reopened, QStringLiteral("PRAGMA integrity_check")).first().jsonAt(0),
                 QJsonValue(QStringLiteral("ok")));
    }

    // An open that fails is not remembered: once the blocking file is gone, the same Database
    // opens on the next query. When the resolver itself fails, the text it wrote through its
    // QString* comes back as the query's error.
    void failedOpenIsRetriedOnTheNextCall()
    {
        // A plain file stands where the folder should be, so the folder cannot be made.
        const QString folder = m_fixture->file(QStringLiteral("blocked"));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        Database retrying([folder](QString*) { return folder; });
        const QueryOutcome first = retrying.query(QStringLiteral("SELECT 1"));
        QVERIFY(!first.ok());
        QVERIFY(!first.error.isEmpty());
        QVERIFY(!retrying.isOpen());

        QVERIFY(QFile::remove(folder));
        const QueryOutcome second = retrying.query(QStringLiteral("SELECT 1 AS one"));
        QVERIFY2(second.ok(), qPrintable(second.error));
        QVERIFY(retrying.isOpen());

        Database unresolved([](QString* error) {
            *error = QStringLiteral("no home folder");
            return QString();
        });
        QCOMPARE(unresolved.query(QStringLiteral("SELECT 1")).error, QStringLiteral("no home folder"));
    }

    // A transaction spans calls made while holding the write turn; the holder sees its own changes,
    // every other thread sees only what was committed, without waiting.
    void transactionsSpanCallsOfTheTurnsHolder()
    {
        mustQuery(db(), QStringLiteral("CREATE TABLE t (id TEXT PRIMARY KEY NOT NULL)"));
        {
            // WriteTurn claims the write turn for this thread until it goes out of scope, and
            // holdsWriteTurn reports that.
            Database::WriteTurn turn(db());
            QVERIFY(turn.ok());
            QVERIFY(db().holdsWriteTurn());
            // BEGIN runs while the turn is held, and the next calls continue the same transaction.
            mustQuery(db(), QStringLiteral("BEGIN IMMEDIATE"));
            mustQuery(db(), QStringLiteral("INSERT INTO t (id) VALUES ('a')"));
            QCOMPARE(single(QStringLiteral("SELECT count(*) FROM t")), QJsonValue(1)); // sees its own change
            QJsonValue seenElsewhere;
            // The reader runs on its own thread while the turn is still held. It must finish
            // within the 20 s wait and see 0, the committed state from before BEGIN.
            std::unique_ptr<QThread> reader(
                QThread::create([&] { seenElsewhere = single(QStringLiteral("SELECT count(*) FROM t")); }));
            reader->start();
            QVERIFY(reader->wait(20000));
            QCOMPARE(seenElsewhere, QJsonValue(0));
            mustQuery(db(), QStringLiteral("ROLLBACK"));
        }
        // Leaving the scope gives the turn back, and the rolled-back row is gone.
        QVERIFY(!db().holdsWriteTurn());
        QCOMPARE(single(QStringLiteral("SELECT count(*) FROM t")), QJsonValue(0));
    }

    // A cached statement answers the columns the table has now, after the schema changed under it.
    void cachedStatementsFollowSchemaChanges()
    {
        mustQuery(db(), QStringLiteral("CREATE TABLE t (id TEXT PRIMARY KEY NOT NULL)"));
        mustQuery(db(), QStringLiteral("INSERT INTO t (id) VALUES ('a')"));
        QCOMPARE(mustQuery(db(), QStringLiteral("SELECT * FROM t")).first().names(), QStringList{"id"});
        // After ALTER TABLE adds a column, the same SELECT * text returns both columns instead of
        // the old one-column shape.
        mustQuery(db(), QStringLiteral("ALTER TABLE t ADD COLUMN note TEXT"));
        QCOMPARE(mustQuery(db(), QStringLiteral("SELECT * FROM t")).first().names(),
                 QStringList({"id", "note"}));
    }

    // Four writers each run 10 texts of 50 inserts, with all rows of a text sharing one batch
    // value w*100 + b. That value is unique for w below 4 and b below 10. Meanwhile a reader keeps
    // asking for any batch whose row count is not 50, so a text seen half-applied would show up as
    // such a batch. At the end there must be 4 × 10 × 50 = 2000 rows.
    void eachTextIsAtomicAcrossThreads()
    {
        mustQuery(db(), QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, batch INTEGER)"));
        constexpr int kWriters = 4;
        constexpr int kBatches = 10;
        constexpr int kRowsPerText = 50;
        QString text;
        for (int i = 0; i < kRowsPerText; ++i)
            text += QStringLiteral("INSERT INTO t (batch) VALUES (?1);");

        std::atomic<bool> torn = false;
        std::atomic<bool> failed = false;
        std::atomic<int> writersDone = 0;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int w = 0; w < kWriters; ++w) {
            threads.emplace_back(QThread::create([&, w] {
                for (int b = 0; b < kBatches; ++b) {
                    // ?1 in every statement takes the one value, so all 50 rows of a text share
                    // its batch number.
                    if (!db().query(text, {w * 100 + b}).ok())
                        failed = true;
                }
                ++writersDone;
            }));
        }
        // A reader must never see part of one text's rows.
        threads.emplace_back(QThread::create([&] {
            // The reader loops until every writer has counted itself done, so it samples
            // throughout the writes.
            while (writersDone < kWriters) {
                const QueryOutcome outcome = db().query(
                    QStringLiteral("SELECT count(*) AS n FROM t GROUP BY batch HAVING count(*) <> ?"),
                    {kRowsPerText});
                if (!outcome.ok())
                    failed = true;
                else if (!outcome.rows.isEmpty())
                    torn = true;
            }
        }));
        for (auto& thread : threads)
            thread->start();
        for (auto& thread : threads)
            QVERIFY(thread->wait(60000));
        // Errors and torn reads are gathered in atomics on the threads and checked here on the
        // test thread.
        QVERIFY(!failed);
        QVERIFY(!torn);
        QCOMPARE(single(QStringLiteral("SELECT count(*) FROM t")),
                 QJsonValue(kWriters * kBatches * kRowsPerText));
    }

    // Each row breaks one argument of offline_db_query: sql missing or not a string, or params
    // missing or not an array. The named column is the argument the error must mention in
    // backticks.
    void commandChecksItsArguments_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("named");
        QTest::newRow("missing sql") << QJsonObject{{"params", QJsonArray()}} << "sql";
        QTest::newRow("sql not text") << QJsonObject{{"sql", 5}, {"params", QJsonArray()}} << "sql";
        QTest::newRow("missing params") << QJsonObject{{"sql", "SELECT 1"}} << "params";
        QTest::newRow("params not an array") << QJsonObject{{"sql", "SELECT 1"}, {"params", "x"}} << "params";
    }
    void commandChecksItsArguments()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, named);
        // No query has run yet in this test, so isOpen staying false shows that the arguments were
        // checked before the connection was opened.
        const host::CommandOutcome outcome = db().offlineDbQuery(arguments);
        QVERIFY(!outcome.ok());
        QVERIFY2(outcome.error.contains(QLatin1Char('`') + named + QLatin1Char('`')),
                 qPrintable(outcome.error));
        QVERIFY2(outcome.error.contains(QStringLiteral("offline_db_query")), qPrintable(outcome.error));
        QVERIFY(!db().isOpen()); // the connection was not touched
    }

    // The command answers an array of row objects, one for each row. The bound 1 comes back as 1.0
    // and the literal 3 as an integer, and an engine error comes back as the engine's own text.
    void commandAnswersRowObjects()
    {
        const host::CommandOutcome outcome = db().offlineDbQuery(
            {{"sql", "SELECT ? AS a, 'b' AS b UNION ALL SELECT 3, NULL"}, {"params", QJsonArray{1}}});
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        const QJsonArray expected{QJsonObject{{"a", 1.0}, {"b", "b"}},
                                  QJsonObject{{"a", 3}, {"b", QJsonValue::Null}}};
        QCOMPARE(outcome.value, QJsonValue(expected));
        const host::CommandOutcome failed =
            db().offlineDbQuery({{"sql", "SELECT * FROM nowhere"}, {"params", QJsonArray()}});
        QVERIFY(!failed.ok());
        QCOMPARE(failed.error, QStringLiteral("no such table: nowhere"));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
