/*
 * Checks the history_text helpers that turn numbers, money amounts and record changes into history
 * descriptions, and checks changedFields, which compares a saved JSON object with an edited one.
 * Each test slot has a matching _data slot. QTest runs the test once for each row of that slot,
 * and the test reads the row's columns with QFETCH.
 */
#include "core/data/changed_fields.h"
#include "core/data/history_text.h"

#include <QJsonDocument>
#include <QTest>
#include <limits>

using namespace core::data;

namespace {

// Turns a JSON literal into an object. If the literal is invalid or is not an object,
// QJsonDocument gives an empty object, so a typo in a row turns into {} without any error.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

class TestHistoryText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows show the expected output of number(): no trailing zeros, minus zero written as "0",
    // plain digits up to 1e20, exponent form from 1e21 and below 1e-6, and NaN and -Infinity
    // spelled out.
    void writesNumbersWithoutFixedDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 50.0 << "50";
        QTest::newRow("one decimal") << 12.5 << "12.5";
        QTest::newRow("negative") << -3.0 << "-3";
        QTest::newRow("minus zero") << -0.0 << "0";
        QTest::newRow("three decimals") << 0.125 << "0.125";
        // 0.1 + 0.2 is not exactly 0.3 as a double, so the text must keep every digit needed to
        // give back the same value.
        QTest::newRow("float sum keeps its digits") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("large whole") << 1e20 << "100000000000000000000";
        QTest::newRow("small") << 0.000001 << "0.000001";
        QTest::newRow("very small") << 1.5e-7 << "1.5e-7";
        QTest::newRow("very large") << 1e21 << "1e+21";
        QTest::newRow("very large negative") << -2.5e22 << "-2.5e+22";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NaN";
        QTest::newRow("infinite") << -std::numeric_limits<double>::infinity() << "-Infinity";
    }
    void writesNumbersWithoutFixedDecimals()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(history_text::number(value), text);
    }

    // amount() always gives two decimals and rounds the stored binary value. 0.125 is exact, so it
    // rounds up to 0.13. 1.005 is stored slightly below 1.005, so it rounds down to 1.00.
    void writesAmountsWithTwoDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("one decimal") << 12.5 << "12.50";
        QTest::newRow("whole") << 1234.0 << "1234.00";
        QTest::newRow("rounds up") << 0.125 << "0.13";
        QTest::newRow("stored just below the half") << 1.005 << "1.00";
        QTest::newRow("minus zero") << -0.0 << "0.00";
        QTest::newRow("negative") << -7.456 << "-7.46";
    }
    void writesAmountsWithTwoDecimals()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(history_text::amount(value), text);
    }

    void buildsDescriptions_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        // The amount appears in the style of number(), so 50 shows with no decimals.
        QTest::newRow("initial payment") << history_text::initialPayment(50, QStringLiteral("cash"))
                                         << "Initial payment of 50 recorded via cash";
        QTest::newRow("payment with two decimals")
            << QStringLiteral("Payment of %1 recorded").arg(history_text::amount(12.5))
            << "Payment of 12.50 recorded";
        // The single-item form uses the Unicode arrow U+2192 and always signs the difference: "-3"
        // for a drop, "+5" for a rise.
        QTest::newRow("stock down") << history_text::stockAdjusted(QStringLiteral("Name"), 10, 7, -3)
                                    << QStringLiteral("Stock adjusted for \"Name\": 10 \u2192 7 (-3)");
        QTest::newRow("stock up") << history_text::stockAdjusted(QStringLiteral("Name"), 10, 15, 5)
                                  << QStringLiteral("Stock adjusted for \"Name\": 10 \u2192 15 (+5)");
        QTest::newRow("stock by a fraction")
            << history_text::stockAdjusted(QStringLiteral("Rice"), 2.5, 2.25, -0.25)
            << QStringLiteral("Stock adjusted for \"Rice\": 2.5 \u2192 2.25 (-0.25)");
        // The batch form puts the batch label in parentheses and uses an ASCII "->" instead of the
        // arrow. The expected text keeps the "%1" in the name as it is.
        QTest::newRow("batch stock") << history_text::batchStockAdjusted(QStringLiteral("Name %1"),
                                                                         QStringLiteral("B-7"), 10, 6, -4)
                                     << "Stock adjusted for \"Name %1\" (B-7): 10 -> 6 (-4)";
        // orNone turns an empty string into "none". updated joins the change entries with ", "
        // after "Updated: ".
        QTest::newRow("edit") << history_text::updated(
                                     {history_text::change(QStringLiteral("Notes"), history_text::orNone({}),
                                                           history_text::orNone(QStringLiteral("fragile"))),
                                      history_text::change(QStringLiteral("Total"), history_text::number(10),
                                                           history_text::number(20.5))})
                              << "Updated: Notes: none -> fragile, Total: 10 -> 20.5";
        QTest::newRow("restored") << history_text::restoredFromTrash() << "Restored from Trash";
    }
    void buildsDescriptions()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    void findsChangedFields_data()
    {
        // The expected object holds only the keys whose value in edited differs from saved, each
        // with its edited value.
        QTest::addColumn<QJsonObject>("saved");
        QTest::addColumn<QJsonObject>("edited");
        QTest::addColumn<QJsonObject>("changes");
        QTest::newRow("nothing changed")
            << object(R"({"name":"Shop","tax":5})") << object(R"({"name":"Shop","tax":5})") << QJsonObject();
        QTest::newRow("one field") << object(R"({"name":"Shop","tax":5})")
                                   << object(R"({"name":"Store","tax":5})") << object(R"({"name":"Store"})");
        // A value of a different JSON type counts as a change, even when it would print the same.
        QTest::newRow("number against text")
            << object(R"({"tax":5})") << object(R"({"tax":"5"})") << object(R"({"tax":"5"})");
        QTest::newRow("number against boolean")
            << object(R"({"round":1})") << object(R"({"round":true})") << object(R"({"round":true})");
        // 5 and 5.0 parse to the same double, so they count as equal.
        QTest::newRow("whole and decimal are one number")
            << object(R"({"tax":5})") << object(R"({"tax":5.0})") << QJsonObject();
        // An explicit null in edited counts as a change when saved lacks the key, but not when
        // saved also holds null.
        QTest::newRow("null against missing")
            << QJsonObject() << object(R"({"logo":null})") << object(R"({"logo":null})");
        QTest::newRow("null kept") << object(R"({"logo":null})") << object(R"({"logo":null})")
                                   << QJsonObject();
        // Keys that exist only in saved are never reported, so dropping a field does not count as
        // a change.
        QTest::newRow("fields only saved are no change")
            << object(R"({"a":1,"b":2})") << object(R"({"a":1})") << QJsonObject();
    }
    void findsChangedFields()
    {
        QFETCH(QJsonObject, saved);
        QFETCH(QJsonObject, edited);
        QFETCH(QJsonObject, changes);
        QCOMPARE(changedFields(saved, edited), changes);
    }
};

QTEST_GUILESS_MAIN(TestHistoryText)
#include "tst_history_text.moc"
