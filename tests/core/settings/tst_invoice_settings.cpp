/*
 * Tests the invoice settings store and the sale-invoice numbering counter against a fresh schema
 * database per slot, with the clock fixed in init. Raw SQL inserts pin how each column is read:
 * switches with their own NULL and non-boolean rules, texts whose emptiness means absence, and
 * design defaults kept only when they parse as a JSON object. updateInvoiceSettings is checked for
 * partial writes. saveInvoiceSettings also routes prefix, next number and padding into the counter
 * in sequence_counters, and a refused save writes neither table. Pure helpers are checked for
 * number previews, new-line tax rates and design picks.
 */
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/data/sequence_settings.h"
#include "core/settings/design_choices.h"
#include "core/settings/invoice_settings.h"
#include "support/test_support.h"

#include <QJsonDocument>
#include <QTest>

using namespace core::settings;

namespace {

// The one user id every slot reads and writes.
const QString kOwner = QStringLiteral("6f1d2c3b-4a59-4e8f-9d0c-1b2a3c4d5e6f");

} // namespace

// Invoice settings: defaults until the first save, the reading rules of each column, and the save of the
// tax and invoice screen together with the sale-invoice counter.
class TestInvoiceSettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<support::SchemaDatabase> m_fixture;

    // Returns the raw row, failing the test unless exactly one row exists. value(0) gives an empty
    // row when there are none, so the slot can go on.
    host::Row storedRow()
    {
        const host::Rows rows = support::mustQuery(
            m_fixture->db(), QStringLiteral("SELECT * FROM invoice_settings WHERE user_id = ?"), {kOwner});
        if (rows.size() != 1)
            QTest::qFail("expected one invoice settings row", __FILE__, __LINE__);
        return rows.value(0);
    }

    // qFail does not leave the helper, so the ternary still returns a default InvoiceSettings when
    // the read failed or found no row.
    InvoiceSettings read()
    {
        const auto settings = readInvoiceSettings(m_fixture->adapter(), kOwner);
        if (!settings.ok() || !settings->has_value())
            QTest::qFail("no invoice settings row", __FILE__, __LINE__);
        return settings.ok() && settings->has_value() ? **settings : InvoiceSettings();
    }

    // Reads the sale-invoice counter's prefix, next number and padding. With no counter row these
    // read INV-, 1001 and 4, as the "no numbering" case shows.
    core::data::SequenceSettings counter()
    {
        return *core::data::readSequenceSettings(m_fixture->adapter(), core::data::DocumentKind::SaleInvoice);
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<support::SchemaDatabase>(
            QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 8), Qt::UTC));
    }
    void cleanup() { m_fixture.reset(); }

    void readsDefaultsWithoutARow()
    {
        const auto stored = readInvoiceSettings(m_fixture->adapter(), kOwner);
        QVERIFY(stored.ok());
        QVERIFY(!stored->has_value());
        // invoiceSettingsOrDefaults fills every field from defaults when the read found no row.
        const InvoiceSettings settings = invoiceSettingsOrDefaults(*stored);
        QCOMPARE(settings.prefix, QStringLiteral("INV-"));
        QCOMPARE(settings.nextNumber, 1001);
        QCOMPARE(settings.padding, 4);
        QCOMPARE(settings.dueDateDays, 30);
        QCOMPARE(settings.lateFeesPercentage, 2.0);
        QCOMPARE(settings.pdfTemplate, QStringLiteral("classic"));
        QVERIFY(settings.taxEnabled && settings.roundTax);
        QVERIFY(!settings.taxInclusive && !settings.showPaymentQr && !settings.lateFeesEnabled);
        QVERIFY(!settings.lineAmountsExcludeTax && !settings.pdfTemplateDefaults &&
                !settings.termsAndConditions);

        // The form's defaults differ from the no-row read defaults: bank details are shown and
        // notes and terms come prefilled, the terms holding a {{COMPANY_NAME}} placeholder.
        const InvoiceSettings form = invoiceFormDefaults();
        QVERIFY(form.showBankDetails);
        QCOMPARE(*form.notes, QStringLiteral("Thank you for your business!"));
        QCOMPARE(*form.termsAndConditions,
                 QStringLiteral("1. Payment is due within 30 days.\n2. All sales are final.\n"
                                "3. Subject to the jurisdiction of {{COMPANY_NAME}} courts."));

        // Without a row new lines start at 0 % whatever the default rate.
        QCOMPARE(newLineTaxRate(*stored, 18.0), 0.0);
    }

    // Each stored value goes into all five switch columns at once. tax_enabled and round_tax read
    // true unless exactly 0, tax_inclusive and show_bank_details read true only for 1, and
    // line_amounts_exclude_tax is not chosen only when NULL.
    void readsSwitches_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("taxEnabled");   // true unless 0
        QTest::addColumn<bool>("taxInclusive"); // true only for 1
        QTest::addColumn<int>("excludeTax");    // -1: not chosen
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << true << false << -1;
        QTest::newRow("zero") << QJsonValue(0) << false << false << 0;
        QTest::newRow("one") << QJsonValue(1) << true << true << 1;
        QTest::newRow("two") << QJsonValue(2) << true << false << 0;
        // A text value counts as neither 0 nor 1: enabled for the on-by-default switches, false
        // for the rest, and chosen-but-false for the line-amount mode.
        QTest::newRow("text") << QJsonValue(QStringLiteral("yes")) << true << false << 0;
    }
    void readsSwitches()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(bool, taxEnabled);
        QFETCH(bool, taxInclusive);
        QFETCH(int, excludeTax);
        // The numbered parameter ?2 binds one value into all five columns.
        support::mustQuery(
            m_fixture->db(),
            QStringLiteral("INSERT INTO invoice_settings (id, user_id, tax_enabled, round_tax, "
                           "tax_inclusive, show_bank_details, line_amounts_exclude_tax) "
                           "VALUES ('s1', ?1, ?2, ?2, ?2, ?2, ?2)"),
            {kOwner, stored});
        const InvoiceSettings settings = read();
        QCOMPARE(settings.taxEnabled, taxEnabled);
        QCOMPARE(settings.roundTax, taxEnabled);
        QCOMPARE(settings.taxInclusive, taxInclusive);
        QCOMPARE(settings.showBankDetails, taxInclusive);
        QCOMPARE(settings.lineAmountsExcludeTax.has_value(), excludeTax >= 0);
        // Only compared when the mode was chosen, since the optional is empty otherwise.
        if (excludeTax >= 0)
            QCOMPARE(*settings.lineAmountsExcludeTax, excludeTax == 1);
    }

    void readsOtherColumns()
    {
        // Raw values: an empty prefix and notes, NULL next_number and pdf_template, and the design
        // defaults as JSON text.
        support::mustQuery(
            m_fixture->db(),
            QStringLiteral("INSERT INTO invoice_settings (id, user_id, prefix, next_number, padding, "
                           "notes, bank_name, late_fees_enabled, pdf_template, pdf_template_defaults) "
                           "VALUES ('s1', ?, '', NULL, 6, '', 'HBL', 1, NULL, ?)"),
            {kOwner, QStringLiteral("{\"sale-invoice\":\"tax\"}")});
        InvoiceSettings settings = read();
        QCOMPARE(settings.prefix, QString()); // an empty prefix is a prefix
        // A NULL next number reads as 1001.
        QCOMPARE(settings.nextNumber, 1001);
        QCOMPARE(settings.padding, 6);
        // Unlike the prefix, an empty notes text reads as absent.
        QVERIFY(!settings.notes);
        QCOMPARE(settings.bankName, std::optional<QString>(QStringLiteral("HBL")));
        QVERIFY(settings.lateFeesEnabled);
        QCOMPARE(settings.lateFeesPercentage, 0.0); // a row without one reads 0
        // A NULL legacy template reads as "classic".
        QCOMPARE(settings.pdfTemplate, QStringLiteral("classic"));
        QCOMPARE(settings.pdfTemplateDefaults, std::optional<QJsonObject>(QJsonObject{
                                                   {QStringLiteral("sale-invoice"), QStringLiteral("tax")}}));
        // The current design is taken from the sale-invoice entry of the design defaults.
        QCOMPARE(currentDesignId(settings), QStringLiteral("tax"));

        // Design defaults that are not a JSON object are ignored.
        for (const char* unreadable : {"[1,2]", "not json", "\"tax\""}) {
            support::mustQuery(m_fixture->db(),
                               QStringLiteral("UPDATE invoice_settings SET pdf_template_defaults = ?"),
                               {QLatin1String(unreadable)});
            QVERIFY2(!read().pdfTemplateDefaults, unreadable);
        }
    }

    // Booleans go in as 1/0, design defaults as JSON text, and "not chosen" never overwrites a choice.
    void writesPartialRecords()
    {
        QVERIFY(updateInvoiceSettings(m_fixture->adapter(), kOwner,
                                      {{QStringLiteral("taxEnabled"), false},
                                       {QStringLiteral("showBankDetails"), true},
                                       {QStringLiteral("lineAmountsExcludeTax"), true},
                                       {QStringLiteral("pdfTemplateDefaults"),
                                        QJsonObject{{QStringLiteral("estimate"), QStringLiteral("modern")}}},
                                       {QStringLiteral("notes"), QStringLiteral("Thanks")}})
                    .ok());
        host::Row row = storedRow();
        // A false switch is stored as the integer 0.
        QCOMPARE(row.value(u"tax_enabled").toLongLong(), 0);
        QCOMPARE(row.value(u"show_bank_details").toLongLong(), 1);
        QCOMPARE(row.value(u"line_amounts_exclude_tax").toLongLong(), 1);
        // The design defaults are stored as JSON text that parses back to the given object.
        QCOMPARE(QJsonDocument::fromJson(row.value(u"pdf_template_defaults").toString().toUtf8()).object(),
                 (QJsonObject{{QStringLiteral("estimate"), QStringLiteral("modern")}}));
        QVERIFY(row.value(u"prefix").isNull()); // only what was given

        // A JSON null leaves the chosen line-amount mode at 1 but clears the design defaults
        // column to NULL.
        QVERIFY(updateInvoiceSettings(m_fixture->adapter(), kOwner,
                                      {{QStringLiteral("lineAmountsExcludeTax"), QJsonValue::Null},
                                       {QStringLiteral("pdfTemplateDefaults"), QJsonValue::Null},
                                       {QStringLiteral("taxEnabled"), true}})
                    .ok());
        row = storedRow();
        QCOMPARE(row.value(u"line_amounts_exclude_tax").toLongLong(), 1);
        QVERIFY(row.value(u"pdf_template_defaults").isNull());
        QCOMPARE(row.value(u"tax_enabled").toLongLong(), 1);
        // notes came only from the first save and is kept.
        QCOMPARE(row.value(u"notes").toString(), QStringLiteral("Thanks"));
        // With tax on, a new line starts at the default rate. With no default rate it starts at 0.
        QCOMPARE(newLineTaxRate(read(), 18.0), 18.0);
        QCOMPARE(newLineTaxRate(read(), std::nullopt), 0.0);

        // With tax switched off, new lines start at 0 % whatever the default rate.
        QVERIFY(updateInvoiceSettings(m_fixture->adapter(), kOwner, {{QStringLiteral("taxEnabled"), false}}).ok());
        QVERIFY(!read().taxEnabled);
        QCOMPARE(newLineTaxRate(read(), 18.0), 0.0);
    }

    // A NULL line-amount mode stays "not chosen" through a save that does not touch it.
    void unchosenLineAmountsSurviveOtherSaves()
    {
        QVERIFY(updateInvoiceSettings(m_fixture->adapter(), kOwner,
                                      {{QStringLiteral("notes"), QStringLiteral("a")}})
                    .ok());
        // A save that does not mention the line-amount mode leaves its column NULL.
        QVERIFY(storedRow().value(u"line_amounts_exclude_tax").isNull());
        QVERIFY(!read().lineAmountsExcludeTax);
        QVERIFY(read().taxEnabled); // never written, NULL: enabled
    }

    // The unknown-field case uses the column name tax_enabled rather than a record key. Switches
    // must be JSON booleans, design defaults a JSON object, and padding an integer.
    void refusals_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<QString>("message");
        const QString generic = QStringLiteral("Something went wrong. Please try again.");
        QTest::newRow("nobody signed in")
            << QString() << QJsonObject{{QStringLiteral("prefix"), QStringLiteral("X-")}}
            << "Authenticated user required to update invoice settings";
        QTest::newRow("unknown field")
            << kOwner << QJsonObject{{QStringLiteral("tax_enabled"), 1}} << generic;
        QTest::newRow("switch as number")
            << kOwner << QJsonObject{{QStringLiteral("taxEnabled"), 1}} << generic;
        QTest::newRow("design defaults as text")
            << kOwner << QJsonObject{{QStringLiteral("pdfTemplateDefaults"), QStringLiteral("{}")}}
            << generic;
        QTest::newRow("fractional padding")
            << kOwner << QJsonObject{{QStringLiteral("padding"), 4.5}} << generic;
    }
    // A refused save writes neither the settings nor the counter.
    void refusals()
    {
        QFETCH(QString, owner);
        QFETCH(QJsonObject, fields);
        QFETCH(QString, message);
        // A valid nextNumber goes with every case, so a partial save would leave a counter row
        // behind.
        fields.insert(QStringLiteral("nextNumber"), 5000);
        QCOMPARE(saveInvoiceSettings(m_fixture->adapter(), owner, fields).message(), message);
        QVERIFY(
            support::mustQuery(m_fixture->db(), QStringLiteral("SELECT id FROM invoice_settings")).isEmpty());
        QVERIFY(support::mustQuery(m_fixture->db(), QStringLiteral("SELECT id FROM sequence_counters"))
                    .isEmpty());
    }

    // Expected counter values after the save. Fields not given keep the counter defaults INV-,
    // 1001 and 4.
    void numberingGoesToTheCounter_data()
    {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<bool>("counterWritten");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qint64>("next");
        QTest::addColumn<int>("padding");
        QTest::newRow("next number only")
            << QJsonObject{{QStringLiteral("nextNumber"), 7}} << true << "INV-" << qint64(7) << 4;
        QTest::newRow("all three") << QJsonObject{{QStringLiteral("prefix"), QStringLiteral("S/")},
                                                  {QStringLiteral("nextNumber"), 20},
                                                  {QStringLiteral("padding"), 6}}
                                   << true << "S/" << qint64(20) << 6;
        // With no numbering field, no counter row is created, yet both the counter read and the
        // settings read still report the defaults.
        QTest::newRow("no numbering") << QJsonObject{{QStringLiteral("notes"), QStringLiteral("Hi")}} << false
                                      << "INV-" << qint64(1001) << 4;
    }
    void numberingGoesToTheCounter()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(bool, counterWritten);
        QFETCH(QString, prefix);
        QFETCH(qint64, next);
        QFETCH(int, padding);
        QVERIFY(saveInvoiceSettings(m_fixture->adapter(), kOwner, fields).ok());
        const bool exists =
            !support::mustQuery(m_fixture->db(),
                                QStringLiteral("SELECT id FROM sequence_counters WHERE user_id = ?"),
                                {kOwner})
                 .isEmpty();
        QCOMPARE(exists, counterWritten);
        // The settings read reports the same numbering as the counter, including defaults for
        // fields that were not sent.
        QCOMPARE(counter(), (core::data::SequenceSettings{prefix, next, padding}));
        const InvoiceSettings stored = read();
        QCOMPARE(stored.prefix, prefix);
        QCOMPARE(stored.nextNumber, next);
        QCOMPARE(stored.padding, padding);
    }

    // The preview is the prefix plus the number zero-padded to the padding width. A longer number
    // is not cut, and text that is not a positive whole number becomes 1.
    void previewsNumbers_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("padding");
        QTest::addColumn<QString>("preview");
        QTest::newRow("five digits") << "INV-"
                                     << "7" << 5 << "INV-00007";
        QTest::newRow("default") << "INV-"
                                 << "1001" << 4 << "INV-1001";
        QTest::newRow("longer than padding") << "B"
                                             << "123456" << 3 << "B123456";
        QTest::newRow("letters become 1") << "INV-"
                                          << "abc" << 3 << "INV-001";
        QTest::newRow("blank becomes 1") << "INV-"
                                         << "" << 4 << "INV-0001";
        QTest::newRow("minus becomes 1") << "INV-"
                                         << "-5" << 4 << "INV-0001";
        QTest::newRow("fraction becomes 1") << "INV-"
                                            << "2.5" << 4 << "INV-0001";
    }
    void previewsNumbers()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, typed);
        QFETCH(int, padding);
        QFETCH(QString, preview);
        // parseNextNumber turns the typed text into the number before it is formatted.
        QCOMPARE(numberingPreview(prefix, parseNextNumber(typed), padding), preview);
    }

    // Each design maps to a legacy template family: compact-a5 to minimal, and pharmacy to
    // classic.
    void picksDesigns_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<QString>("family");
        QTest::newRow("classic") << "classic"
                                 << "classic";
        QTest::newRow("modern") << "modern"
                                << "modern";
        QTest::newRow("compact") << "compact-a5"
                                 << "minimal";
        QTest::newRow("pharmacy") << "pharmacy"
                                  << "classic";
    }
    // Picking a built-in design sets the legacy family and makes the design every kind's default.
    void picksDesigns()
    {
        QFETCH(QString, design);
        QFETCH(QString, family);
        // designPickFields builds the save fields for a design, so the pick goes through the
        // normal save.
        QVERIFY(saveInvoiceSettings(m_fixture->adapter(), kOwner, designPickFields(design)).ok());
        const InvoiceSettings stored = read();
        QCOMPARE(stored.pdfTemplate, family);
        // The design defaults hold exactly six entries, one per kind listed by
        // designDocumentKinds.
        QCOMPARE(stored.pdfTemplateDefaults->size(), 6);
        for (const QString& kind : designDocumentKinds())
            QCOMPARE(stored.pdfTemplateDefaults->value(kind).toString(), design);
        QCOMPARE(currentDesignId(stored), design);
        // An unknown design gives no fields, so there is nothing to save.
        QVERIFY(designPickFields(QStringLiteral("unknown")).isEmpty());
    }
};

// Runs the slots with a QCoreApplication and no GUI application.
QTEST_GUILESS_MAIN(TestInvoiceSettings)
#include "tst_invoice_settings.moc"
