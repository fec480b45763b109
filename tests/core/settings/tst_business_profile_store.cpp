/*
 * Runs the business-profile store and its operations against a fresh schema database in each slot.
 * It covers the profile row in company_settings, choosing a type with or without its preset, batch
 * options, own fields and their trash entries, SQL conditions for search and missing details, the
 * set-up gate, and expired stock. init builds the fixture with a fixed clock and cleanup destroys
 * it, so no slot sees another slot's rows. Helpers insert items with default columns and run a
 * condition scoped to the test business, returning sorted ids. A second business id owns rows that
 * must never leak into the first business's results.
 */
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/settings/business_profile_operations.h"
#include "core/settings/business_profile_store.h"
#include "core/settings/business_setup.h"
#include "core/settings/expired_stock.h"
#include "core/settings/item_profile_conditions.h"
#include "core/settings/missing_details.h"
#include "core/settings/own_field_definitions.h"
#include "core/settings/own_field_trash.h"
#include "core/settings/stored_json.h"
#include "support/test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace core::settings;
using core::Status;

namespace {

// The business every operation here acts for; kOther owns rows that scoping by user_id must
// exclude.
const QString kBusiness = QStringLiteral("0b7e3c1a-58f2-4c47-9a52-0d8f9e1b2c3d");
const QString kOther = QStringLiteral("5d1c2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f");
// The author stamp passed to operations that write history or trash. Its first member is the
// business id.
const core::identity::AuthorStamp kAuthor{kBusiness, QStringLiteral("user-1"), QStringLiteral("Asha Rao")};

QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Builds an own field whose name equals its id, with an empty fourth member. Only kind, state, the
// search flag and archived vary between tests.
OwnField ownField(const QString& id, OwnFieldKind kind, FieldState state, bool search, bool archived = false)
{
    return OwnField{id, id, kind, {}, state, search, false, archived};
}

} // namespace

// The profile as stored in company_settings, the set-up gate, and the item conditions run against real rows.
class TestBusinessProfileStore : public QObject
{
    Q_OBJECT

private:
    // Created in init and reset in cleanup, so each slot starts from an empty schema and the fixed
    // clock.
    std::unique_ptr<support::SchemaDatabase> m_fixture;

    core::data::Adapter& adapter() { return m_fixture->adapter(); }

    // Runs raw SQL with positional parameters on the fixture database, outside the adapter. Tests
    // use it to seed rows directly and to inspect what operations wrote.
    host::Rows query(const QString& sql, const QJsonArray& params = {})
    {
        return support::mustQuery(m_fixture->db(), sql, params);
    }

    // Inserts an item, filling id, owner, product type, an active flag and a name when the caller
    // does not give them, so each test states only the columns it cares about.
    void insertItem(const QString& id, QJsonObject columns)
    {
        columns.insert(QStringLiteral("id"), id);
        if (!columns.contains(QStringLiteral("user_id")))
            columns.insert(QStringLiteral("user_id"), kBusiness);
        if (!columns.contains(QStringLiteral("type")))
            columns.insert(QStringLiteral("type"), QStringLiteral("product"));
        if (!columns.contains(QStringLiteral("is_active")))
            columns.insert(QStringLiteral("is_active"), 1);
        if (!columns.contains(QStringLiteral("name")))
            columns.insert(QStringLiteral("name"), id);
        QStringList marks;
        QJsonArray values;
        // Names and values both come from QJsonObject's sorted key order, so the placeholders line
        // up with columns.keys().
        for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
            marks << QStringLiteral("?");
            values << *it;
        }
        query(QStringLiteral("INSERT INTO items (%1) VALUES (%2)")
                  .arg(columns.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
              values);
    }

    // The ids of this business's items matching a condition, in id order.
    QStringList matching(const core::data::SqlCondition& condition)
    {
        // An empty condition is returned as a sentinel id instead of being run, so a test
        // expecting ids fails visibly rather than matching every item.
        if (condition.sql.isEmpty())
            return {QStringLiteral("<no condition>")};
        // The business id binds the leading user_id placeholder, so the condition's own params
        // follow it in order.
        QJsonArray params{kBusiness};
        for (const QJsonValue& value : condition.params)
            params << value;
        QStringList ids;
        for (const host::Row& row : query(QStringLiteral("SELECT id FROM items WHERE user_id = ? AND ") +
                                              condition.sql + QStringLiteral(" ORDER BY id"),
                                          params))
            ids << row.value(u"id").toString();
        return ids;
    }

    // Loads the test business's profile row; value() assumes the load succeeded.
    CompanyProfileRow row() { return loadCompanyProfile(adapter(), kBusiness).value(); }

private Q_SLOTS:
    void init()
    {
        // The fixed clock makes created_at and updated_at predictable to the millisecond in UTC.
        m_fixture =
            std::make_unique<support::SchemaDatabase>(QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC));
    }
    void cleanup() { m_fixture.reset(); }

    // With no row, exists is false and the profile falls back to defaults, so pack size reads
    // hidden.
    void noRowReadsAsDefaults()
    {
        const CompanyProfileRow stored = row();
        QVERIFY(!stored.exists);
        QVERIFY(!stored.profile().businessType());
        QVERIFY(stored.ownFields().isEmpty());
        QCOMPARE(stored.profile().state(QStringLiteral("item.pack_size")), FieldState::Hidden);
    }

    // Each row gives the open business, the name to save and the expected refusal; an invalid
    // QVariant means no name is given. The name is trimmed and must be 1 to 255 characters, and a
    // name is needed when no row exists yet. Every refusal must leave company_settings empty.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("organisation");
        QTest::addColumn<QVariant>("name"); // invalid: not given
        QTest::addColumn<QString>("error");
        QTest::newRow("no business") << QString() << QVariant(QStringLiteral("Shop"))
                                     << "No business is open";
        QTest::newRow("blank name") << kBusiness << QVariant(QStringLiteral("   "))
                                    << "Enter the business name, up to 255 characters.";
        QTest::newRow("256 characters") << kBusiness << QVariant(QString(256, QLatin1Char('n')))
                                        << "Enter the business name, up to 255 characters.";
        QTest::newRow("no row and no name") << kBusiness << QVariant() << "Enter the business name.";
    }
    void saveRefusals()
    {
        QFETCH(QString, organisation);
        QFETCH(QVariant, name);
        QFETCH(QString, error);
        BusinessProfileSave save;
        // Only a valid variant sets save.name, so the last row saves without any name.
        if (name.isValid())
            save.name = name.toString();
        save.businessType = QStringLiteral("grocery");
        const Status status = saveBusinessProfile(adapter(), organisation, save);
        QCOMPARE(status.message(), error);
        QCOMPARE(
            query(QStringLiteral("SELECT COUNT(*) AS n FROM company_settings")).first().value(u"n").toInt(),
            0);
    }

    // The first save inserts the row with a trimmed name, a created_at from the clock and a null
    // type. Choosing a type later updates the same row, keeps the name and stamps updated_at. With
    // the preset flag true, it also applies the preset, which turns prescription on.
    void firstSaveInsertsTheRowAndLaterSavesUpdateIt()
    {
        BusinessProfileSave first;
        first.name = QStringLiteral("  Asha Pharmacy ");
        QVERIFY(saveBusinessProfile(adapter(), kBusiness, first).ok());
        host::Rows rows = query(QStringLiteral("SELECT * FROM company_settings"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(u"name").toString(), QStringLiteral("Asha Pharmacy"));
        QCOMPARE(rows.first().value(u"user_id").toString(), kBusiness);
        QCOMPARE(rows.first().value(u"created_at").toString(), QStringLiteral("2026-12-01T09:00:00.000Z"));
        QVERIFY(rows.first().value(u"business_type").isNull());

        // Moving the clock on by a day lets updated_at differ from created_at.
        core::Clock::fix(QDateTime(QDate(2026, 12, 2), QTime(9, 0), Qt::UTC));
        QVERIFY(chooseBusinessType(adapter(), kBusiness, QStringLiteral("pharmacy"), true).ok());
        rows = query(QStringLiteral("SELECT * FROM company_settings"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(u"name").toString(), QStringLiteral("Asha Pharmacy"));
        QCOMPARE(rows.first().value(u"business_type").toString(), QStringLiteral("pharmacy"));
        QCOMPARE(rows.first().value(u"updated_at").toString(), QStringLiteral("2026-12-02T09:00:00.000Z"));
        const EffectiveProfile profile = row().profile();
        QVERIFY(profile.prescriptionOn());
        QCOMPARE(profile.state(QStringLiteral("item.generic_name")), FieldState::Optional);
    }

    void saveUsesTheRowAnotherPageCreated()
    {
        // The company page creates the row with its own columns; the profile save fills in its three.
        query(QStringLiteral("INSERT INTO company_settings (id, user_id, name, currency, profile_settings, "
                             "created_at, updated_at) VALUES ('c1', ?, 'My Company', 'EUR', ?, "
                             "'2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')"),
              {kBusiness, QStringLiteral(R"({"keep":"me","fields":{"item.brand":"required"}})")});
        // A second business's row checks that the save touches only the row of the business it was
        // made for.
        query(QStringLiteral(
                  "INSERT INTO company_settings (id, user_id, name, created_at, updated_at) "
                  "VALUES ('c2', ?, 'Other', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')"),
              {kOther});
        ProfileChange change;
        change.fields.insert(QStringLiteral("item.sku"), QStringLiteral("hidden"));
        // The change is merged into the existing profile_settings, so the unknown key and the
        // stored brand field survive. Other columns such as currency stay as the other page wrote
        // them.
        QVERIFY(saveProfileChange(adapter(), kBusiness, change).ok());
        const host::Rows rows =
            query(QStringLiteral("SELECT id, currency, profile_settings FROM company_settings "
                                 "WHERE user_id = ?"),
                  {kBusiness});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(u"currency").toString(), QStringLiteral("EUR"));
        const QJsonObject stored = readStoredObject(rows.first().value(u"profile_settings"));
        QCOMPARE(stored.value(QLatin1String("keep")).toString(), QStringLiteral("me"));
        QCOMPARE(stored.value(QLatin1String("fields")).toObject(),
                 json(R"({"item.brand":"required","item.sku":"hidden"})"));
        // The other business's profile column is still null.
        QVERIFY(query(QStringLiteral("SELECT profile_settings FROM company_settings WHERE id = 'c2'"))
                    .first()
                    .value(u"profile_settings")
                    .isNull());
    }

    void aRefusedUpdateWritesNothing()
    {
        BusinessProfileSave first;
        first.name = QStringLiteral("Shop");
        QVERIFY(saveBusinessProfile(adapter(), kBusiness, first).ok());
        BusinessProfileSave save;
        save.name = QStringLiteral("Renamed");
        save.businessType = QStringLiteral("cafe");
        // save.update lets the caller rewrite the stored texts inside the save. When it returns an
        // error, that message is passed back and neither the new name nor the type is written.
        save.update = [](const QString&, const QString&) -> core::Result<ProfileTexts> {
            return core::Error{QStringLiteral("This field no longer exists.")};
        };
        QCOMPARE(saveBusinessProfile(adapter(), kBusiness, save).message(),
                 QStringLiteral("This field no longer exists."));
        const CompanyProfileRow stored = row();
        QCOMPARE(stored.name, QStringLiteral("Shop"));
        QVERIFY(stored.businessType.isNull());
    }

    // Choosing a type with the preset flag false records only the type and a preset marker. Fields
    // and modules stay empty and no own fields appear. The second call with the flag true adds
    // clothing's own fields in the preset's order.
    void keepMySettingsOnlyRecordsThePreset()
    {
        BusinessProfileSave first;
        first.name = QStringLiteral("Shop");
        QVERIFY(saveBusinessProfile(adapter(), kBusiness, first).ok());
        QVERIFY(chooseBusinessType(adapter(), kBusiness, QStringLiteral("clothing"), false).ok());
        const CompanyProfileRow stored = row();
        QCOMPARE(stored.businessTypeText(), QStringLiteral("clothing"));
        QCOMPARE(readStoredObject(stored.profileSettings),
                 json(R"({"v":1,"fields":{},"modules":{},"preset":1})"));
        QVERIFY(stored.ownFields().isEmpty());

        QVERIFY(chooseBusinessType(adapter(), kBusiness, QStringLiteral("clothing"), true).ok());
        QStringList names;
        for (const OwnField& field : row().ownFields())
            names << field.name;
        QCOMPARE(names, (QStringList{"Size", "Colour"}));
    }

    void batchTrackingAndOptions()
    {
        BusinessProfileSave first;
        first.name = QStringLiteral("Shop");
        // The update callback seeds profile_settings with a hidden expiry date, so turning
        // tracking on can be seen lifting it to optional.
        first.update = [](const QString&, const QString&) -> core::Result<ProfileTexts> {
            return ProfileTexts{QStringLiteral(R"({"fields":{"batch.expiry_date":"hidden"}})"), std::nullopt};
        };
        QVERIFY(saveBusinessProfile(adapter(), kBusiness, first).ok());
        QVERIFY(setBatchTracking(adapter(), kBusiness, true).ok());
        QCOMPARE(readStoredObject(row().profileSettings)
                     .value(QLatin1String("fields"))
                     .toObject()
                     .value(QLatin1String("batch.expiry_date")),
                 QJsonValue(QStringLiteral("optional")));
        BatchOptions options;
        options.sellAtMrp = true;
        options.nearExpiryDays = 60;
        QVERIFY(saveBatchOptions(adapter(), kBusiness, options).ok());
        QCOMPARE(row().profile().batchOptions(), options);
        QVERIFY(row().profile().batchesOn());
    }

    // Own fields change through changeOwnFields, which hands the stored definitions text to a
    // callback. A refusal message comes back unchanged and nothing is written. A field must be
    // removed first, which marks it archived, as the snapshot shows. After that,
    // deleteOwnFieldThroughTrash drops the definition and writes one trash row holding it.
    // restoreOwnFieldEntry appends it back inside a write transaction.
    void ownFieldOperationsAndTheTrash()
    {
        BusinessProfileSave first;
        first.name = QStringLiteral("Shop");
        QVERIFY(saveBusinessProfile(adapter(), kBusiness, first).ok());
        OwnFieldInput input;
        input.name = QStringLiteral("Shelf");
        QVERIFY(changeOwnFields(adapter(), kBusiness, [&](const QString& text) {
                    return addOwnField(text, input);
                }).ok());
        // The new field's id is generated, so it is read back rather than assumed.
        const QString id = row().ownFields().first().id;
        // A refusal comes back unchanged and nothing changes.
        QCOMPARE(changeOwnFields(adapter(), kBusiness,
                                 [&](const QString& text) { return addOwnField(text, input); })
                     .message(),
                 QStringLiteral("Another field already has this name."));
        QCOMPARE(deleteOwnFieldThroughTrash(adapter(), kAuthor, id).message(),
                 QStringLiteral("Remove the field before deleting it."));
        // The refused delete leaves the trash table empty.
        QCOMPARE(query(QStringLiteral("SELECT COUNT(*) AS n FROM trash")).first().value(u"n").toInt(), 0);

        QVERIFY(changeOwnFields(adapter(), kBusiness, [&](const QString& text) {
                    return removeOwnField(text, id);
                }).ok());
        QVERIFY(deleteOwnFieldThroughTrash(adapter(), kAuthor, id).ok());
        QVERIFY(row().ownFields().isEmpty());
        const host::Rows trash = query(QStringLiteral("SELECT * FROM trash"));
        QCOMPARE(trash.size(), 1);
        QCOMPARE(trash.first().value(u"entity_type").toString(), QStringLiteral("item_field"));
        QCOMPARE(trash.first().value(u"record_id").toString(), id);
        QCOMPARE(trash.first().value(u"label").toString(), QStringLiteral("Shelf"));
        QCOMPARE(trash.first().value(u"user_id").toString(), kBusiness);
        const QJsonObject snapshot = readStoredObject(trash.first().value(u"snapshot"));
        const QJsonObject definition = snapshot.value(QLatin1String("settings"))
                                           .toObject()
                                           .value(QLatin1String("item_field"))
                                           .toObject();
        QCOMPARE(definition.value(QLatin1String("name")).toString(), QStringLiteral("Shelf"));
        QVERIFY(definition.value(QLatin1String("archived")).toBool());

        // Restoring the entry appends the definition again.
        QVERIFY(adapter()
                    .writeTransaction([&](core::data::Executor& db) {
                        return restoreOwnFieldEntry(db, kBusiness, definition);
                    })
                    .ok());
        QCOMPARE(row().ownFields().size(), 1);
    }

    // Items i1 to i8 belong to this business and o1 to the other. Search covers own fields that
    // are searchable, not hidden and not archived. It matches a trimmed, case-insensitive
    // substring and treats %, _ and backslash in the term literally. Rows whose custom_fields is
    // not JSON just fail to match. A qualifier that is not a plain alias logs a warning and gives
    // "(0)".
    void searchConditionAgainstRealItems()
    {
        insertItem(QStringLiteral("i1"),
                   {{QStringLiteral("custom_fields"), QStringLiteral(R"({"f_size":"10% off"})")}});
        insertItem(QStringLiteral("i2"),
                   {{QStringLiteral("custom_fields"), QStringLiteral(R"({"f_size":"100 off"})")}});
        insertItem(QStringLiteral("i3"),
                   {{QStringLiteral("custom_fields"), QStringLiteral(R"({"f_code":"A_B"})")}});
        insertItem(QStringLiteral("i4"),
                   {{QStringLiteral("custom_fields"), QStringLiteral(R"({"f_code":"AxB"})")}});
        insertItem(QStringLiteral("i5"), {{QStringLiteral("custom_fields"), QStringLiteral("not json")}});
        insertItem(QStringLiteral("i6"),
                   {{QStringLiteral("custom_fields"), QStringLiteral(R"({"f_code":"a\\b"})")}});
        insertItem(QStringLiteral("i7"),
                   {{QStringLiteral("custom_fields"), QStringLiteral(R"({"f_hid":"Zed"})")}});
        insertItem(QStringLiteral("i8"),
                   {{QStringLiteral("custom_fields"), QStringLiteral("{\"q\\\"x\":\"Zed\"}")}});
        insertItem(QStringLiteral("o1"),
                   {{QStringLiteral("user_id"), kOther},
                    {QStringLiteral("custom_fields"), QStringLiteral(R"({"f_size":"10% off"})")}});

        const QList<OwnField> fields{
            ownField(QStringLiteral("f_size"), OwnFieldKind::Text, FieldState::Optional, true),
            ownField(QStringLiteral("f_code"), OwnFieldKind::Choice, FieldState::Optional, true),
            ownField(QStringLiteral("f_hid"), OwnFieldKind::Text, FieldState::Hidden, true),
            ownField(QStringLiteral("q\"x"), OwnFieldKind::Text, FieldState::Optional, true),
            ownField(QStringLiteral("f_gone"), OwnFieldKind::Text, FieldState::Optional, true, true),
        };
        // "10%" matches only i1; if % acted as a wildcard, i2's "100 off" would match as well.
        QCOMPARE(matching(ownFieldSearchCondition(fields, QStringLiteral("10%"))), QStringList{"i1"});
        QCOMPARE(matching(ownFieldSearchCondition(fields, QStringLiteral(" off "))),
                 (QStringList{"i1", "i2"}));
        // "a_b" matches A_B regardless of case but not AxB, so the underscore is literal.
        QCOMPARE(matching(ownFieldSearchCondition(fields, QStringLiteral("a_b"))), QStringList{"i3"});
        // i6's stored JSON escapes its backslash, so its value is a\b and it alone matches the
        // backslash term.
        QCOMPARE(matching(ownFieldSearchCondition(fields, QStringLiteral("a\\b"))), QStringList{"i6"});
        // Hidden fields, removed fields and ids holding a quote are not searched.
        QCOMPARE(matching(ownFieldSearchCondition(fields, QStringLiteral("zed"))), QStringList());
        QVERIFY(ownFieldSearchCondition(fields, QStringLiteral("  ")).sql.isEmpty());
        // With only the hidden field and the quoted id given, no column is left to search and the
        // condition is empty.
        QVERIFY(ownFieldSearchCondition({fields.at(2), fields.at(3)}, QStringLiteral("zed")).sql.isEmpty());
        // A qualifier that is not a plain alias matches nothing.
        QTest::ignoreMessage(QtWarningMsg, "refused table qualifier \"i; DROP\"");
        QCOMPARE(ownFieldSearchCondition(fields, QStringLiteral("off"), QStringLiteral("i; DROP")).sql,
                 QStringLiteral("(0)"));
    }

    // The items cover each way a required value can be missing. Profile conditions treat a blank
    // barcode and a zero pack size as missing and skip pack size for services. For the choice
    // field, whitespace-only text, false and absent custom_fields count as missing, while the
    // number 0 counts as a value. The required yes/no field is never reported, even where it is
    // absent.
    void missingConditionsAgainstRealItems()
    {
        insertItem(QStringLiteral("a-complete"),
                   {{QStringLiteral("barcode"), QStringLiteral("123")},
                    {QStringLiteral("pack_size"), 10},
                    {QStringLiteral("custom_fields"), QStringLiteral(R"({"f_grade":"A","f_ok":false})")}});
        insertItem(QStringLiteral("b-blank-barcode"),
                   {{QStringLiteral("barcode"), QStringLiteral("   ")},
                    {QStringLiteral("pack_size"), 10},
                    {QStringLiteral("custom_fields"), QStringLiteral(R"({"f_grade":"A"})")}});
        insertItem(QStringLiteral("c-zero-pack"),
                   {{QStringLiteral("barcode"), QStringLiteral("1")},
                    {QStringLiteral("pack_size"), 0},
                    {QStringLiteral("custom_fields"), QStringLiteral(R"({"f_grade":"A"})")}});
        insertItem(QStringLiteral("d-service"),
                   {{QStringLiteral("type"), QStringLiteral("service")},
                    {QStringLiteral("barcode"), QStringLiteral("1")},
                    {QStringLiteral("custom_fields"), QStringLiteral(R"({"f_grade":"A"})")}});
        insertItem(QStringLiteral("e-grade-blank"),
                   {{QStringLiteral("barcode"), QStringLiteral("1")},
                    {QStringLiteral("pack_size"), 1},
                    {QStringLiteral("custom_fields"), QStringLiteral("{\"f_grade\":\" \\t\\n\"}")}});
        insertItem(QStringLiteral("f-grade-false"),
                   {{QStringLiteral("barcode"), QStringLiteral("1")},
                    {QStringLiteral("pack_size"), 1},
                    {QStringLiteral("custom_fields"), QStringLiteral(R"({"f_grade":false})")}});
        insertItem(QStringLiteral("g-no-values"),
                   {{QStringLiteral("barcode"), QStringLiteral("1")}, {QStringLiteral("pack_size"), 1}});
        insertItem(QStringLiteral("h-grade-number"),
                   {{QStringLiteral("barcode"), QStringLiteral("1")},
                    {QStringLiteral("pack_size"), 1},
                    {QStringLiteral("custom_fields"), QStringLiteral(R"({"f_grade":0})")}});

        const EffectiveProfile profile(
            QString(), json(R"({"fields":{"item.barcode":"required","item.pack_size":"required",)"
                            R"("sale.invoice_name":"required"}})"));
        // Only b and c lack profile fields. d is a service, so its missing pack size is skipped,
        // and invoice name is never checked on items.
        QCOMPARE(matching(missingProfileFieldsCondition(profile)),
                 (QStringList{"b-blank-barcode", "c-zero-pack"}));

        const QList<OwnField> fields{
            ownField(QStringLiteral("f_grade"), OwnFieldKind::Choice, FieldState::Required, false),
            ownField(QStringLiteral("f_ok"), OwnFieldKind::YesNo, FieldState::Required, false)};
        QCOMPARE(matching(missingOwnFieldsCondition(fields)),
                 (QStringList{"e-grade-blank", "f-grade-false", "g-no-values"}));
        // The combined condition matches the union of the two lists above.
        QCOMPARE(
            matching(missingDetailsCondition(profile, fields)),
            (QStringList{"b-blank-barcode", "c-zero-pack", "e-grade-blank", "f-grade-false", "g-no-values"}));
        // A default profile requires nothing, so its condition is empty.
        QVERIFY(missingProfileFieldsCondition(EffectiveProfile()).sql.isEmpty());
        QVERIFY(missingDetailsCondition(EffectiveProfile(), {}).sql.isEmpty());

        // The count and the notice of the business-type screen.
        const QStringList labels = requiredDetailLabels(profile, fields);
        QCOMPARE(labels, (QStringList{"Barcode", "Pack size", "f_grade"}));
        const core::data::SqlQuery count = missingDetailsCountQuery(kBusiness, profile, fields);
        // The count query counts the same five items as the combined condition.
        QCOMPARE(query(count.sql, count.params).first().value(u"count").toInt(), 5);
        QCOMPARE(
            missingDetailsNotice(5, labels),
            QStringLiteral("5 items lack a required field. They keep working and are listed under \"Details "
                           "missing\" in Items."));
        // One item with one label gives the singular wording naming that field; zero items give no
        // notice.
        QCOMPARE(missingDetailsNotice(1, {QStringLiteral("Barcode")}),
                 QStringLiteral(
                     "1 item has no barcode. It keeps working and is listed under \"Details missing\" in "
                     "Items."));
        QVERIFY(missingDetailsNotice(0, labels).isEmpty());
    }

    // Each row gives the facts and whether the set-up gate is pending. The gate is pending only
    // with permission, without a skip, stored type or items, and with a known first-account date
    // no earlier than the cutoff. The rows place the cutoff at start: one day earlier, or an
    // unknown date, is not pending.
    void setupGateDecision_data()
    {
        QTest::addColumn<bool>("maySetUp");
        QTest::addColumn<bool>("skipped");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("items");
        QTest::addColumn<QDate>("firstAccount");
        QTest::addColumn<bool>("pending");
        const QDate start(2026, 10, 5);
        QTest::newRow("new business") << true << false << false << false << start << true;
        QTest::newRow("later account") << true << false << false << false << QDate(2027, 1, 1) << true;
        QTest::newRow("older account") << true << false << false << false << start.addDays(-1) << false;
        QTest::newRow("no account date") << true << false << false << false << QDate() << false;
        QTest::newRow("no permission") << false << false << false << false << start << false;
        QTest::newRow("skipped") << true << true << false << false << start << false;
        QTest::newRow("type stored") << true << false << true << false << start << false;
        QTest::newRow("has items") << true << false << false << true << start << false;
    }
    void setupGateDecision()
    {
        QFETCH(bool, maySetUp);
        QFETCH(bool, skipped);
        QFETCH(bool, typed);
        QFETCH(bool, items);
        QFETCH(QDate, firstAccount);
        QFETCH(bool, pending);
        // firstAccount starts unset and is filled only when the row's date is valid.
        BusinessSetupFacts facts{maySetUp, skipped, typed, items, std::nullopt};
        if (firstAccount.isValid())
            facts.firstAccount = firstAccount;
        QCOMPARE(isBusinessSetupPending(facts), pending);
    }

    // readBusinessSetupFacts reads the earliest local user's creation date in local time, whether
    // this business has a non-blank type or items of its own, and a per-business skip flag on the
    // device. Other businesses' rows do not count.
    void setupGateFactsFromTheDatabase()
    {
        host::DeviceStore& device = m_fixture->device();
        const auto facts = [&] { return readBusinessSetupFacts(adapter(), device, kBusiness, true).value(); };
        QVERIFY(!facts().firstAccount);

        query(QStringLiteral(
            "INSERT INTO local_users (id, display_name, password_hash, created_at, updated_at) "
            "VALUES ('u2', 'B', 'x', '2026-11-01T10:00:00.000Z', '2026-11-01T10:00:00.000Z'), "
            "('u1', 'A', 'x', '2026-10-05T12:00:00.000Z', '2026-10-05T12:00:00.000Z')"));
        // The earliest created_at wins regardless of insertion order, and converting to local time
        // can move the date.
        QCOMPARE(facts().firstAccount,
                 QDateTime(QDate(2026, 10, 5), QTime(12, 0), Qt::UTC).toLocalTime().date());
        QVERIFY(isBusinessSetupPending(facts()));

        // A type stored by another business, or a blank one, does not count.
        query(QStringLiteral("INSERT INTO company_settings (id, user_id, name, business_type) VALUES "
                             "('c1', ?, 'Shop', '  '), ('c2', ?, 'Other', 'cafe')"),
              {kBusiness, kOther});
        insertItem(QStringLiteral("other-item"), {{QStringLiteral("user_id"), kOther}});
        QVERIFY(isBusinessSetupPending(facts()));

        insertItem(QStringLiteral("mine"), {});
        QVERIFY(facts().hasItems);
        // Items are cleared before the type is set, so hasBusinessType is checked on its own; an
        // unknown type such as bakery still counts.
        query(QStringLiteral("DELETE FROM items"));
        query(QStringLiteral("UPDATE company_settings SET business_type = 'bakery' WHERE id = 'c1'"));
        QVERIFY(facts().hasBusinessType);
        query(QStringLiteral("UPDATE company_settings SET business_type = NULL WHERE id = 'c1'"));

        // Skipping stores a device flag keyed by business, so the other business's skip stays
        // clear. The last argument sets maySetUp.
        QVERIFY(skipBusinessSetup(device, kBusiness));
        QCOMPARE(device.text(QStringLiteral("korvane.setupSkipped.") + kBusiness), QStringLiteral("1"));
        QVERIFY(facts().skipped);
        QVERIFY(!isBusinessSetupPending(facts()));
        QVERIFY(!readBusinessSetupFacts(adapter(), device, kOther, true).value().skipped);
        QVERIFY(!readBusinessSetupFacts(adapter(), device, kOther, false).value().maySetUp);
    }

    // The name is asked for when no row exists, when the name is blank after trimming, or when it
    // is still the placeholder "My Company".
    void setupAsksForTheNameOnlyWhenNeeded()
    {
        CompanyProfileRow stored;
        QVERIFY(setupAsksForName(stored));
        stored.exists = true;
        stored.name = QStringLiteral("My Company");
        QVERIFY(setupAsksForName(stored));
        stored.name = QStringLiteral(" ");
        QVERIFY(setupAsksForName(stored));
        stored.name = QStringLiteral("Asha Pharmacy");
        QVERIFY(!setupAsksForName(stored));
    }

    void completingTheSetup()
    {
        // A blank name is refused before anything is written.
        QCOMPARE(completeBusinessSetup(adapter(), kBusiness, QStringLiteral("pharmacy"), QStringLiteral("  "))
                     .message(),
                 QStringLiteral("Enter the business name."));
        QVERIFY(completeBusinessSetup(adapter(), kBusiness, QStringLiteral("hardware"),
                                      QStringLiteral("Ravi Hardware"))
                    .ok());
        // Completing set-up stores the name and type, applies the preset (hardware hides batch
        // number) and adds its own fields, here just size.
        const CompanyProfileRow stored = row();
        QCOMPARE(stored.name, QStringLiteral("Ravi Hardware"));
        QCOMPARE(stored.businessTypeText(), QStringLiteral("hardware"));
        QCOMPARE(stored.profile().state(QStringLiteral("batch.number")), FieldState::Hidden);
        QCOMPARE(stored.ownFields().size(), 1);
        QCOMPARE(stored.ownFields().first().id, QStringLiteral("size"));
    }

    // Expired stock lists this business's active products that track batches, hold stock above
    // zero and expire strictly before the given day. Each other item breaks one rule: expiry
    // today, zero stock, a service, tracking "none", no date, inactive, or another owner. a-older
    // comes before b-old even though it was inserted after.
    void expiredStock()
    {
        // Builds item columns for stock, type and tracking mode. A null expiry is stored as JSON
        // null, which becomes SQL NULL.
        const auto item = [](const char* expiry, double stock, const char* type = "product",
                             const char* mode = "") {
            QJsonObject columns{{QStringLiteral("stock_quantity"), stock},
                                {QStringLiteral("type"), QLatin1String(type)},
                                {QStringLiteral("tracking_mode"), QLatin1String(mode)}};
            columns.insert(QStringLiteral("expiry_date"),
                           expiry ? QJsonValue(QLatin1String(expiry)) : QJsonValue());
            return columns;
        };
        insertItem(QStringLiteral("b-old"), item("2026-11-30", 3));
        insertItem(QStringLiteral("a-older"), item("2026-01-31", 1));
        insertItem(QStringLiteral("c-today"), item("2026-12-01", 5));
        insertItem(QStringLiteral("d-empty"), item("2026-01-01", 0));
        insertItem(QStringLiteral("e-service"), item("2026-01-01", 2, "service"));
        insertItem(QStringLiteral("f-untracked"), item("2026-01-01", 2, "product", "none"));
        insertItem(QStringLiteral("g-no-date"), item(nullptr, 2));
        QJsonObject inactive = item("2026-01-01", 2);
        inactive.insert(QStringLiteral("is_active"), 0);
        insertItem(QStringLiteral("h-inactive"), inactive);
        // Another business's expired stock is never listed, and its item cannot be changed from here.
        QJsonObject theirs = item("2026-01-01", 4);
        theirs.insert(QStringLiteral("user_id"), QStringLiteral("9f9f9f9f-0000-4000-8000-00000000000f"));
        insertItem(QStringLiteral("i-theirs"), theirs);
        // setItemExpiryDate finds items through the author's business, so another business's item
        // reads as no longer existing.
        QCOMPARE(setItemExpiryDate(adapter(), kAuthor, QString(), QStringLiteral("i-theirs"), std::nullopt).message(),
                 QStringLiteral("This item no longer exists."));

        const core::data::SqlQuery expired = expiredStockQuery(kBusiness, QDate(2026, 12, 1));
        QStringList ids;
        for (const host::Row& row : query(expired.sql, expired.params))
            ids << row.value(u"id").toString();
        QCOMPARE(ids, (QStringList{"a-older", "b-old"}));

        // Moving one expiry into the future and clearing the other empties the list, and each
        // change writes one "updated" history row.
        QVERIFY(setItemExpiryDate(adapter(), kAuthor, QString(), QStringLiteral("a-older"),
                                  QStringLiteral("2028-03-31"))
                    .ok());
        QVERIFY(setItemExpiryDate(adapter(), kAuthor, QString(), QStringLiteral("b-old"), std::nullopt).ok());
        QCOMPARE(query(expired.sql, expired.params).size(), 0);
        QCOMPARE(query(QStringLiteral("SELECT expiry_date FROM items WHERE id = 'a-older'"))
                     .first()
                     .value(u"expiry_date")
                     .toString(),
                 QStringLiteral("2028-03-31"));
        QCOMPARE(query(QStringLiteral("SELECT COUNT(*) AS n FROM item_history WHERE action = 'updated'"))
                     .first()
                     .value(u"n")
                     .toInt(),
                 2);
        QCOMPARE(
            setItemExpiryDate(adapter(), kAuthor, QString(), QStringLiteral("nope"), std::nullopt).message(),
            QStringLiteral("This item no longer exists."));
    }
};

QTEST_GUILESS_MAIN(TestBusinessProfileStore)
#include "tst_business_profile_store.moc"
