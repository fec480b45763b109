/*
 * Drives the invoice template settings through a real schema database: creating, listing, updating
 * and removing a business's own designs, and working out which design each document kind prints
 * with from the stored family and the per-kind defaults. init builds a fresh SchemaDatabase before
 * each test and cleanup drops it, so no template, setting or trash row carries over. The helpers
 * wrap the adapter calls. When a call errors they record a failure and still hand back an empty
 * value. Some tests write rows straight into the database to reach unreadable specs.
 */
#include "core/data/adapter.h"
#include "core/settings/invoice_templates.h"
#include "support/test_support.h"

#include <QJsonDocument>
#include <QTest>

using namespace core::settings;
using core::documents::Design;

namespace {

// Two distinct business ids; templates made under kOther let the tests check that kShop neither
// sees nor changes them.
const QString kShop = QStringLiteral("6f1d2c3b-4a59-4e8f-9d0c-1b2a3c4d5e6f");
const QString kOther = QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

Design withLayout(const char* layout)
{
    Design design;
    design.layout = s(layout);
    return design;
}

} // namespace

// A business's own designs and which design each document kind prints with.
class TestInvoiceTemplates : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<support::SchemaDatabase> m_fixture;

    core::data::Adapter& adapter() { return m_fixture->adapter(); }

    // Reads one business's design sources. On error it records the failure and returns an empty
    // DesignSources, and the calling test keeps running with that empty value.
    DesignSources sources(const QString& business = kShop)
    {
        const auto read = readDesignSources(adapter(), business);
        if (!read.ok())
            QTest::qFail("design sources could not be read", __FILE__, __LINE__);
        return read.ok() ? *read : DesignSources();
    }

    // Creates a template and returns its id, or an empty id after reporting the adapter's error
    // message as the failure.
    QString create(const char* name, const char* base, const Design& spec, const QString& business = kShop)
    {
        const auto id = createTemplate(adapter(), business, s(name), s(base), spec);
        if (!id.ok())
            QTest::qFail(qPrintable(id.error().message), __FILE__, __LINE__);
        return id.ok() ? *id : QString();
    }

    // Writes the family and the per-kind defaults together in one settings update for kShop; a
    // failing QVERIFY here returns only from this helper.
    void storeSettings(const QString& pdfTemplate, const QJsonObject& defaults)
    {
        QVERIFY(updateInvoiceSettings(adapter(), kShop,
                                      {{s("pdfTemplate"), pdfTemplate}, {s("pdfTemplateDefaults"), defaults}})
                    .ok());
    }

    // Maps all six document kinds to the same design id, so every kind has a default of its own.
    static QJsonObject everyKind(const char* id)
    {
        QJsonObject defaults;
        for (const QString& kind : {s("sale-invoice"), s("estimate"), s("purchase-invoice"),
                                    s("purchase-order"), s("credit-note"), s("payment-receipt")})
            defaults.insert(kind, s(id));
        return defaults;
    }

private Q_SLOTS:
    void init()
    {
        m_fixture =
            std::make_unique<support::SchemaDatabase>(QDateTime(QDate(2026, 11, 4), QTime(5, 6, 7), Qt::UTC));
    }
    void cleanup() { m_fixture.reset(); }

    // Listed by name; a template whose design cannot be read is left out; another business's never shows.
    void listsUsableTemplatesByName()
    {
        // Ordinal order would put Zeta before alpha, since upper case sorts first; the expected
        // list puts alpha first, so names are compared without case.
        create("Zeta", "modern", withLayout("modern"));
        create("alpha", "classic", withLayout("classic"));
        create("Other shop's", "classic", withLayout("classic"), kOther);
        // Two rows written past createTemplate: one spec is not JSON, the other is JSON with no
        // layout; both are stored but neither is expected to be usable.
        support::mustQuery(m_fixture->db(),
                           s("INSERT INTO invoice_templates (id, user_id, name, base_design, spec) VALUES "
                             "('t-bad', ?, 'Broken', 'modern', '{not json'), ('t-nolayout', ?, 'No layout', "
                             "'classic', '{\"paperSize\":\"A5\"}')"),
                           {kShop, kShop});
        const DesignSources mine = sources();
        QCOMPARE(mine.templates.size(), 4);
        QStringList names;
        for (const InvoiceTemplate& stored : usableTemplates(mine.templates))
            names << stored.name;
        QCOMPARE(names, (QStringList{s("alpha"), s("Zeta")}));
        QVERIFY(!findDesign(s("t-bad"), mine));
        QCOMPARE(choosableDesigns(s("sale-invoice"), mine).size(), 9);
    }

    void refusals()
    {
        QCOMPARE(createTemplate(adapter(), QString(), s("A"), s("classic"), Design()).error().message,
                 s("Authenticated user required to change templates"));
        QVERIFY(!createTemplate(adapter(), kShop, s("   "), s("classic"), Design()).ok());
        // Another business's template cannot be changed or deleted from here.
        const QString theirs = create("Theirs", "classic", Design(), kOther);
        // Updating and removing by id still check the business: kShop cannot touch kOther's
        // template, and the next line confirms its name is unchanged.
        QVERIFY(!updateTemplate(adapter(), kShop, theirs, {s("Mine now"), {}, {}}).ok());
        QVERIFY(!removeTemplate(adapter(), {kShop, s("u1"), s("Owner")}, theirs).ok());
        QCOMPARE(sources(kOther).templates.first().name, s("Theirs"));
    }

    // Which design a kind prints with, the legacy family of older versions included.
    void resolvesTheDesignOfEachKind_data()
    {
        QTest::addColumn<QString>("pdfTemplate");
        QTest::addColumn<QJsonObject>("defaults");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        // With nothing stored, an estimate resolves to classic.
        QTest::newRow("no settings") << s("") << QJsonObject() << s("estimate") << s("classic");
        QTest::newRow("kind default")
            << s("classic") << QJsonObject{{s("estimate"), s("tax")}} << s("estimate") << s("tax");
        // All defaults equal classic, yet the family modern wins for a credit note.
        QTest::newRow("legacy family overrides built-in defaults")
            << s("modern") << everyKind("classic") << s("credit-note") << s("modern");
        // When the family is classic, matching the fallback with nothing stored, the kind default
        // tax is used.
        QTest::newRow("family matches: default wins")
            << s("classic") << everyKind("tax") << s("sale-invoice") << s("tax");
        // A default naming an unknown design is skipped and the family minimal is used.
        QTest::newRow("unknown default falls to the family")
            << s("minimal") << QJsonObject{{s("estimate"), s("gone")}} << s("estimate") << s("minimal");
    }
    void resolvesTheDesignOfEachKind()
    {
        QFETCH(QString, pdfTemplate);
        QFETCH(QJsonObject, defaults);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        DesignSources given;
        given.pdfTemplate = pdfTemplate;
        given.defaults = defaults;
        QCOMPARE(designIdForKind(kind, given), expected);
        QCOMPARE(choosableDesigns(kind, given).first(), expected);
    }

    // After an older version set only the family, any change of defaults makes it stick.
    void legacyFamilySticksOnTheNextChange()
    {
        // Legacy state: the family is modern while every kind default says classic, so an estimate
        // still prints modern.
        storeSettings(s("modern"), everyKind("classic"));
        QCOMPARE(designForKind(s("estimate"), sources()).layout, s("modern"));
        // Changing only the credit note turns the estimate and sale-invoice defaults into modern,
        // and the family stays modern.
        QVERIFY(setDesignDefaults(adapter(), kShop, {{s("credit-note"), s("minimal")}}).ok());
        const DesignSources after = sources();
        QCOMPARE(after.defaults.value(u"estimate").toString(), s("modern"));
        QCOMPARE(after.defaults.value(u"sale-invoice").toString(), s("modern"));
        QCOMPARE(after.defaults.value(u"credit-note").toString(), s("minimal"));
        QCOMPARE(after.pdfTemplate, s("modern"));
    }

    // The family follows the sale-invoice design: a template's layout, or for an unreadable template
    // its base design's.
    void familyFollowsTheSaleInvoiceDesign()
    {
        // The template's base design and layout differ; the test expects a compact layout to set
        // the family to minimal.
        const QString compact = create("Small", "compact-a5", withLayout("compact"));
        QVERIFY(setDesignDefaults(adapter(), kShop, {{s("sale-invoice"), compact}}).ok());
        QCOMPARE(sources().pdfTemplate, s("minimal"));
        QCOMPARE(designForKind(s("sale-invoice"), sources()).layout, s("compact"));

        // Editing the default template's layout moves the family with it.
        QVERIFY(updateTemplate(adapter(), kShop, compact, {{}, {}, withLayout("modern")}).ok());
        QCOMPARE(sources().pdfTemplate, s("modern"));

        // Makes the default template's spec unreadable and changes its base design, so only the
        // base can still name a family.
        support::mustQuery(m_fixture->db(),
                           s("UPDATE invoice_templates SET spec = 'broken', base_design = "
                             "'minimal' WHERE id = ?"),
                           {compact});
        // An empty defaults change still recomputes the family, now from the base design minimal.
        QVERIFY(setDesignDefaults(adapter(), kShop, {}).ok());
        QCOMPARE(sources().pdfTemplate, s("minimal"));
        // The unreadable template resolves to nothing: documents fall back along the candidates.
        QCOMPARE(designIdForKind(s("sale-invoice"), sources()), s("minimal"));
    }

    // Deleting the estimate's template sends estimates back to its base design, through the trash,
    // with the settings change recorded for a restore.
    void deletingADefaultTemplate()
    {
        // A template copied from the built-in pharmacy design with pharmacy as its base; the
        // lookup's result is dereferenced, so that built-in design must exist.
        const QString mine = create("Chemist", "pharmacy", *core::documents::builtInDesign(s("pharmacy")));
        QVERIFY(setDesignDefaults(adapter(), kShop, {{s("estimate"), mine}, {s("sale-invoice"), s("modern")}})
                    .ok());
        // Removal goes through the trash: no template is left afterwards and one trash row exists
        // for kShop.
        QVERIFY(removeTemplate(adapter(), {kShop, s("u1"), s("Owner")}, mine).ok());
        const DesignSources after = sources();
        QVERIFY(after.templates.isEmpty());
        // The estimate default that named the template falls back to its base design; the
        // sale-invoice default and the family are untouched.
        QCOMPARE(after.defaults.value(u"estimate").toString(), s("pharmacy"));
        QCOMPARE(after.defaults.value(u"sale-invoice").toString(), s("modern"));
        QCOMPARE(after.pdfTemplate, s("modern"));
        const host::Rows trash = support::mustQuery(
            m_fixture->db(), s("SELECT entity_type, snapshot FROM trash WHERE user_id = ?"), {kShop});
        QCOMPARE(trash.size(), 1);
        QCOMPARE(trash.first().value(u"entity_type").toString(), s("invoice_template"));
        const QJsonObject snapshot =
            QJsonDocument::fromJson(trash.first().value(u"snapshot").toString().toUtf8()).object();
        // The snapshot's settings hold only the estimate entry, mapped to pharmacy, not the whole
        // defaults object.
        QCOMPARE(snapshot.value(u"settings").toObject().value(u"pdf_template_defaults").toObject(),
                 (QJsonObject{{s("estimate"), s("pharmacy")}}));
    }
};

QTEST_GUILESS_MAIN(TestInvoiceTemplates)
#include "tst_invoice_templates.moc"
