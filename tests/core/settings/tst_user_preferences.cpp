/*
 * Tests reading and writing each user's preferences row against a fresh schema database for every
 * test. A read returns StoredPreferences, whose stored flag says whether a row existed; each
 * unreadable column falls back to its own default. An update takes a JSON object of camel-case
 * keys and either writes all of them or none. storeRaw bypasses the API to plant bad column
 * values. The guide-flag tests show how setting a flag creates or amends the row, and
 * screenFormatFor turns saved preferences into display settings.
 */
#include "core/data/adapter.h"
#include "core/settings/user_preferences.h"
#include "support/test_support.h"

#include <QJsonArray>
#include <QTest>

using namespace core::settings;

namespace {

// kUser owns every row written here; kOther is only read, to check that nothing reached another
// user.
const QString kUser = QStringLiteral("6f1d2c3b-4a59-4e8f-9d0c-1b2a3c4d5e6f");
const QString kOther = QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");

} // namespace

// Each user's own preferences: defaults until the first save, read leniently, written whole or in part.
class TestUserPreferences : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<support::SchemaDatabase> m_fixture;

    // A failed read fails the test and hands back default-constructed preferences, so the caller
    // can continue.
    StoredPreferences read(const QString& user = kUser)
    {
        const auto stored = readUserPreferences(m_fixture->adapter(), user);
        if (!stored.ok())
            QTest::qFail("preferences could not be read", __FILE__, __LINE__);
        return stored.ok() ? *stored : StoredPreferences();
    }

    // Inserts a row holding only id, user_id and one raw column, with the column name spliced into
    // the text. An invalid QVariant becomes JSON null, which is how the auto_save row stores NULL.
    void storeRaw(const QString& column, const QVariant& value)
    {
        support::mustQuery(
            m_fixture->db(),
            QStringLiteral("INSERT INTO user_preferences (id, user_id, %1) VALUES ('p1', ?, ?)").arg(column),
            {kUser, QJsonValue::fromVariant(value)});
    }

private Q_SLOTS:
    void init()
    {
        m_fixture =
            std::make_unique<support::SchemaDatabase>(QDateTime(QDate(2026, 11, 4), QTime(5, 6, 7), Qt::UTC));
    }
    void cleanup() { m_fixture.reset(); }

    void defaultsWithoutARow()
    {
        const StoredPreferences stored = read();
        // No row exists, yet the preferences come back fully filled with defaults.
        QVERIFY(!stored.stored);
        QCOMPARE(stored.preferences, UserPreferences());
        QCOMPARE(stored.preferences.theme, QStringLiteral("system"));
        QCOMPARE(stored.preferences.printSettings.paperSize, QStringLiteral("A4"));
        // With no row auto-save is on, unlike a stored row whose auto_save is NULL.
        QVERIFY(stored.preferences.autoSave);
    }

    // What an unreadable or out-of-range column reads as: its default, never an error.
    void lenientReading_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("check");

        // Each row plants one bad value, and check selects which field is compared with its
        // default.
        QTest::newRow("corrupt print settings") << "print_settings" << QVariant("{not json") << "print";
        QTest::newRow("print settings array") << "print_settings" << QVariant("[1,2]") << "print";
        QTest::newRow("unknown theme") << "theme" << QVariant("purple") << "theme";
        QTest::newRow("empty date format") << "date_format" << QVariant("") << "date";
        // 7 lies outside the accepted decimal places and reads back as 2.
        QTest::newRow("decimal places 7") << "decimal_places" << QVariant(7) << "places";
        QTest::newRow("corrupt widgets") << "dashboard_widgets" << QVariant("{") << "widgets";
        QTest::newRow("auto save null") << "auto_save" << QVariant() << "autoSave";
    }
    void lenientReading()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, check);
        storeRaw(column, value);
        const StoredPreferences stored = read();
        QVERIFY(stored.stored);
        // A default-constructed UserPreferences supplies the expected fallback for theme and date
        // format.
        const UserPreferences defaults;
        if (check == u"print") {
            // Text that is not JSON and a JSON array both read as the default print settings, with
            // every show switch on.
            QCOMPARE(stored.preferences.printSettings, PrintSettings());
            QVERIFY(stored.preferences.printSettings.showLogo &&
                    stored.preferences.printSettings.showSignature &&
                    stored.preferences.printSettings.showTerms);
        } else if (check == u"theme") {
            QCOMPARE(stored.preferences.theme, defaults.theme);
        } else if (check == u"date") {
            QCOMPARE(stored.preferences.dateFormat, defaults.dateFormat);
        } else if (check == u"places") {
            QCOMPARE(stored.preferences.decimalPlaces, 2);
        } else if (check == u"widgets") {
            QCOMPARE(stored.preferences.dashboardWidgets, UserPreferences::defaultDashboardWidgets());
        } else if (check == u"autoSave") {
            // A stored row counts auto-save on only for 1.
            QVERIFY(!stored.preferences.autoSave);
        }
    }

    // A partial print object is merged over the defaults, so it never turns the other switches off.
    void partialPrintSettingsMerge()
    {
        // Only paperSize and showTerms are sent.
        QVERIFY(updateUserPreferences(m_fixture->adapter(), kUser,
                                      {{QStringLiteral("printSettings"),
                                        QJsonObject{{QStringLiteral("paperSize"), QStringLiteral("Letter")},
                                                    {QStringLiteral("showTerms"), false}}}})
                    .ok());
        const PrintSettings print = read().preferences.printSettings;
        QCOMPARE(print.paperSize, QStringLiteral("Letter"));
        QVERIFY(!print.showTerms);
        QVERIFY(print.showLogo && print.showSignature);
        // marginTop keeps its default of 10, which the partial object never named.
        QCOMPARE(print.marginTop, 10);
    }

    void writesThenReadsBack()
    {
        const QJsonObject changes{
            {QStringLiteral("theme"), QStringLiteral("dark")},
            {QStringLiteral("dateFormat"), QStringLiteral("DD-MMM-YYYY")},
            {QStringLiteral("decimalSeparator"), QStringLiteral(",")},
            {QStringLiteral("thousandsSeparator"), QStringLiteral(" ")},
            {QStringLiteral("decimalPlaces"), 0},
            {QStringLiteral("compactMode"), true},
            {QStringLiteral("defaultInvoiceTerms"), 45},
        };
        // The first save creates the row.
        QVERIFY(updateUserPreferences(m_fixture->adapter(), kUser, changes).ok());
        // A second save changes only what it names.
        QVERIFY(
            updateUserPreferences(m_fixture->adapter(), kUser, {{QStringLiteral("decimalPlaces"), 3}}).ok());
        // decimalPlaces is 3 from the second save, and every other value from the first save
        // survives.
        const UserPreferences mine = read().preferences;
        QCOMPARE(mine.theme, QStringLiteral("dark"));
        QCOMPARE(mine.dateFormat, QStringLiteral("DD-MMM-YYYY"));
        QCOMPARE(mine.thousandsSeparator, QStringLiteral(" "));
        QCOMPARE(mine.decimalPlaces, 3);
        QVERIFY(mine.compactMode);
        QCOMPARE(mine.defaultInvoiceTerms, 45);
        // Still one row after two saves, so updates amend the user's row instead of adding
        // another.
        QCOMPARE(
            support::mustQuery(m_fixture->db(), QStringLiteral("SELECT COUNT(*) AS n FROM user_preferences"))
                .first()
                .value(u"n")
                .toInt(),
            1);

        // Another user keeps the defaults.
        QVERIFY(!read(kOther).stored);

        // The currency and locale are passed in separately. The separator and decimal places come
        // from the saved preferences, and DD-MMM-YYYY becomes DayMonthNameYear.
        const core::i18n::FormatSettings format =
            screenFormatFor(mine, QStringLiteral("EUR"), QStringLiteral("de-DE"));
        QCOMPARE(format.currency, QStringLiteral("EUR"));
        QCOMPARE(format.decimalSeparator, QStringLiteral(","));
        QCOMPARE(format.decimalPlaces, 3);
        QCOMPARE(format.dateFormat, core::i18n::DateFormat::DayMonthNameYear);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QString>("message");

        // Every refusal except the missing user gives this same generic message, which does not
        // name the failing key.
        const QString generic = QStringLiteral("Something went wrong. Please try again.");
        QTest::newRow("no user") << QString()
                                 << QJsonObject{{QStringLiteral("theme"), QStringLiteral("dark")}}
                                 << QStringLiteral("Authenticated user required to update preferences");
        QTest::newRow("unknown key") << kUser << QJsonObject{{QStringLiteral("fontSize"), 12}} << generic;
        QTest::newRow("theme outside choices")
            << kUser << QJsonObject{{QStringLiteral("theme"), QStringLiteral("neon")}} << generic;
        // Decimal places of 0 and 3 are accepted elsewhere; 4 and the non-integer 1.5 are not.
        QTest::newRow("decimal places 4")
            << kUser << QJsonObject{{QStringLiteral("decimalPlaces"), 4}} << generic;
        QTest::newRow("decimal places 1.5")
            << kUser << QJsonObject{{QStringLiteral("decimalPlaces"), 1.5}} << generic;
        // 45 days is accepted elsewhere; 10 is not.
        QTest::newRow("terms 10 days")
            << kUser << QJsonObject{{QStringLiteral("defaultInvoiceTerms"), 10}} << generic;
        // compactMode must be a JSON boolean; the text "1" is refused.
        QTest::newRow("compact as text")
            << kUser << QJsonObject{{QStringLiteral("compactMode"), QStringLiteral("1")}} << generic;
        // One bad key refuses the whole change: the good one is not written either.
        QTest::newRow("good and bad together")
            << kUser
            << QJsonObject{{QStringLiteral("theme"), QStringLiteral("dark")},
                           {QStringLiteral("paper"), QStringLiteral("A4")}}
            << generic;
    }
    void refusals()
    {
        QFETCH(QString, user);
        QFETCH(QJsonObject, changes);
        QFETCH(QString, message);
        const core::Status status = updateUserPreferences(m_fixture->adapter(), user, changes);
        QVERIFY(!status.ok());
        QCOMPARE(status.error().message, message);
        // No row exists afterwards, so a refused change never creates one.
        QVERIFY(!read().stored);
    }

    // Hiding the checklist with no row yet creates one that holds the current theme and the flag;
    // clearing the flag keeps the row and the rest of the state.
    void guideFlags()
    {
        // Flag keys are dotted text. A value may be text, a boolean, a number or null.
        const QString hidden = QStringLiteral("setup.hidden.org-1");
        // The theme argument is written only when the call has to create the row.
        QVERIFY(setGuideFlag(m_fixture->adapter(), kUser, hidden, QStringLiteral("2026-11-04T05:06:07Z"),
                             QStringLiteral("dark"))
                    .ok());
        StoredPreferences stored = read();
        QVERIFY(stored.stored);
        QCOMPARE(stored.preferences.theme, QStringLiteral("dark"));
        QCOMPARE(stored.preferences.guideState.value(hidden).toString(),
                 QStringLiteral("2026-11-04T05:06:07Z"));
        // Auto-save, on while there was no row, stays on.
        QVERIFY(stored.preferences.autoSave);

        QVERIFY(setGuideFlag(m_fixture->adapter(), kUser, QStringLiteral("tour.pos"), true,
                             QStringLiteral("light"))
                    .ok());
        // A null value removes the key rather than storing null.
        QVERIFY(setGuideFlag(m_fixture->adapter(), kUser, hidden, QJsonValue::Null, QStringLiteral("light"))
                    .ok());
        stored = read();
        QVERIFY(!stored.preferences.guideState.contains(hidden));
        QVERIFY(stored.preferences.guideState.value(u"tour.pos").toBool());
        // The theme of an existing row is left alone.
        QCOMPARE(stored.preferences.theme, QStringLiteral("dark"));
        // Guide flags for kUser leave kOther without a row.
        QVERIFY(!read(kOther).stored);
    }

    // An unreadable guide state counts as empty and is replaced by the next flag.
    void unreadableGuideState()
    {
        // Plants text that is not a JSON object.
        storeRaw(QStringLiteral("guide_state"), QStringLiteral("nonsense"));
        QVERIFY(read().preferences.guideState.isEmpty());
        QVERIFY(
            setGuideFlag(m_fixture->adapter(), kUser, QStringLiteral("a"), 1, QStringLiteral("light")).ok());
        // The unreadable text is dropped, leaving only the new flag.
        QCOMPARE(read().preferences.guideState, (QJsonObject{{QStringLiteral("a"), 1}}));
    }
};

// Generates main() for this test class; the moc include supplies the Q_OBJECT code for a class
// declared in a .cpp file.
QTEST_GUILESS_MAIN(TestUserPreferences)
#include "tst_user_preferences.moc"
