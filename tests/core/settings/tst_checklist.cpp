/*
 * Tests the "Getting started" checklist against a fresh schema database whose clock starts at noon
 * UTC on 2026-11-02. Each test seeds rows with raw SQL and reads them back through
 * readChecklistVisibility or readChecklistFacts. It then passes the result to isChecklistEligible,
 * isChecklistOffered or checklistSteps. A second account, kOther, holds data or a hidden flag that
 * must never change kOwner's outcome. Hiding and showing are checked through the read functions
 * and by inspecting the user_preferences row directly.
 */
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/settings/checklist.h"
#include "core/settings/user_preferences.h"
#include "support/test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace core::settings;

namespace {

// The owner account under test; tests use it as both the user and the organisation.
const QString kOwner = QStringLiteral("6f1d2c3b-4a59-4e8f-9d0c-1b2a3c4d5e6f");
// A second business whose rows or hidden flag must not leak into kOwner's results.
const QString kOther = QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");

using Ids = QList<int>;

} // namespace

// The "Getting started" checklist: its steps from the business's facts, when it is offered, and hiding it.
class TestChecklist : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init and dropped in cleanup, so each test function and each data row starts from
    // empty tables.
    std::unique_ptr<support::SchemaDatabase> m_fixture;

    core::data::Adapter& adapter() { return m_fixture->adapter(); }

    // Values in params bind to the ? placeholders in order.
    void exec(const QString& sql, const QJsonArray& params = {})
    {
        support::mustQuery(m_fixture->db(), sql, params);
    }

    // Seeds an active admin account; created_at is the only value the tests vary, because the
    // checklist's visibility depends on the account's age.
    void addAccount(const QString& id, const QString& createdAt)
    {
        exec(QStringLiteral(
                 "INSERT INTO local_users (id, display_name, password_hash, role, is_active, created_at, "
                 "updated_at) VALUES (?, 'Owner', 'x', 'admin', 1, ?, ?)"),
             {id, createdAt, createdAt});
    }

    // The whole business of `owner`: a company row, an item, a party of `partyType` and a sale.
    void fillBusiness(const QString& owner, const QString& name, const QString& type,
                      const QString& partyType)
    {
        // Row ids are the owner id plus a suffix, so two businesses filled in one test never clash
        // on a primary key.
        exec(QStringLiteral(
                 "INSERT INTO company_settings (id, user_id, name, business_type, created_at, updated_at) "
                 "VALUES (?, ?, ?, ?, 'a', 'a')"),
             {QString(owner + QStringLiteral("-c")), owner, name, type});
        exec(QStringLiteral(
                 "INSERT INTO items (id, user_id, name, created_at, updated_at) VALUES (?, ?, 'Tea', 'a', "
                 "'a')"),
             {QString(owner + QStringLiteral("-i")), owner});
        // partyType picks the party's type; factsTickSteps shows that "supplier" does not tick the
        // customer step but "both" does.
        exec(QStringLiteral(
                 "INSERT INTO customers (id, user_id, name, type, created_at, updated_at) VALUES (?, ?, "
                 "'Ali', ?, 'a', 'a')"),
             {QString(owner + QStringLiteral("-p")), owner, partyType});
        exec(QStringLiteral(
                 "INSERT INTO sale_invoices (id, user_id, invoice_number, date, created_at, updated_at) "
                 "VALUES (?, ?, 'INV-1', '2026-10-10', 'a', 'a')"),
             {QString(owner + QStringLiteral("-s")), owner});
    }

    // Keeps the steps' order, so a QCOMPARE against Ids checks both which steps appear and their
    // order.
    static Ids ids(const QList<ChecklistStep>& steps)
    {
        Ids list;
        for (const ChecklistStep& step : steps)
            list << static_cast<int>(step.id);
        return list;
    }
    // Same as ids but only for steps marked done, again in order.
    static Ids doneIds(const QList<ChecklistStep>& steps)
    {
        Ids list;
        for (const ChecklistStep& step : steps) {
            if (step.done)
                list << static_cast<int>(step.id);
        }
        return list;
    }

private Q_SLOTS:
    void init()
    {
        // This moment is the timestamp hideChecklist writes (checked below) and the "today" that
        // the visibility rows measure account age from.
        m_fixture =
            std::make_unique<support::SchemaDatabase>(QDateTime(QDate(2026, 11, 2), QTime(12, 0), Qt::UTC));
    }
    void cleanup() { m_fixture.reset(); }

    void visibility_data()
    {
        QTest::addColumn<QString>("accountCreated"); // the owner account's created_at
        QTest::addColumn<bool>("mayViewTotals");
        QTest::addColumn<QString>(
            "hiddenFor"); // the organisation whose hidden flag the user's guide state holds
        QTest::addColumn<bool>("eligible");
        QTest::addColumn<bool>("offered");
        // Today is 2026-11-02 (local).
        QTest::newRow("new business") << "2026-10-20T09:00:00.000Z" << true << "" << true << true;
        // Here, 2026-10-05 is 28 days before today and 2026-10-03 is 30 days before, both well
        // inside 60 days, so these rows test a creation-date cutoff, not account age: the cutoff
        // day itself counts, and earlier days do not.
        QTest::newRow("created on the first day") << "2026-10-05T12:00:00.000Z" << true << "" << true << true;
        QTest::newRow("created before 2026-10-05")
            << "2026-10-03T12:00:00.000Z" << true << "" << false << false;
        QTest::newRow("created long before") << "2025-01-10T12:00:00.000Z" << true << "" << false << false;
        // Without the totals permission the account is ineligible, even though it is new.
        QTest::newRow("no dashboard.totals") << "2026-10-20T09:00:00.000Z" << false << "" << false << false;
        // Hiding leaves eligibility unchanged and only stops the checklist from being offered.
        QTest::newRow("hidden for this business")
            << "2026-10-20T09:00:00.000Z" << true << "own" << true << false;
        // A flag stored under kOther's key does not suppress kOwner's checklist.
        QTest::newRow("hidden for another business")
            << "2026-10-20T09:00:00.000Z" << true << "other" << true << true;
    }
    void visibility()
    {
        QFETCH(QString, accountCreated);
        QFETCH(bool, mayViewTotals);
        QFETCH(QString, hiddenFor);
        QFETCH(bool, eligible);
        QFETCH(bool, offered);
        addAccount(kOwner, accountCreated);
        addAccount(kOther, QStringLiteral("2026-10-21T09:00:00.000Z"));
        // The flag is written into kOwner's preferences, keyed by the organisation the row names.
        if (!hiddenFor.isEmpty())
            QVERIFY(hideChecklist(adapter(), kOwner, hiddenFor == u"own" ? kOwner : kOther,
                                  QStringLiteral("light"))
                        .ok());
        // Reads as user kOwner for organisation kOwner, with the row's permission.
        const auto read = readChecklistVisibility(adapter(), kOwner, kOwner, mayViewTotals);
        QVERIFY(read.ok());
        QCOMPARE(isChecklistEligible(*read, core::Clock::today()), eligible);
        QCOMPARE(isChecklistOffered(*read, core::Clock::today()), offered);
    }

    void sixtyDays_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("offered");
        // Created on 2026-10-10 (local noon).
        QTest::newRow("59 days later") << QDate(2026, 12, 8) << true;
        // Worked count: 21 days left in October, 30 in November and 8 in December make 59 days to
        // 2026-12-08, so 2026-12-09 is day 60 and the checklist is no longer offered.
        QTest::newRow("60 days later") << QDate(2026, 12, 9) << false;
        QTest::newRow("a year later") << QDate(2027, 10, 10) << false;
    }
    // A business created 60 days ago no longer sees the checklist.
    void sixtyDays()
    {
        QFETCH(QDate, today);
        QFETCH(bool, offered);
        // Both creation and today are set at local noon, so the two local dates sit exactly a
        // whole number of days apart.
        const QDateTime created(QDate(2026, 10, 10), QTime(12, 0));
        addAccount(kOwner, core::Clock::timestamp(created.toUTC()));
        // Moves the clock away from the fixture's date before reading, so today comes from the
        // data row.
        core::Clock::fix(QDateTime(today, QTime(12, 0)).toUTC());
        const auto read = readChecklistVisibility(adapter(), kOwner, kOwner, true);
        QVERIFY(read.ok());
        QCOMPARE(isChecklistOffered(*read, core::Clock::today()), offered);
    }

    // With no preferences row, hiding creates one holding the current theme and the flag; showing again
    // removes only the flag.
    void hideWithoutPreferencesCreatesTheRow()
    {
        addAccount(kOwner, QStringLiteral("2026-10-20T09:00:00.000Z"));
        // Confirms the table starts empty, so the single row found later must have been created by
        // hideChecklist.
        QCOMPARE(support::mustQuery(m_fixture->db(), QStringLiteral("SELECT COUNT(*) FROM user_preferences"))
                     .first()
                     .at(0)
                     .toLongLong(),
                 0);
        // The theme passed here is stored in the new row, as the next checks show.
        QVERIFY(hideChecklist(adapter(), kOwner, kOwner, QStringLiteral("dark")).ok());
        host::Rows rows = support::mustQuery(
            m_fixture->db(),
            QStringLiteral("SELECT theme, guide_state FROM user_preferences WHERE user_id = ?"), {kOwner});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(u"theme").toString(), QStringLiteral("dark"));
        const QJsonObject guide =
            QJsonDocument::fromJson(rows.first().value(u"guide_state").toString().toUtf8()).object();
        // The flag's value is the clock's current time in UTC ISO form with milliseconds.
        QCOMPARE(guide.value(checklistHiddenKey(kOwner)).toString(),
                 QStringLiteral("2026-11-02T12:00:00.000Z"));
        // One key per organisation, so hidden flags for different businesses can sit side by side
        // in one guide_state object.
        QCOMPARE(checklistHiddenKey(kOwner), QStringLiteral("setup.hidden.") + kOwner);
        QVERIFY(!isChecklistOffered(*readChecklistVisibility(adapter(), kOwner, kOwner, true),
                                    core::Clock::today()));

        // The theme passed here is "light", yet the row keeps "dark": showing clears the flag and
        // leaves the existing theme alone.
        QVERIFY(showChecklist(adapter(), kOwner, kOwner, QStringLiteral("light")).ok());
        rows = support::mustQuery(
            m_fixture->db(),
            QStringLiteral("SELECT theme, guide_state FROM user_preferences WHERE user_id = ?"), {kOwner});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(u"theme").toString(), QStringLiteral("dark"));
        QVERIFY(!QJsonDocument::fromJson(rows.first().value(u"guide_state").toString().toUtf8())
                     .object()
                     .contains(checklistHiddenKey(kOwner)));
        QVERIFY(isChecklistOffered(*readChecklistVisibility(adapter(), kOwner, kOwner, true),
                                   core::Clock::today()));
    }

    void steps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("manager"); // settings.business and items.manage; else a staff member
        QTest::addColumn<Ids>("shown");
        QTest::addColumn<QString>("businessTarget");
        QTest::addColumn<QString>("itemTitle");
        // Step ids are cast to int so they compare with the Ids lists that ids() and doneIds()
        // build.
        const int business = int(ChecklistStepId::BusinessDetails), item = int(ChecklistStepId::FirstItem),
                  customer = int(ChecklistStepId::Customer), sale = int(ChecklistStepId::FirstSale),
                  receipt = int(ChecklistStepId::TestReceipt);
        // With both name and type empty, no company row is inserted at all.
        QTest::newRow("nothing yet") << ""
                                     << "" << true << Ids{business, item, customer, sale, receipt}
                                     << "/settings/company"
                                     << "settings:guide.steps.item.title";
        // "My Company" counts as no name, so the step stays open and leads to the company page.
        QTest::newRow("placeholder name")
            << "My Company"
            << "general" << true << Ids{business, item, customer, sale, receipt} << "/settings/company"
            << "settings:guide.steps.item.title";
        // A named business with no type is sent to the business-type page, and its line key
        // switches to typeLine.
        QTest::newRow("named, no type")
            << "Asha Store"
            << "" << true << Ids{business, item, customer, sale, receipt} << "/settings/business-type"
            << "settings:guide.steps.item.title";
        QTest::newRow("pharmacy") << "Asha Chemists"
                                  << "pharmacy" << true << Ids{business, item, customer, sale, receipt}
                                  << "/settings/company"
                                  << "settings:guide.steps.item.titlePharmacy";
        // For a cafe the customer step is left out, and the item step's title depends on the
        // business type.
        QTest::newRow("cafe has no customer step")
            << "Bean"
            << "cafe" << true << Ids{business, item, sale, receipt} << "/settings/company"
            << "settings:guide.steps.item.titleCafe";
        // A member without the manager permissions sees no business or item step, so the empty
        // target and title expected here are never compared.
        QTest::newRow("staff") << "Asha Store"
                               << "general" << false << Ids{customer, sale, receipt} << ""
                               << "";
    }
    // Which steps there are and where they lead follow the business and the member; another business's
    // records never tick a step.
    void steps()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(bool, manager);
        QFETCH(Ids, shown);
        QFETCH(QString, businessTarget);
        QFETCH(QString, itemTitle);
        // The company row is inserted only when the row gives a name or a type.
        if (!name.isEmpty() || !type.isEmpty()) {
            exec(QStringLiteral("INSERT INTO company_settings (id, user_id, name, business_type, created_at, "
                                "updated_at) VALUES ('c1', ?, ?, ?, 'a', 'a')"),
                 {kOwner, name, type});
        }
        // A look-alike business that has done everything.
        fillBusiness(kOther, QStringLiteral("Asha Store"), QStringLiteral("general"),
                     QStringLiteral("customer"));

        // Facts are read for kOwner alone; kOther's finished business must not tick any of
        // kOwner's steps.
        const auto facts = readChecklistFacts(adapter(), m_fixture->device(), kOwner);
        QVERIFY(facts.ok());
        const QList<ChecklistStep> steps = checklistSteps(*facts, ChecklistAccess{manager, manager});
        QCOMPARE(ids(steps), shown);
        // This mirrors the expected rule: a real name is non-empty and not the placeholder, and
        // the details count as complete only when a type is also set.
        const bool named = !name.isEmpty() && name != u"My Company";
        const bool complete = named && !type.isEmpty();
        // Only business details can be done here, and only for a manager, because a staff member
        // never sees that step.
        QCOMPARE(doneIds(steps), complete && manager ? Ids{int(ChecklistStepId::BusinessDetails)} : Ids{});
        for (const ChecklistStep& step : steps) {
            if (step.id == ChecklistStepId::BusinessDetails) {
                QCOMPARE(step.target, businessTarget);
                QCOMPARE(step.lineKey, businessTarget == u"/settings/business-type"
                                           ? QStringLiteral("settings:guide.steps.business.typeLine")
                                           : QStringLiteral("settings:guide.steps.business.line"));
            }
            if (step.id == ChecklistStepId::FirstItem)
                QCOMPARE(step.titleKey, itemTitle);
        }
    }

    // Each record ticks its step: an item, a customer (a supplier does not count), a sale, a test receipt
    // printed on this device.
    void factsTickSteps()
    {
        // The only party is a supplier, so every fact except the customer and the test receipt is
        // true.
        fillBusiness(kOwner, QStringLiteral("Asha Store"), QStringLiteral("general"),
                     QStringLiteral("supplier"));
        auto facts = readChecklistFacts(adapter(), m_fixture->device(), kOwner);
        QVERIFY(facts.ok());
        QVERIFY(facts->hasItem && facts->hasSale);
        QVERIFY(!facts->hasCustomer);
        QVERIFY(!facts->testReceiptPrinted);
        QCOMPARE(facts->companyName, QStringLiteral("Asha Store"));

        // Changing the party's type to "both" makes it count as a customer.
        exec(QStringLiteral("UPDATE customers SET type = 'both' WHERE user_id = ?"), {kOwner});
        // The test-receipt fact comes from the device's key store under testReceiptKey, not from
        // the database.
        QVERIFY(m_fixture->device().set(testReceiptKey(), QStringLiteral("2026-11-02T12:00:00.000Z")));
        facts = readChecklistFacts(adapter(), m_fixture->device(), kOwner);
        QVERIFY(facts->hasCustomer && facts->testReceiptPrinted);
        const QList<ChecklistStep> steps = checklistSteps(*facts, ChecklistAccess{true, true});
        // With full access and every fact true, all five steps report done.
        QCOMPARE(doneSteps(steps), 5);
        QCOMPARE(testReceiptKey(), QStringLiteral("korvane.guide.testReceipt"));
    }
};

QTEST_GUILESS_MAIN(TestChecklist)
#include "tst_checklist.moc"
