/*
 * Tests the tax-rate functions of core settings against a fresh schema database whose clock is
 * pinned in init, so stored created_at values are predictable. Helpers wrap listing, creating and
 * default lookup for one business. A second business id is used to prove that rates stay scoped to
 * their owner. The tests cover listing order and stored columns, the one-default rule on create
 * and update, partial updates, and the 0 to 100 range check. They also cover deletion through the
 * trash, the too-large case that asks before deleting for good, and parsing of typed rate text.
 */
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/settings/tax_rates.h"
#include "support/test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <limits>

using namespace core::settings;

namespace {

// kOwner is the business under test; kOther is a neighbour whose rows must never be listed,
// changed or deleted through kOwner.
const QString kOwner = QStringLiteral("6f1d2c3b-4a59-4e8f-9d0c-1b2a3c4d5e6f");
const QString kOther = QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");

} // namespace

// Tax rates: 0 to 100, listed by rate, at most one default per business.
class TestTaxRates : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<support::SchemaDatabase> m_fixture;

    // Returns the listed rates for one business, kOwner unless another is given.
    QList<TaxRate> rates(const QString& owner = kOwner) { return *readTaxRates(m_fixture->adapter(), owner); }

    // Creates a rate and returns its id. A refused create fails the current test with the error
    // message and returns an empty id, so the caller can keep going.
    QString create(const QString& name, double rate, bool isDefault = false, const QString& owner = kOwner)
    {
        NewTaxRate added;
        added.name = name;
        added.rate = rate;
        added.isDefault = isDefault;
        const auto id = createTaxRate(m_fixture->adapter(), owner, added);
        if (!id.ok())
            QTest::qFail(qPrintable(id.error().message), __FILE__, __LINE__);
        return id.ok() ? *id : QString();
    }

    // Collects the names of rates flagged as default; the tests compare this list with a single
    // name to show that only one default remains.
    QStringList defaults(const QString& owner = kOwner)
    {
        QStringList names;
        for (const TaxRate& rate : rates(owner)) {
            if (rate.isDefault)
                names << rate.name;
        }
        return names;
    }

private Q_SLOTS:
    void init()
    {
        // Pins the fixture clock, milliseconds included, so created_at can be compared as exact
        // text.
        m_fixture = std::make_unique<support::SchemaDatabase>(
            QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 8), Qt::UTC));
    }
    void cleanup() { m_fixture.reset(); }

    void noRatesWithoutRows()
    {
        QVERIFY(rates().isEmpty());
        // defaultTaxRate works on an already read list and yields nothing testable as true when no
        // rate is marked default.
        QVERIFY(!defaultTaxRate(rates()));
    }

    void createsActiveRatesListedByRate()
    {
        // Rates are created in the order 17, 0, 5.5, so the listing must be sorted by rate to give
        // Zero, Reduced, GST. The other business's rate is left out, leaving three.
        create(QStringLiteral("GST"), 17);
        const QString zero = create(QStringLiteral("Zero"), 0);
        create(QStringLiteral("Reduced"), 5.5);
        create(QStringLiteral("Elsewhere"), 1, false, kOther);

        const QList<TaxRate> listed = rates();
        QCOMPARE(listed.size(), 3);
        QCOMPARE(listed[0].name, QStringLiteral("Zero"));
        QCOMPARE(listed[1].rate, 5.5);
        QCOMPARE(listed[2].name, QStringLiteral("GST"));
        QCOMPARE(listed[0].id, zero);
        for (const TaxRate& rate : listed) {
            QVERIFY(rate.isActive);
            QVERIFY(!rate.isDefault);
            // A new rate is active, not default, of the percentage type, and has no description.
            QCOMPARE(rate.type, QStringLiteral("percentage"));
            QVERIFY(!rate.description);
        }
        const host::Row row =
            support::mustQuery(m_fixture->db(), QStringLiteral("SELECT * FROM tax_rates WHERE id = ?"),
                               {zero})
                .first();
        // Booleans are stored as the integers 1 and 0.
        QCOMPARE(row.value(u"is_active").toLongLong(), 1);
        QCOMPARE(row.value(u"is_default").toLongLong(), 0);
        // created_at comes from the pinned clock as UTC ISO text with milliseconds.
        QCOMPARE(row.value(u"created_at").toString(), QStringLiteral("2025-03-04T05:06:07.008Z"));
        QCOMPARE(row.value(u"user_id").toString(), kOwner);
    }

    // Making a rate the default, by creating or updating it, leaves exactly one default per business.
    void keepsOneDefault()
    {
        // Another business's default is created first, so the later checks show that marking a
        // default here never clears it.
        create(QStringLiteral("Elsewhere"), 3, true, kOther);
        create(QStringLiteral("A"), 5, true);
        QCOMPARE(defaults(), QStringList{QStringLiteral("A")});
        const QString b = create(QStringLiteral("B"), 10, true);
        QCOMPARE(defaults(), QStringList{QStringLiteral("B")});
        const QString c = create(QStringLiteral("C"), 15);
        // The designated initializer sets only isDefault; the other update fields are left unset
        // and untouched.
        QVERIFY(updateTaxRate(m_fixture->adapter(), kOwner, c, {.isDefault = true}).ok());
        QCOMPARE(defaults(), QStringList{QStringLiteral("C")});
        QCOMPARE(defaultTaxRate(rates())->id, c);

        // Setting a rate that is not there as default disturbs nothing, and says it was not found.
        QCOMPARE(
            updateTaxRate(m_fixture->adapter(), kOwner, QStringLiteral("missing"), {.isDefault = true}).code(),
            QString::fromLatin1(core::ErrorCode::NotFound));
        // The failed update left the earlier default in place.
        QCOMPARE(defaults(), QStringList{QStringLiteral("C")});
        // Nor does reaching for another business's rate.
        QCOMPARE(updateTaxRate(m_fixture->adapter(), kOther, b, {.isDefault = true}).code(),
                 QString::fromLatin1(core::ErrorCode::NotFound));
        QCOMPARE(defaults(), QStringList{QStringLiteral("C")});
        // kOther's own default survives every change made for kOwner.
        QCOMPARE(defaults(kOther), QStringList{QStringLiteral("Elsewhere")});

        // Unmarking leaves none.
        QVERIFY(updateTaxRate(m_fixture->adapter(), kOwner, c, {.isDefault = false}).ok());
        QVERIFY(defaults().isEmpty());
    }

    void updatesGivenFields()
    {
        const QString id = create(QStringLiteral("GST"), 17);
        // Only name and description are given, so the rate stays at 17.
        QVERIFY(
            updateTaxRate(m_fixture->adapter(), kOwner, id,
                          {.name = QStringLiteral("Sales tax"), .description = QStringLiteral("Provincial")})
                .ok());
        TaxRate rate = rates().first();
        QCOMPARE(rate.name, QStringLiteral("Sales tax"));
        QCOMPARE(rate.rate, 17.0);
        QCOMPARE(rate.description, std::optional<QString>(QStringLiteral("Provincial")));
        // An empty QString clears the description to none, and isActive false deactivates the
        // rate. The earlier name is kept.
        QVERIFY(updateTaxRate(m_fixture->adapter(), kOwner, id,
                              {.rate = 18, .description = QString(), .isActive = false})
                    .ok());
        // readTaxRates still lists an inactive rate.
        rate = rates().first();
        QCOMPARE(rate.rate, 18.0);
        QVERIFY(!rate.description);
        QVERIFY(!rate.isActive);
        QCOMPARE(rate.name, QStringLiteral("Sales tax"));
    }

    void validatesRates_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("valid");
        // 0 and 100 are both accepted. The refused rows sit 0.01 outside each end, together with
        // NaN and infinity.
        QTest::newRow("zero") << 0.0 << true;
        QTest::newRow("hundred") << 100.0 << true;
        QTest::newRow("fraction") << 12.75 << true;
        QTest::newRow("negative") << -0.01 << false;
        QTest::newRow("above hundred") << 100.01 << false;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
    }
    // A rate outside 0..100 is refused on create and update, and nothing is written.
    void validatesRates()
    {
        QFETCH(double, rate);
        QFETCH(bool, valid);
        // An existing default rate is made first, so a refused create or update can be shown to
        // leave the default where it was.
        const QString existing = create(QStringLiteral("Existing"), 5, true);

        NewTaxRate added;
        added.name = QStringLiteral("Checked");
        added.rate = rate;
        added.isDefault = true;
        const auto created = createTaxRate(m_fixture->adapter(), kOwner, added);
        QCOMPARE(created.ok(), valid);
        const core::Status updated =
            updateTaxRate(m_fixture->adapter(), kOwner, existing, {.rate = rate, .isDefault = true});
        QCOMPARE(updated.ok(), valid);
        if (valid)
            return;
        // Create and update report the same range message.
        const QString message = QStringLiteral("Tax rate must be between 0 and 100");
        QCOMPARE(created.error().message, message);
        QCOMPARE(updated.message(), message);
        const QList<TaxRate> listed = rates();
        // Still one rate, at 5 and still default: the refused attempts neither added a row nor
        // moved the default flag.
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().rate, 5.0);
        QVERIFY(listed.first().isDefault);
    }

    // Deleting keeps the rate in the trash for 30 days; another business's rate cannot be reached.
    void deletesThroughTheTrash()
    {
        const QString gst = create(QStringLiteral("GST"), 17, true);
        const QString kept = create(QStringLiteral("Zero"), 0);
        const QString foreign = create(QStringLiteral("Elsewhere"), 3, false, kOther);
        // The stamp holds the owner id twice and a display name; the name ends up in the trash
        // entry's deleted_by_name.
        const core::identity::AuthorStamp author{kOwner, kOwner, QStringLiteral("Asha")};

        QVERIFY(deleteTaxRate(m_fixture->adapter(), author, gst).ok());
        // kOwner reaching for kOther's rate gets the same not-found answer as for a rate that is
        // already gone, so the two cases cannot be told apart.
        const core::Status reached = deleteTaxRate(m_fixture->adapter(), author, foreign);
        QCOMPARE(reached.code(), QString::fromLatin1(core::ErrorCode::NotFound));
        QCOMPARE(reached.message(), QStringLiteral("This tax rate no longer exists. It may have been deleted."));
        // A second delete of the same id is not found, because the row has left tax_rates.
        QCOMPARE(deleteTaxRate(m_fixture->adapter(), author, gst).code(), QString::fromLatin1(core::ErrorCode::NotFound));
        QCOMPARE(rates().size(), 1);
        QCOMPARE(rates().first().id, kept);
        QCOMPARE(rates(kOther).size(), 1);

        // A single trash entry proves that the refused deletes wrote nothing there.
        const host::Rows trash = support::mustQuery(
            m_fixture->db(),
            QStringLiteral(
                "SELECT user_id, entity_type, record_id, label, deleted_by_name, snapshot FROM trash"));
        QCOMPARE(trash.size(), 1);
        const host::Row& entry = trash.first();
        QCOMPARE(entry.value(u"user_id").toString(), kOwner);
        QCOMPARE(entry.value(u"entity_type").toString(), QStringLiteral("tax_rate"));
        QCOMPARE(entry.value(u"record_id").toString(), gst);
        QCOMPARE(entry.value(u"label").toString(), QStringLiteral("GST"));
        QCOMPARE(entry.value(u"deleted_by_name").toString(), QStringLiteral("Asha"));
        // The snapshot is JSON text with a rows object keyed by table name; each key holds an
        // array of the deleted row's columns.
        const QJsonArray rows = QJsonDocument::fromJson(entry.value(u"snapshot").toString().toUtf8())
                                    .object()
                                    .value(QStringLiteral("rows"))
                                    .toObject()
                                    .value(QStringLiteral("tax_rates"))
                                    .toArray();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value(QStringLiteral("rate")).toDouble(), 17.0);
        // The copy keeps is_default as 1, so the default flag is preserved alongside the rate.
        QCOMPARE(rows.first().toObject().value(QStringLiteral("is_default")).toInt(), 1);
    }

    void tooLargeForTheTrash_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("declined") << false;
        QTest::newRow("deleted for good") << true;
    }
    // A rate whose copy would not fit in the trash is only deleted for good when the person agrees.
    void tooLargeForTheTrash()
    {
        QFETCH(bool, agree);
        // The name is 2 * 1024 * 1024 + 10 = 2,097,162 characters, large enough that the row's
        // copy does not fit in the trash.
        const QString huge = create(QString(2 * 1024 * 1024 + 10, QLatin1Char('x')), 5);
        int asked = 0;
        const core::Status deleted =
            deleteTaxRate(m_fixture->adapter(), {kOwner, kOwner, QStringLiteral("Asha")}, huge,
                          [&](const core::safety::DeleteForGoodQuestion& question) {
                              ++asked;
                              return question.confirmText == QStringLiteral("Delete for good") && agree;
                          });
        // The question is asked exactly once, whatever the answer.
        QCOMPARE(asked, 1);
        QCOMPARE(deleted.ok(), agree);
        if (!agree)
            QCOMPARE(deleted.message(), QStringLiteral("Nothing was deleted."));
        // Either way nothing reaches the trash: declining keeps the rate, and agreeing removes it
        // for good.
        QCOMPARE(rates().size(), agree ? 0 : 1);
        QVERIFY(support::mustQuery(m_fixture->db(), QStringLiteral("SELECT id FROM trash")).isEmpty());
    }

    void readsTypedRates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("rate");
        // taxRateFromInput trims blanks and clamps the result into 0..100. Text that is not a
        // finite number gives 0, so "inf" reads as 0 rather than being clamped to 100.
        QTest::newRow("whole") << "17" << 17.0;
        QTest::newRow("fraction") << "2.5" << 2.5;
        QTest::newRow("blanks") << " 8 " << 8.0;
        QTest::newRow("above hundred is clamped") << "150" << 100.0;
        QTest::newRow("negative is clamped") << "-3" << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("infinity") << "inf" << 0.0;
    }
    void readsTypedRates()
    {
        QFETCH(QString, typed);
        QFETCH(double, rate);
        QCOMPARE(taxRateFromInput(typed), rate);
    }
};

QTEST_GUILESS_MAIN(TestTaxRates)
#include "tst_tax_rates.moc"
