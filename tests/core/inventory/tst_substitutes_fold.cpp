// Substitutes match names in every language: generic names and strengths fold by one rule (ICU case
// folding with compatibility normalisation, spaces of any kind ignored), through keys stored on the item
// that every write keeps current and that start-up fills for rows that lack them.

#include "core/data/adapter.h"
#include "core/data/schema_upgrade.h"
#include "core/i18n/search_fold.h"
#include "core/inventory/item_fold_keys.h"
#include "core/inventory/item_operations.h"
#include "core/inventory/substitutes.h"
#include "support/test_support.h"

#include <QJsonObject>
#include <QTest>

namespace {

// Two business ids: items are created and substitutes asked under kBusiness, while rows under
// kOther check that matching never crosses from one business to another.
const QString kBusiness = QStringLiteral("3a5c7e9b-1d2f-4a6b-8c0d-2e4f6a8b0c1d");
const QString kOther = QStringLiteral("8b0d2f4a-6c8e-4b1d-9f3a-5c7e9b1d3f5a");

// Data rows spell some characters as UTF-8 byte escapes, so the literal has to be read as UTF-8
// for those bytes to become single code points rather than several Latin-1 characters.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Each data-driven slot is run once per row of its matching _data slot; the slots that touch the
// database build their own Db, so no rows carry over between them.
class TstSubstitutesFold : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void foldsAlike_data();
    void foldsAlike();
    void searchFoldKeepsOneSpace_data();
    void searchFoldKeepsOneSpace();
    void substitutesAcrossLanguages_data();
    void substitutesAcrossLanguages();
    void editsKeepTheKeysCurrent();
    void startUpKeysRowsWithoutKeys();

private:
    // Db gives one test a fresh schema database plus helpers that create items and run the
    // substitutes query against it.
    struct Db
    {
        Db() : db(QDateTime(QDate(2026, 9, 15), QTime(10, 0), Qt::UTC)) {}
        support::SchemaDatabase db;
        // Every call builds the same user for the given business; the second member is left as an
        // empty string.
        core::inventory::InventoryContext context(const QString& business = kBusiness)
        {
            return {{business, QStringLiteral("user-1"), QStringLiteral("Asha Rao")}, QString()};
        }
        QString item(const QString& name, const QString& generic, const QString& strength, double stock = 0,
                     const QString& business = kBusiness)
        {
            // Every item is created with tracking mode "none". Strength is added only when
            // non-empty, so the Greek row's blank strength creates an item without that field.
            // Opening stock is added only when positive, so a "0" candidate has no stock and sorts
            // after stocked ones.
            QJsonObject fields{{QStringLiteral("name"), name},
                               {QStringLiteral("genericName"), generic},
                               {QStringLiteral("trackingMode"), QStringLiteral("none")}};
            if (!strength.isEmpty())
                fields.insert(QStringLiteral("strength"), strength);
            if (stock > 0)
                fields.insert(QStringLiteral("openingStock"), stock);
            // A failed create stops the whole run with qFatal, since every later comparison would
            // depend on the missing item.
            const auto id = core::inventory::createItem(db.adapter(), context(business), fields, false);
            if (!id)
                qFatal("createItem failed: %s", qPrintable(id.error().message));
            return *id;
        }
        QStringList substitutes(const QString& itemId, const QString& generic, const QString& strength,
                                const QString& business = kBusiness)
        {
            // An empty SQL text means the query has nothing to ask; the helper then returns an
            // empty list without touching the database. Otherwise the names come back in the
            // query's own order, which the tests compare as is.
            const core::data::SqlQuery q =
                core::inventory::substitutesQuery(business, itemId, generic, strength);
            QStringList names;
            if (q.sql.isEmpty())
                return names;
            for (const host::Row& row : support::mustQuery(db.db(), q.sql, q.params))
                names << row.value(u"name").toString();
            return names;
        }
    };
};

void TstSubstitutesFold::foldsAlike_data()
{
    // Each row holds two texts and whether they must fold to the same key.
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("alike");
    QTest::newRow("ascii case") << u("Paracetamol") << u("PARACETAMOL") << true;
    QTest::newRow("cyrillic case") << u("Парацетамол") << u("ПАРАЦЕТАМОЛ") << true;
    QTest::newRow("accented case") << u("Paracétamol") << u("PARACÉTAMOL") << true;
    QTest::newRow("decomposed accent") << u("Parace\xcc\x81tamol") << u("Paracétamol") << true;
    QTest::newRow("greek final sigma") << u("ΣΟΦΟΣ") << u("σοφος") << true;
    QTest::newRow("sharp s") << u("Straße") << u("STRASSE") << true;
    QTest::newRow("fullwidth") << u("ＡＢＣ") << u("abc") << true;
    QTest::newRow("no-break space") << u("200 mg") << u("200\xc2\xa0mg") << true;
    QTest::newRow("no space") << u("200 mg") << u("200mg") << true;
    QTest::newRow("tab and newline") << u("200\tMG\n") << u("200mg") << true;
    QTest::newRow("zero width space ignored") << u("Para\xe2\x80\x8b"
                                                   "cetamol")
                                              << u("paracetamol") << true;
    QTest::newRow("different letters") << u("Paracetamol") << u("Paracetamal") << false;
    QTest::newRow("accent matters") << u("Paracétamol") << u("Paracetamol") << false;
    QTest::newRow("different scripts") << u("Парацетамол") << u("Paracetamol") << false;
    QTest::newRow("different strength") << u("200 mg") << u("250 mg") << false;
}

void TstSubstitutesFold::foldsAlike()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, alike);
    // Both folds are checked. The swapped substituteKey call compares the key built with a as
    // generic and b as strength against the one built the other way round, and the row expects the
    // two to be equal exactly when the texts fold alike.
    QCOMPARE(core::i18n::compactFold(a) == core::i18n::compactFold(b), alike);
    QCOMPARE(core::inventory::substituteKey(a, b) == core::inventory::substituteKey(b, a), alike);
}

void TstSubstitutesFold::searchFoldKeepsOneSpace_data()
{
    // searchFold differs from compactFold in two ways: it trims the text and turns each run of
    // space-like characters into one plain space, and it drops control characters. Text made only
    // of spaces folds to an empty string.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("trimmed, one space") << u("  Café\xc2\xa0\t Noir  ") << u("café noir");
    QTest::newRow("control dropped") << u("Tea\x07 Leaf") << u("tea leaf");
    QTest::newRow("cyrillic") << u("ПАРАЦЕТАМОЛ 500") << u("парацетамол 500");
    QTest::newRow("only spaces") << u(" \xc2\xa0 ") << QString();
}

void TstSubstitutesFold::searchFoldKeepsOneSpace()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(core::i18n::searchFold(text), folded);
}

// The asked item and its candidates, each "generic|strength"; the expected names in the order offered
// (in stock first, then by name). The other business holds a perfect match that is never offered.
void TstSubstitutesFold::substitutesAcrossLanguages_data()
{
    // Each candidate is packed as name|generic|strength|stock and split apart at load time.
    QTest::addColumn<QString>("generic");
    QTest::addColumn<QString>("strength");
    QTest::addColumn<QStringList>("candidates"); // name|generic|strength|stock
    QTest::addColumn<QStringList>("offered");
    // The candidate with stock 3 comes before the one with stock 0 even though its name sorts
    // later. The candidate with a different generic is left out even though its strength matches.
    QTest::newRow("cyrillic") << u("Парацетамол") << u("500 мг")
                              << QStringList{u("Панадол|ПАРАЦЕТАМОЛ|500 МГ|0"),
                                             u("Эффералган|парацетамол|500мг|3"),
                                             u("Цитрамон|Аспирин|500 мг|3")}
                              << QStringList{u("Эффералган"), u("Панадол")};
    // The unaccented "Plain" is left out despite holding the most stock, because accents take part
    // in the fold. The decomposed spelling and the "500mg" without a space still match.
    QTest::newRow("accents") << u("Paracétamol") << u("500 mg")
                             << QStringList{u("Doliprane|PARACÉTAMOL|500 MG|2"),
                                            u("Dafalgan|Parace\xcc\x81tamol|500mg|0"),
                                            u("Plain|Paracetamol|500 mg|5")}
                             << QStringList{u("Doliprane"), u("Dafalgan")};
    // The 400 mg row has the most stock but is left out on strength alone. The spaced "IBU PROFEN"
    // still matches because spaces are ignored.
    QTest::newRow("no-break space in strength")
        << u("Ibuprofen") << u("200 mg")
        << QStringList{u("Brufen|ibuprofen|200\xc2\xa0mg|1"), u("Advil|IBU PROFEN|200MG|0"),
                       u("Nurofen|Ibuprofen|400 mg|9")}
        << QStringList{u("Brufen"), u("Advil")};
    // An empty asked strength matches only candidates with an empty strength, so the 500 mg row is
    // not offered.
    QTest::newRow("greek") << u("ΠΑΡΑΚΕΤΑΜΌΛΗ") << QString()
                           << QStringList{u("Depon|παρακεταμόλη||4"), u("Other|παρακεταμόλη|500 mg|4")}
                           << QStringList{u("Depon")};
}

void TstSubstitutesFold::substitutesAcrossLanguages()
{
    QFETCH(QString, generic);
    QFETCH(QString, strength);
    QFETCH(QStringList, candidates);
    QFETCH(QStringList, offered);
    Db db;
    // The asked item itself never shows up in the results. The identical item under kOther, with
    // stock 5, would come first if businesses were not kept apart.
    const QString asked = db.item(u("Asked"), generic, strength);
    db.item(u("Foreign"), generic, strength, 5, kOther);
    for (const QString& candidate : candidates) {
        const QStringList parts = candidate.split(QLatin1Char('|'));
        // The stock field "0" parses to 0, so that candidate is created without opening stock.
        db.item(parts.at(0), parts.at(1), parts.at(2), parts.at(3).toDouble());
    }
    QCOMPARE(db.substitutes(asked, generic, strength), offered);
    // The same question asked in another case and spacing gets the same answer.
    QCOMPARE(db.substitutes(asked, generic.toLower() + u("\xc2\xa0"), strength.toUpper()), offered);
}

// Renaming the generic name or the strength moves the item in or out of the substitutes at once.
void TstSubstitutesFold::editsKeepTheKeysCurrent()
{
    Db db;
    // At the start the two generics differ, so the list is empty.
    const QString asked = db.item(u("Asked"), u("Парацетамол"), u("500 мг"));
    const QString other = db.item(u("Other"), u("Аспирин"), u("500 мг"));
    QCOMPARE(db.substitutes(asked, u("Парацетамол"), u("500 мг")), QStringList());
    QVERIFY(core::inventory::updateItem(db.db.adapter(), db.context(), other,
                                        {{QStringLiteral("genericName"), u("ПАРАЦЕТАМОЛ")}})
                .ok());
    // Changing only the case of the generic is enough to make Other a substitute.
    QCOMPARE(db.substitutes(asked, u("Парацетамол"), u("500 мг")), QStringList{u("Other")});
    QVERIFY(core::inventory::updateItem(db.db.adapter(), db.context(), other,
                                        {{QStringLiteral("strength"), u("250 мг")}})
                .ok());
    // A different strength drops the item again straight away.
    QCOMPARE(db.substitutes(asked, u("Парацетамол"), u("500 мг")), QStringList());
    QVERIFY(core::inventory::updateItem(db.db.adapter(), db.context(), other,
                                        {{QStringLiteral("strength"), u("500\xc2\xa0МГ")},
                                         {QStringLiteral("name"), u("Ибупрофен Форте")}})
                .ok());
    // A strength that differs only in case and spacing matches again. The rename in the same
    // update shows up under the new name.
    QCOMPARE(db.substitutes(asked, u("Парацетамол"), u("500 мг")), QStringList{u("Ибупрофен Форте")});
    // name_fold holds the searchFold form of the new name: lower case with a single space.
    QCOMPARE(
        support::mustQuery(db.db.db(), QStringLiteral("SELECT name_fold FROM items WHERE id = ?"), {other})
            .first()
            .at(0)
            .toString(),
        u("ибупрофен форте"));
}

// Rows written without keys (an older file, a restored one) are keyed when the file is next opened, in
// both businesses; until then they are still found by the older rule where it applies.
void TstSubstitutesFold::startUpKeysRowsWithoutKeys()
{
    Db db;
    const QString asked = db.item(u("Asked"), u("Paracétamol"), u("500 mg"));
    db.item(u("Doliprane"), u("PARACÉTAMOL"), u("500 MG"));
    db.item(u("Foreign"), u("PARACÉTAMOL"), u("500 MG"), 0, kOther);
    // Clearing both key columns on every row, in both businesses, mimics rows written without
    // keys. At this point the query offers nothing for this pair.
    support::mustQuery(db.db.db(),
                       QStringLiteral("UPDATE items SET name_fold = NULL, substitute_key = NULL"));
    QCOMPARE(db.substitutes(asked, u("Paracétamol"), u("500 mg")), QStringList());

    // upgradeSchema takes a callback that supplies a path for a copy of the file. After it runs,
    // no row in either business may lack either key.
    const auto upgraded = core::data::upgradeSchema(db.db.db(), [&] { return db.db.file(u("copy.db")); });
    QVERIFY2(upgraded.ok(), qPrintable(upgraded.error().message));
    QCOMPARE(
        support::mustQuery(db.db.db(), QStringLiteral("SELECT COUNT(*) FROM items WHERE name_fold IS NULL OR "
                                                      "substitute_key IS NULL"))
            .first()
            .at(0)
            .toInt(),
        0);
    QCOMPARE(db.substitutes(asked, u("Paracétamol"), u("500 mg")), QStringList{u("Doliprane")});
    // A write job (a restore) keys the rows it brought in before it commits.
    support::mustQuery(db.db.db(), QStringLiteral("UPDATE items SET substitute_key = NULL WHERE name = ?"),
                       {u("Doliprane")});
    QVERIFY(db.db.adapter()
                .write([](core::data::Executor& tx) { return core::inventory::fillMissingItemFoldKeys(tx); })
                .ok());
    QCOMPARE(db.substitutes(asked, u("Paracétamol"), u("500 mg")), QStringList{u("Doliprane")});
    // The kOther row was keyed by the upgrade as well. Its stored key equals the key of the
    // lower-cased generic and the strength without a space, which shows that stored keys are
    // already folded.
    QCOMPARE(support::mustQuery(db.db.db(), QStringLiteral("SELECT substitute_key FROM items WHERE name = ?"),
                                {u("Foreign")})
                 .first()
                 .at(0)
                 .toString(),
             core::inventory::substituteKey(u("paracétamol"), u("500mg")));
}

// Runs the slots without creating a GUI application object.
QTEST_GUILESS_MAIN(TstSubstitutesFold)
#include "tst_substitutes_fold.moc"
