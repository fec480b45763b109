/*
 * Tests the per-organisation company settings store against a fresh schema database for every test
 * slot. init builds a SchemaDatabase whose clock is fixed to one instant, and cleanup destroys it,
 * so each slot starts with an empty company_settings table. Slots write through
 * updateCompanySettings or raw SQL, then check both the raw rows via support::mustQuery and the
 * values readCompanySettings returns, which pins what is stored and the rules applied on reading.
 * Further slots check field-by-field change detection with changedFields and the sorted,
 * duplicate-free zone list from timeZoneChoices.
 */
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/changed_fields.h"
#include "core/data/schema.h"
#include "core/settings/company_settings.h"
#include "core/settings/time_zones.h"
#include "support/test_support.h"

#include <QTest>

using namespace core::settings;

namespace {

// Two distinct 36-character user ids, so tests can show that rows are keyed by user_id.
const QString kOwner = QStringLiteral("6f1d2c3b-4a59-4e8f-9d0c-1b2a3c4d5e6f");
const QString kOther = QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");

} // namespace

// The company record: defaults until the first save, one row per organisation afterwards.
class TestCompanySettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<support::SchemaDatabase> m_fixture;

    // Returns the raw stored rows for an owner, without the read rules, so tests can tell NULL
    // from an empty string.
    host::Rows rows(const QString& owner = kOwner)
    {
        return support::mustQuery(
            m_fixture->db(), QStringLiteral("SELECT * FROM company_settings WHERE user_id = ?"), {owner});
    }

    // qFail only records the failure and does not leave this helper, so the ternary still guards
    // the double dereference and returns a default CompanySettings when the read failed or found
    // no row.
    CompanySettings read(const QString& owner = kOwner)
    {
        const auto settings = readCompanySettings(m_fixture->adapter(), owner);
        if (!settings.ok() || !settings->has_value())
            QTest::qFail("no company settings row", __FILE__, __LINE__);
        return settings.ok() && settings->has_value() ? **settings : CompanySettings();
    }

private Q_SLOTS:
    void init()
    {
        // The fixed clock instant given here is what a first save writes to created_at and
        // updated_at, as ISO text with milliseconds and a Z suffix.
        m_fixture = std::make_unique<support::SchemaDatabase>(
            QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 8), Qt::UTC));
    }
    // Dropping the fixture discards the database, so no row carries into the next slot.
    void cleanup() { m_fixture.reset(); }

    void readsDefaultsWithoutARow()
    {
        // With no row the read still succeeds but holds an empty optional. The form's defaults
        // come from companyFormDefaults, not from the read.
        const auto stored = readCompanySettings(m_fixture->adapter(), kOwner);
        QVERIFY(stored.ok());
        QVERIFY(!stored->has_value());

        const CompanySettings form = companyFormDefaults();
        QCOMPARE(form.name, QStringLiteral("Your Company Name"));
        QCOMPARE(form.currency, QStringLiteral("USD"));
        QCOMPARE(form.locale, QStringLiteral("en-US"));
        QCOMPARE(form.timezone, QStringLiteral("America/New_York"));
        QCOMPARE(form.financialYearStartMonth, 1);
        QCOMPARE(form.financialYearStartDay, 1);
        // The optional texts start absent rather than empty.
        QVERIFY(!form.logoUrl && !form.legalName && !form.taxId);
    }

    // The first save that brings only a logo creates the row named "My Company" holding just the logo.
    void logoFirstCreatesMyCompany()
    {
        // The logo is stored verbatim in logo_url.
        const QString logo = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
        QVERIFY(
            updateCompanySettings(m_fixture->adapter(), kOwner, {{QStringLiteral("logoUrl"), logo}}).ok());
        const host::Rows stored = rows();
        QCOMPARE(stored.size(), 1);
        const host::Row& row = stored.first();
        QCOMPARE(row.value(u"name").toString(), QStringLiteral("My Company"));
        QCOMPARE(row.value(u"logo_url").toString(), logo);
        // On insert both timestamps equal the fixture's clock.
        QCOMPARE(row.value(u"created_at").toString(), QStringLiteral("2025-03-04T05:06:07.008Z"));
        QCOMPARE(row.value(u"updated_at").toString(), QStringLiteral("2025-03-04T05:06:07.008Z"));
        // Fields not given stay NULL in the row. Their defaults only appear on reading, as the
        // read-back below shows.
        QVERIFY(row.value(u"currency").isNull());
        QVERIFY(row.value(u"legal_name").isNull());
        // The id is generated on insert and is 36 characters long, the length of a hyphenated UUID
        // in text form.
        QCOMPARE(row.value(u"id").toString().size(), 36);

        // Read back, the columns never written give their defaults.
        const CompanySettings settings = read();
        QCOMPARE(settings.currency, QStringLiteral("USD"));
        QCOMPARE(settings.timezone, QStringLiteral("America/New_York"));
        QCOMPARE(settings.financialYearStartDay, 1);
    }

    // A given name is kept. An empty string or JSON null on the first save stores "My Company", as
    // a logo-only save does.
    void nameOnInsert_data()
    {
        QTest::addColumn<QJsonValue>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("given") << QJsonValue(QStringLiteral("Asha Stores")) << "Asha Stores";
        QTest::newRow("empty") << QJsonValue(QString()) << "My Company";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "My Company";
    }
    void nameOnInsert()
    {
        QFETCH(QJsonValue, given);
        QFETCH(QString, stored);
        QVERIFY(updateCompanySettings(
                    m_fixture->adapter(), kOwner,
                    {{QStringLiteral("name"), given}, {QStringLiteral("currency"), QStringLiteral("PKR")}})
                    .ok());
        // currency is sent with the name, so this also checks that the other field of the same
        // first save is stored.
        QCOMPARE(rows().first().value(u"name").toString(), stored);
        QCOMPARE(rows().first().value(u"currency").toString(), QStringLiteral("PKR"));
    }

    // Later saves change only what they carry, in the one row; an emptied text is stored as given and
    // reads as absent.
    void partialUpdatesKeepTheRest()
    {
        QVERIFY(updateCompanySettings(m_fixture->adapter(), kOwner,
                                      {{QStringLiteral("name"), QStringLiteral("Asha Stores")},
                                       {QStringLiteral("legalName"), QStringLiteral("Asha Stores Pvt Ltd")},
                                       {QStringLiteral("currency"), QStringLiteral("PKR")},
                                       {QStringLiteral("financialYearStartMonth"), 7}})
                    .ok());
        // Moves the clock to a later instant, so the second save's updated_at can be told apart
        // from the unchanged created_at.
        core::Clock::fix(QDateTime(QDate(2025, 3, 5), QTime(0, 0), Qt::UTC));
        // The second save empties legalName and adds addressCity. name, currency and the month
        // from the first save must survive.
        QVERIFY(updateCompanySettings(m_fixture->adapter(), kOwner,
                                      {{QStringLiteral("legalName"), QString()},
                                       {QStringLiteral("addressCity"), QStringLiteral("Lahore")}})
                    .ok());
        QCOMPARE(rows().size(), 1);
        const host::Row row = rows().first();
        QCOMPARE(row.value(u"legal_name").toString(), QString());
        // The emptied field is an empty string in the row, not NULL.
        QVERIFY(!row.value(u"legal_name").isNull());
        QCOMPARE(row.value(u"updated_at").toString(), QStringLiteral("2025-03-05T00:00:00.000Z"));
        QCOMPARE(row.value(u"created_at").toString(), QStringLiteral("2025-03-04T05:06:07.008Z"));

        const CompanySettings settings = read();
        QCOMPARE(settings.name, QStringLiteral("Asha Stores"));
        // On reading, the stored empty legal_name becomes an absent optional.
        QVERIFY(!settings.legalName);
        QCOMPARE(settings.addressCity, std::optional<QString>(QStringLiteral("Lahore")));
        QCOMPARE(settings.currency, QStringLiteral("PKR"));
        QCOMPARE(settings.financialYearStartMonth, 7);
        // Never written, so it reads as the default 1.
        QCOMPARE(settings.financialYearStartDay, 1);

        // Another organisation's row is its own.
        QVERIFY(updateCompanySettings(m_fixture->adapter(), kOther,
                                      {{QStringLiteral("name"), QStringLiteral("B")}})
                    .ok());
        // The save for kOther inserts its own row and leaves kOwner's name untouched.
        QCOMPARE(read().name, QStringLiteral("Asha Stores"));
        QCOMPARE(read(kOther).name, QStringLiteral("B"));
    }

    // A missing owner has its own message. Any bad field gives the generic one: a column name such
    // as user_id is not a record key, a number for a text field is refused, and so is a fraction
    // for an integer month.
    void refusals_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<QString>("message");
        QTest::newRow("nobody signed in")
            << QString() << QJsonObject{{QStringLiteral("name"), QStringLiteral("A")}}
            << "Authenticated user required to update company settings";
        QTest::newRow("unknown field")
            << kOwner << QJsonObject{{QStringLiteral("user_id"), QStringLiteral("x")}}
            << "Something went wrong. Please try again.";
        QTest::newRow("text as number") << kOwner << QJsonObject{{QStringLiteral("currency"), 5}}
                                        << "Something went wrong. Please try again.";
        QTest::newRow("fraction for a month")
            << kOwner << QJsonObject{{QStringLiteral("financialYearStartMonth"), 1.5}}
            << "Something went wrong. Please try again.";
    }
    void refusals()
    {
        QFETCH(QString, owner);
        QFETCH(QJsonObject, fields);
        QFETCH(QString, message);
        // A valid addressCity goes with every bad case. Zero rows afterwards shows the whole save
        // is refused, not just the bad field.
        fields.insert(QStringLiteral("addressCity"), QStringLiteral("Lahore"));
        const core::Status written = updateCompanySettings(m_fixture->adapter(), owner, fields);
        QCOMPARE(written.message(), message);
        QCOMPARE(
            support::mustQuery(m_fixture->db(), QStringLiteral("SELECT COUNT(*) AS n FROM company_settings"))
                .first()
                .value(u"n")
                .toInt(),
            0);
    }

    // Reading: NULL and empty where a value is always wanted fall back; empty optional texts are absent.
    void readsStoredQuirks()
    {
        // Raw SQL stores values as they are: NULL name and locale, empty legal_name and currency,
        // and the text 'x' in the month column.
        support::mustQuery(
            m_fixture->db(),
            QStringLiteral("INSERT INTO company_settings (id, user_id, name, legal_name, tax_id, "
                           "currency, locale, timezone, financial_year_start_month, created_at) "
                           "VALUES ('c1', ?, NULL, '', 'T-1', '', NULL, 'Asia/Karachi', 'x', '2025')"),
            {kOwner});
        const CompanySettings settings = read();
        QCOMPARE(settings.id, QStringLiteral("c1"));
        // A NULL name reads as an empty string and does not fall back to a default, unlike
        // currency and locale.
        QCOMPARE(settings.name, QString());
        QVERIFY(!settings.legalName);
        QCOMPARE(settings.taxId, std::optional<QString>(QStringLiteral("T-1")));
        QCOMPARE(settings.currency, QStringLiteral("USD"));
        QCOMPARE(settings.locale, QStringLiteral("en-US"));
        QCOMPARE(settings.timezone, QStringLiteral("Asia/Karachi"));
        // A month that is not a number reads as 1.
        QCOMPARE(settings.financialYearStartMonth, 1);
    }

    // A record read back and unchanged gives nothing to write; one edited field gives just that field.
    void recordsCompareFieldByField()
    {
        QVERIFY(updateCompanySettings(m_fixture->adapter(), kOwner,
                                      {{QStringLiteral("name"), QStringLiteral("Asha")},
                                       {QStringLiteral("contactPhone"), QStringLiteral("0300")}})
                    .ok());
        // toRecord turns the settings back into a JSON record, so an unchanged copy yields no
        // changed fields.
        const QJsonObject snapshot = read().toRecord();
        QJsonObject edited = snapshot;
        QVERIFY(core::data::changedFields(snapshot, edited).isEmpty());
        edited.insert(QStringLiteral("contactPhone"), QString());
        edited.insert(QStringLiteral("ein"), QString());
        // Setting ein to an empty string is not reported as a change, while emptying contactPhone,
        // which held "0300", is.
        QCOMPARE(core::data::changedFields(snapshot, edited),
                 (QJsonObject{{QStringLiteral("contactPhone"), QString()}}));
    }

    // Each row gives the platform's zone ids, the stored zone, names that must and must not
    // appear, and the expected size.
    void timeZoneChoices_data()
    {
        QTest::addColumn<QList<QByteArray>>("platform");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("mustHave");
        QTest::addColumn<QStringList>("mustLack");
        QTest::addColumn<int>("count");
        // The offset-style ids "UTC+05:00" and "UTC-03:30" are dropped, while "UTC" is kept. Dubai
        // adds nothing new. The unknown stored zone is kept so the current value stays selectable.
        // Asia/Tokyo is absent, so only the pinned and platform zones are offered.
        QTest::newRow("platform list")
            << QList<QByteArray>{"Europe/Paris", "Asia/Dubai", "UTC", "UTC+05:00", "UTC-03:30"}
            << "Mars/Olympus"
            << QStringList{QStringLiteral("Europe/Paris"), QStringLiteral("Asia/Karachi"),
                           QStringLiteral("UTC"), QStringLiteral("Mars/Olympus")}
            << QStringList{QStringLiteral("UTC+05:00"), QStringLiteral("Asia/Tokyo")}
            << 11 + 2 + 1; // pinned, Paris and UTC, the stored zone (Dubai is pinned)
        // With no platform zones the list has 29 entries, including Asia/Tokyo, so a fuller
        // built-in list is used. An empty stored zone is not added.
        QTest::newRow("nothing from the platform")
            << QList<QByteArray>{} << ""
            << QStringList{QStringLiteral("Asia/Tokyo"), QStringLiteral("UTC"),
                           QStringLiteral("America/Sao_Paulo")}
            << QStringList{QString()} << 29;
    }
    void timeZoneChoices()
    {
        QFETCH(QList<QByteArray>, platform);
        QFETCH(QString, stored);
        QFETCH(QStringList, mustHave);
        QFETCH(QStringList, mustLack);
        QFETCH(int, count);
        const QStringList zones = core::settings::timeZoneChoices(stored, platform);
        for (const QString& zone : mustHave)
            QVERIFY2(zones.contains(zone), qPrintable(zone));
        for (const QString& zone : mustLack)
            QVERIFY2(!zones.contains(zone), qPrintable(zone));
        QCOMPARE(zones.size(), count);
        QStringList sorted = zones;
        sorted.sort();
        // The result must already be sorted.
        QCOMPARE(zones, sorted);
        // A set of the same size proves there are no duplicates.
        QCOMPARE(QSet<QString>(zones.cbegin(), zones.cend()).size(), zones.size());
    }

    // The machine's own time-zone database is offered in full.
    void platformZonesAreOffered()
    {
        // The one-argument overload takes the machine's zone list. The test only requires every
        // pinned zone to be included.
        const QStringList zones = core::settings::timeZoneChoices(QStringLiteral("America/New_York"));
        QVERIFY(zones.size() >= pinnedTimeZones().size());
        for (const QString& pinned : pinnedTimeZones())
            QVERIFY(zones.contains(pinned));
    }
};

// Runs the slots with a QCoreApplication and no GUI application.
QTEST_GUILESS_MAIN(TestCompanySettings)
#include "tst_company_settings.moc"
