/*
 * Exercises the business-profile settings layer in memory, with no database. It covers lenient
 * reading of stored JSON text, the field states an EffectiveProfile derives from a stored profile
 * and a business type, merging changes, applying presets, and the texts built for previews and
 * summaries. Data-driven slots pair a _data method, which declares columns and adds rows, with a
 * body that fetches those columns by the same names and types. QTest runs the body once per row.
 * Small helpers parse JSON literals and read states back as words, so each check compares plain
 * strings.
 */
#include "core/settings/batch_options.h"
#include "core/settings/business_presets.h"
#include "core/settings/business_types.h"
#include "core/settings/effective_profile.h"
#include "core/settings/item_field_choices.h"
#include "core/settings/preset_preview.h"
#include "core/settings/profile_merge.h"
#include "core/settings/stored_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace core::settings;

namespace {

// Parses a JSON literal into an object. Invalid text, or a top level that is not an object, gives
// an empty object, so a typo in a literal quietly becomes {}.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Reads a field's effective state as its stored word through fieldStateKey, so tests compare
// strings such as "hidden" rather than enum values.
QString stateWord(const EffectiveProfile& profile, const QString& key)
{
    return fieldStateKey(profile.state(key));
}

// Reads the raw word stored under fields.<key>, before any effective-state rule is applied. A
// missing key or a non-string value gives an empty string.
QString storedState(const QJsonObject& profile, const char* key)
{
    return profile.value(QLatin1String("fields")).toObject().value(QLatin1String(key)).toString();
}

} // namespace

// The business profile: what a stored profile means for the forms, and how presets change it.
class TestBusinessProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives stored text and the compact JSON expected after reading it; "{}" marks text
    // the reader rejects. A string holding JSON is unwrapped up to two levels and a third level is
    // refused. Arrays, numbers, strings that unwrap to non-objects, broken text, trailing values
    // and empty input all read as empty. Whitespace around an object is tolerated.
    void storedTextIsReadLeniently_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // compact JSON of the object read

        // The expected text lists "fields" before "v" because QJsonObject keeps its keys sorted,
        // and the compact writer follows that order.
        QTest::newRow("object") << R"({"v":1,"fields":{"item.sku":"hidden"}})"
                                << R"({"fields":{"item.sku":"hidden"},"v":1})";
        // (Plain literals: moc cannot read raw strings that hold a backslash before a quote.)
        QTest::newRow("one level of string") << "\"{\\\"v\\\":1}\""
                                             << R"({"v":1})";
        // The text is a JSON string whose content is itself a JSON string holding the object, so
        // the reader must unwrap it twice.
        QTest::newRow("two levels of string") << "\"\\\"{\\\\\\\"v\\\\\\\":1}\\\"\""
                                              << R"({"v":1})";
        // Three nested string layers go past the unwrap limit, so the result falls back to empty.
        QTest::newRow("three levels are too deep")
            << "\"\\\"\\\\\\\"{\\\\\\\\\\\\\\\"v\\\\\\\\\\\\\\\":1}\\\\\\\"\\\"\""
            << "{}";
        QTest::newRow("array") << "[1,2]"
                               << "{}";
        QTest::newRow("number") << "42"
                                << "{}";
        // The string unwraps to an array, which is still not an object, so it reads as empty.
        QTest::newRow("string of an array") << R"("[1]")"
                                            << "{}";
        QTest::newRow("broken") << R"({"v":1)"
                                << "{}";
        // The text begins and ends like one object but holds two values, so it is rejected as a
        // whole rather than read in part.
        QTest::newRow("two values") << R"({"a":1}],[{"b":2})"
                                    << "{}";
        QTest::newRow("empty") << ""
                               << "{}";
        QTest::newRow("blank around") << "  {\"a\":true}\n"
                                      << R"({"a":true})";
    }
    void storedTextIsReadLeniently()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Passing the result through storedText means each row checks the lenient reader and the
        // compact writer together.
        QCOMPARE(storedText(readStoredObject(text)), expected);
    }

    // readStoredObject also takes QVariant column values. A null variant and a number both read as
    // empty, and only a string variant is parsed.
    void nonTextColumnsReadAsEmpty()
    {
        QVERIFY(readStoredObject(QVariant()).isEmpty());
        QVERIFY(readStoredObject(QVariant(qlonglong(7))).isEmpty());
        QCOMPARE(readStoredObject(QVariant(QStringLiteral("{\"a\":1}"))).value(QLatin1String("a")).toInt(),
                 1);
    }

    void defaultsWithNoProfile()
    {
        // Two null columns model a business with no stored row: no type, both modules off, and
        // every field at its built-in default.
        const EffectiveProfile profile = EffectiveProfile::fromColumns(QVariant(), QVariant());
        QVERIFY(!profile.businessType());
        QVERIFY(!profile.prescriptionOn());
        QVERIFY(!profile.batchesOn());
        // Defaults differ by field: SKU and expiry date start optional, while pack size and
        // generic name start hidden.
        QCOMPARE(stateWord(profile, QStringLiteral("item.sku")), QStringLiteral("optional"));
        QCOMPARE(stateWord(profile, QStringLiteral("item.pack_size")), QStringLiteral("hidden"));
        QCOMPARE(stateWord(profile, QStringLiteral("item.generic_name")), QStringLiteral("hidden"));
        QCOMPARE(stateWord(profile, QStringLiteral("batch.expiry_date")), QStringLiteral("optional"));
        // Prescription fields are hidden while their module is off, whatever their default.
        QCOMPARE(stateWord(profile, QStringLiteral("sale.patient_name")), QStringLiteral("hidden"));
        // The defaults equal a default-constructed BatchOptions, whose values are pinned elsewhere
        // as sell-at-MRP off, 90 near-expiry days and 30 lead days.
        QCOMPARE(profile.batchOptions(), BatchOptions());
    }

    // Each row stores a profile, names a field and gives the expected effective state. A stored
    // word must be a string matching exactly, case included, or the field's default applies. Rules
    // then override it: prescription class is capped at optional, prescription fields stay hidden
    // unless the module is the JSON boolean true, expiry date cannot be hidden while batches are
    // on, and unknown fields are hidden.
    void effectiveStates_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("state");

        QTest::newRow("stored state wins") << R"({"fields":{"item.sku":"required"}})"
                                           << "item.sku"
                                           << "required";
        // "REQUIRED" in capitals is not a known word, so SKU falls back to its default of optional
        // rather than to required.
        QTest::newRow("unknown word is the default") << R"({"fields":{"item.sku":"REQUIRED"}})"
                                                     << "item.sku"
                                                     << "optional";
        QTest::newRow("non-text is the default") << R"({"fields":{"item.pack_size":1}})"
                                                 << "item.pack_size"
                                                 << "hidden";
        QTest::newRow("prescription class is never required")
            << R"({"fields":{"item.prescription_class":"required"}})"
            << "item.prescription_class"
            << "optional";
        QTest::newRow("prescription field with module off")
            << R"({"fields":{"sale.patient_name":"required"},"modules":{"prescription":false}})"
            << "sale.patient_name"
            << "hidden";
        QTest::newRow("prescription field with module on")
            << R"({"fields":{"sale.patient_name":"required"},"modules":{"prescription":true}})"
            << "sale.patient_name"
            << "required";
        // The string "true" is not a JSON boolean, so the prescription module counts as off and
        // the doctor name stays hidden.
        QTest::newRow("module stored as text is off")
            << R"({"fields":{"sale.doctor_name":"optional"},"modules":{"prescription":"true"}})"
            << "sale.doctor_name"
            << "hidden";
        QTest::newRow("expiry never hidden with batches on")
            << R"({"fields":{"batch.expiry_date":"hidden"},"modules":{"batches":true}})"
            << "batch.expiry_date"
            << "optional";
        // With batches off, the stored hidden is kept, unlike in the row above.
        QTest::newRow("expiry hidden with batches off") << R"({"fields":{"batch.expiry_date":"hidden"}})"
                                                        << "batch.expiry_date"
                                                        << "hidden";
        QTest::newRow("unknown field is hidden") << "{}"
                                                 << "item.colour"
                                                 << "hidden";
    }
    void effectiveStates()
    {
        QFETCH(QString, profile);
        QFETCH(QString, field);
        QFETCH(QString, state);
        // An empty business type leaves the stored object as the only input to the state.
        QCOMPARE(stateWord(EffectiveProfile(QString(), readStoredObject(profile)), field), state);
    }

    // The stored type column is trimmed. A null or blank value means no type and is labelled "Not
    // set". A known type maps to its label. Any other non-blank text still counts as a type, but
    // is labelled "Other".
    void businessTypeIsTrimmedAndLabelled_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("hasType");
        QTest::addColumn<QString>("label");
        QTest::newRow("null") << QVariant() << false << "Not set";
        QTest::newRow("blank") << QVariant(QStringLiteral("  ")) << false << "Not set";
        QTest::newRow("known, padded")
            << QVariant(QStringLiteral(" pharmacy ")) << true << "Pharmacy or medical store";
        QTest::newRow("unknown") << QVariant(QStringLiteral("bakery")) << true << "Other";
    }
    void businessTypeIsTrimmedAndLabelled()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, hasType);
        QFETCH(QString, label);
        const EffectiveProfile profile = EffectiveProfile::fromColumns(stored, QVariant());
        QCOMPARE(bool(profile.businessType()), hasType);
        // value_or gives the label function an empty string when no type is set, which is the "Not
        // set" case.
        QCOMPARE(businessTypeLabel(profile.businessType().value_or(QString())), label);
    }

    // allowedStates lists the states a form may offer. Ordinary fields get all three. Prescription
    // class gets no Required. Expiry date loses Hidden once batches are on. These match the caps
    // checked in effectiveStates.
    void allowedStatesFollowTheField()
    {
        const EffectiveProfile off;
        const EffectiveProfile on(QString(), json(R"({"modules":{"batches":true}})"));
        const QList<FieldState> all{FieldState::Hidden, FieldState::Optional, FieldState::Required};
        QCOMPARE(off.allowedStates(QStringLiteral("item.sku")), all);
        QCOMPARE(off.allowedStates(QStringLiteral("item.prescription_class")),
                 (QList<FieldState>{FieldState::Hidden, FieldState::Optional}));
        QCOMPARE(off.allowedStates(QStringLiteral("batch.expiry_date")), all);
        QCOMPARE(on.allowedStates(QStringLiteral("batch.expiry_date")),
                 (QList<FieldState>{FieldState::Optional, FieldState::Required}));
    }

    // isShown combines the field's state with the item type. Pack size applies to products only,
    // so an optional pack size is still not shown for a service, while SKU shows for both. Storage
    // condition stays at its hidden default.
    void shownForTheItemType()
    {
        const EffectiveProfile profile(QString(), json(R"({"fields":{"item.pack_size":"optional"}})"));
        QVERIFY(profile.isShown(QStringLiteral("item.pack_size"), QStringLiteral("product")));
        QVERIFY(!profile.isShown(QStringLiteral("item.pack_size"), QStringLiteral("service")));
        QVERIFY(profile.isShown(QStringLiteral("item.sku"), QStringLiteral("service")));
        QVERIFY(!profile.isShown(QStringLiteral("item.storage_condition"), QStringLiteral("product")));
    }

    // Each row is an item object plus the profile field keys it should be reported as lacking.
    // Blank text, zero numbers, null and absent keys all count as missing. Products-only fields
    // are skipped for services. The sale-side invoice name is required in the profile but never
    // reported for an item.
    void missingItemFields_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("missing");
        // Required: barcode, pack size (products only, 0 is empty), MRP (0 is empty), invoice name (sale).
        QTest::newRow("all given") << R"({"type":"product","barcode":"123","pack_size":10,"mrp":5})"
                                   << QStringList();
        // A barcode of spaces counts as blank after trimming. MRP is read from the item even
        // though its key belongs to the batch group.
        QTest::newRow("blank and zero") << R"({"type":"product","barcode":"  ","pack_size":0,"mrp":0})"
                                        << QStringList{"item.barcode", "item.pack_size", "batch.mrp"};
        QTest::newRow("null and missing") << R"({"type":"product","barcode":null})"
                                          << QStringList{"item.barcode", "item.pack_size", "batch.mrp"};
        QTest::newRow("service skips products-only")
            << R"({"type":"service","barcode":"1","mrp":2})" << QStringList();
    }
    void missingItemFields()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, missing);
        const EffectiveProfile profile(
            QString(), json(R"({"fields":{"item.barcode":"required","item.pack_size":"required",)"
                            R"("batch.mrp":"required","sale.invoice_name":"required"}})"));
        // json takes a const char*, so the row text is converted to UTF-8. The temporary
        // QByteArray lives until the end of the full expression, which covers the call.
        QCOMPARE(profile.missingItemFields(json(item.toUtf8().constData())), missing);
    }

    // Rows give stored options and the values expected back. An option falls back to its default
    // when it is absent, outside 1 to 365 days, a fraction, or the wrong JSON type. For example,
    // near expiry 0 and lead 366 revert to 90 and 30.
    void batchOptionsFallBackToDefaults_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("sellAtMrp");
        QTest::addColumn<int>("near");
        QTest::addColumn<int>("lead");
        QTest::newRow("none") << "{}" << false << 90 << 30;
        QTest::newRow("valid") << R"({"batches.sell_at_mrp":true,"batches.near_expiry_days":1,)"
                                  R"("batches.push_lead_days":365})"
                               << true << 1 << 365;
        QTest::newRow("out of range")
            << R"({"batches.near_expiry_days":0,"batches.push_lead_days":366})" << false << 90 << 30;
        QTest::newRow("fractions and text")
            << R"({"batches.sell_at_mrp":"true","batches.near_expiry_days":7.5,)"
               R"("batches.push_lead_days":"10"})"
            << false << 90 << 30;
    }
    void batchOptionsFallBackToDefaults()
    {
        QFETCH(QString, options);
        QFETCH(bool, sellAtMrp);
        QFETCH(int, near);
        QFETCH(int, lead);
        QJsonObject profile;
        // readBatchOptions takes the whole profile and looks under "options", so the test wraps
        // the options object in a profile.
        profile.insert(QStringLiteral("options"), readStoredObject(options));
        const BatchOptions read = readBatchOptions(profile);
        QCOMPARE(read.sellAtMrp, sellAtMrp);
        QCOMPARE(read.nearExpiryDays, near);
        QCOMPARE(read.pushLeadDays, lead);
    }

    // parseOptionDays accepts only a whole number from 1 to 365, after trimming. Anything else
    // gives no value, which value_or turns into the 0 used here for refused input.
    void typedDays_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("days"); // 0: refused
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("padded") << " 365 " << 365;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("too many") << "366" << 0;
        QTest::newRow("fraction") << "7.5" << 0;
        QTest::newRow("negative") << "-3" << 0;
        QTest::newRow("words") << "ten" << 0;
    }
    void typedDays()
    {
        QFETCH(QString, typed);
        QFETCH(int, days);
        QCOMPARE(parseOptionDays(typed).value_or(0), days);
    }

    // With batches on, a product tracks batches unless its tracking mode is "none"; an empty mode
    // counts as tracking. A service never tracks, and with the module off nothing tracks.
    void trackingAndPrescriptionRules()
    {
        const EffectiveProfile profile(
            QString(), json(R"({"modules":{"batches":true,"prescription":true},)"
                            R"("fields":{"sale.patient_name":"required","sale.doctor_name":"optional"}})"));
        QVERIFY(profile.tracksBatches(QStringLiteral("product"), QString()));
        QVERIFY(profile.tracksBatches(QStringLiteral("product"), QStringLiteral("batch")));
        QVERIFY(!profile.tracksBatches(QStringLiteral("product"), QStringLiteral("none")));
        QVERIFY(!profile.tracksBatches(QStringLiteral("service"), QString()));
        QVERIFY(!EffectiveProfile().tracksBatches(QStringLiteral("product"), QString()));

        // The required patient name is demanded when the second argument is true but not when it
        // is false. The optional doctor name is not demanded even with the argument true.
        QVERIFY(profile.demandsPrescriptionField(QStringLiteral("sale.patient_name"), true));
        QVERIFY(!profile.demandsPrescriptionField(QStringLiteral("sale.patient_name"), false));
        QVERIFY(!profile.demandsPrescriptionField(QStringLiteral("sale.doctor_name"), true));
        // A named class such as controlled counts as a prescription class, while the empty class,
        // meaning no prescription, does not.
        QVERIFY(isPrescriptionClass(QStringLiteral("controlled")));
        QVERIFY(!isPrescriptionClass(QString()));
        // The blank middle value gives no line, so only the two non-blank parts produce labelled
        // lines.
        QCOMPARE(prescriptionLines(QStringLiteral("Ravi"), QStringLiteral(" "), QStringLiteral("RX-9")),
                 (QStringList{"Patient: Ravi", "Prescription No.: RX-9"}));
    }

    // With batch number and MRP hidden, their columns show only when the argument is true. The
    // default profile shows the batch column even with the argument false.
    void documentColumns()
    {
        const EffectiveProfile hidden(QString(),
                                      json(R"({"fields":{"batch.number":"hidden","batch.mrp":"hidden"}})"));
        QVERIFY(!hidden.showsBatchColumn(false));
        QVERIFY(hidden.showsBatchColumn(true));
        QVERIFY(!hidden.showsMrpColumn(false));
        QVERIFY(hidden.showsMrpColumn(true));
        QVERIFY(EffectiveProfile().showsBatchColumn(false));
    }

    // mergeProfile writes a ProfileChange over a stored profile. It keeps unknown top-level keys,
    // overlays fields and modules key by key, and leaves options and preset alone unless the
    // change carries them.
    void mergeKeepsWhatItDoesNotChange()
    {
        const QJsonObject stored =
            json(R"({"v":0,"extra":{"a":1},"fields":{"item.sku":"hidden","item.brand":"required"},)"
                 R"("modules":{"prescription":true},"options":{"x":1},"preset":1})");
        ProfileChange change;
        change.fields.insert(QStringLiteral("item.sku"), QStringLiteral("optional"));
        change.modules.insert(QStringLiteral("batches"), false);
        const QJsonObject merged = mergeProfile(stored, change);
        // The stored v of 0 comes back as 1 after the merge.
        QCOMPARE(merged.value(QLatin1String("v")).toInt(), 1);
        QCOMPARE(merged.value(QLatin1String("extra")).toObject().value(QLatin1String("a")).toInt(), 1);
        QCOMPARE(storedState(merged, "item.sku"), QStringLiteral("optional"));
        QCOMPARE(storedState(merged, "item.brand"), QStringLiteral("required"));
        // The new batches key is added beside the stored prescription key instead of replacing the
        // modules object.
        QCOMPARE(merged.value(QLatin1String("modules")).toObject(),
                 json(R"({"prescription":true,"batches":false})"));
        // Options and preset stay unless given.
        QCOMPARE(merged.value(QLatin1String("options")).toObject(), json(R"({"x":1})"));
        QCOMPARE(merged.value(QLatin1String("preset")).toInt(), 1);

        change.options = json(R"({"y":2})");
        change.preset = 1;
        const QJsonObject withOptions = mergeProfile(stored, change);
        // Options given in a change are merged into the stored ones rather than replacing them: x
        // stays and y is added.
        QCOMPARE(withOptions.value(QLatin1String("options")).toObject(), json(R"({"x":1,"y":2})"));
    }

    // Merging a change that turns batches on also lifts a stored hidden expiry date to optional.
    // The stored profile therefore already obeys the rule that effectiveStates enforces on
    // reading. A change that leaves batches alone keeps the date hidden.
    void turningBatchesOnUnhidesTheExpiryDate()
    {
        const QJsonObject stored = json(R"({"fields":{"batch.expiry_date":"hidden"}})");
        ProfileChange on;
        on.modules.insert(QStringLiteral("batches"), true);
        QCOMPARE(storedState(mergeProfile(stored, on), "batch.expiry_date"), QStringLiteral("optional"));
        // With tracking off it stays hidden.
        QCOMPARE(storedState(mergeProfile(stored, ProfileChange()), "batch.expiry_date"),
                 QStringLiteral("hidden"));
    }

    // Applying the pharmacy preset to an empty profile turns the prescription module on, records
    // kPresetVersion under "preset", shows the medicine fields as optional and hides the
    // electronics and sale-delivery fields. SKU stays optional.
    void pharmacyPreset()
    {
        const QJsonObject applied = applyPreset(QJsonObject(), QStringLiteral("pharmacy"));
        const EffectiveProfile profile(QStringLiteral("pharmacy"), applied);
        QVERIFY(profile.prescriptionOn());
        QCOMPARE(applied.value(QLatin1String("preset")).toInt(), kPresetVersion);
        for (const char* key : {"item.generic_name", "item.strength", "item.dosage_form", "item.pack_size",
                                "item.prescription_class", "item.storage_condition", "sale.patient_name"})
            QCOMPARE(stateWord(profile, QLatin1String(key)), QStringLiteral("optional"));
        for (const char* key :
             {"item.model_number", "item.warranty_days", "sale.invoice_name", "sale.delivery_details"})
            QCOMPARE(stateWord(profile, QLatin1String(key)), QStringLiteral("hidden"));
        QCOMPARE(stateWord(profile, QStringLiteral("item.sku")), QStringLiteral("optional"));
    }

    // Each row lists, in profileFields order, the fields a preset hides and the own fields it
    // offers. An unknown type gets the general preset. Whole lists are compared, so adding a
    // profile field or changing a preset changes these rows.
    void presetsHideAndOffer_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("ownFields");
        QTest::newRow("general") << "general" << QStringList{"item.pack_size",    "item.storage_condition",
                                                             "item.generic_name", "item.strength",
                                                             "item.dosage_form",  "item.prescription_class"}
                                 << QStringList();
        QTest::newRow("cafe")
            << "cafe" << QStringList{"item.barcode",           "item.location",           "item.brand",
                                     "item.model_number",      "item.warranty_days",      "item.pack_size",
                                     "item.storage_condition", "item.generic_name",       "item.strength",
                                     "item.dosage_form",       "item.prescription_class", "batch.number",
                                     "batch.manufacture_date", "batch.expiry_date",       "sale.invoice_name",
                                     "sale.delivery_details"}
            << QStringList();
        QTest::newRow("clothing") << "clothing"
                                  << QStringList{"item.location",           "item.model_number",
                                                 "item.warranty_days",      "item.pack_size",
                                                 "item.storage_condition",  "item.generic_name",
                                                 "item.strength",           "item.dosage_form",
                                                 "item.prescription_class", "batch.number",
                                                 "batch.manufacture_date",  "batch.expiry_date",
                                                 "sale.invoice_name",       "sale.delivery_details"}
                                  << QStringList{"size", "colour"};
        QTest::newRow("wholesale") << "wholesale"
                                   << QStringList{"item.model_number",       "item.warranty_days",
                                                  "item.storage_condition",  "item.generic_name",
                                                  "item.strength",           "item.dosage_form",
                                                  "item.prescription_class", "batch.manufacture_date"}
                                   << QStringList();
        QTest::newRow("unknown is general")
            << "bakery" << QStringList{"item.pack_size", "item.storage_condition", "item.generic_name",
                                       "item.strength",  "item.dosage_form",       "item.prescription_class"}
            << QStringList();
    }
    void presetsHideAndOffer()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, ownFields);
        const BusinessPreset preset = businessPreset(type);
        QStringList actual;
        // Walking profileFields rather than the preset's map fixes the order of the actual list,
        // so it can be compared with the expected list as it stands.
        for (const ProfileField& field : profileFields()) {
            if (preset.states.value(field.key) == FieldState::Hidden)
                actual << field.key;
        }
        QCOMPARE(actual, hidden);
        QCOMPARE(preset.ownFieldIds, ownFields);
    }

    // Applying general over pharmacy keeps the prescription module on. It also keeps fields stored
    // as required, even ones general would hide, such as generic name. Fields that were not
    // required, such as strength, take the general preset's state.
    void generalOverPharmacyKeepsModuleAndRequiredFields()
    {
        QJsonObject pharmacy = applyPreset(QJsonObject(), QStringLiteral("pharmacy"));
        ProfileChange required;
        required.fields.insert(QStringLiteral("item.generic_name"), QStringLiteral("required"));
        required.fields.insert(QStringLiteral("item.model_number"), QStringLiteral("required"));
        pharmacy = mergeProfile(pharmacy, required);

        const QJsonObject general = applyPreset(pharmacy, QStringLiteral("general"));
        const EffectiveProfile profile(QStringLiteral("general"), general);
        QVERIFY(profile.prescriptionOn());
        QCOMPARE(stateWord(profile, QStringLiteral("item.generic_name")), QStringLiteral("required"));
        QCOMPARE(stateWord(profile, QStringLiteral("item.model_number")), QStringLiteral("required"));
        // What was not required follows the general preset.
        QCOMPARE(stateWord(profile, QStringLiteral("item.strength")), QStringLiteral("hidden"));
        QCOMPARE(stateWord(profile, QStringLiteral("sale.invoice_name")), QStringLiteral("optional"));
    }

    // A preset that hides the expiry date leaves it as stored while batches are on, yet still
    // hides other batch fields such as batch number. Without tracking, the same preset hides the
    // expiry date too.
    void presetLeavesTheExpiryDateWhileTracking()
    {
        const QJsonObject stored =
            json(R"({"modules":{"batches":true},"fields":{"batch.expiry_date":"optional"}})");
        const QJsonObject hardware = applyPreset(stored, QStringLiteral("hardware"));
        QCOMPARE(storedState(hardware, "batch.expiry_date"), QStringLiteral("optional"));
        QCOMPARE(storedState(hardware, "batch.number"), QStringLiteral("hidden"));
        // Without tracking the preset hides it.
        QCOMPARE(storedState(applyPreset(QJsonObject(), QStringLiteral("hardware")), "batch.expiry_date"),
                 QStringLiteral("hidden"));
    }

    // With no current type and an empty stored profile, the preview compares the defaults with the
    // preset. The title says "Use", the module change comes first, unchanged fields are left out,
    // and nothing is listed as kept or noted.
    void previewOfAFirstChoice()
    {
        const PresetPreview preview =
            buildPresetPreview(QString(), QStringLiteral("pharmacy"), QJsonObject(), QString());
        QCOMPARE(preview.title, QStringLiteral("Use Pharmacy or medical store settings"));
        QVERIFY(preview.hasChanges);
        QCOMPARE(preview.changes.first(),
                 QStringLiteral("Prescription details on sales and estimates: Off to On"));
        QVERIFY(preview.changes.contains(QStringLiteral("Generic name: Hidden to Optional")));
        QVERIFY(preview.changes.contains(QStringLiteral("Warranty: Optional to Hidden")));
        QVERIFY(preview.changes.contains(QStringLiteral("Patient name: Hidden to Optional")));
        QVERIFY(!preview.changes.contains(QStringLiteral("SKU / item code: Optional to Optional")));
        QVERIFY(preview.kept.isEmpty());
        QVERIFY(preview.notes.isEmpty());
        QCOMPARE(preview.closing,
                 QStringLiteral("No item or sale is changed. Hidden fields keep their values."));
    }

    // Going from pharmacy to clothing, the preview reports what the preset would leave alone: the
    // module that stays on, fields stored as required, the expiry date while batches are on, and
    // an own field the definitions already hold, here an archived Size. Only Colour is therefore
    // added.
    void previewOfAChangeKeepsRequiredAndNotes()
    {
        QJsonObject stored = applyPreset(QJsonObject(), QStringLiteral("pharmacy"));
        ProfileChange change;
        change.fields.insert(QStringLiteral("item.generic_name"), QStringLiteral("required"));
        change.modules.insert(QStringLiteral("batches"), true);
        stored = mergeProfile(stored, change);
        // The definitions text has the same shape as stored own-field definitions: a version plus
        // an array of field objects.
        const QString definitions =
            QStringLiteral(R"({"v":1,"fields":[{"id":"size","name":"Size","kind":"text","archived":true}]})");

        const PresetPreview preview =
            buildPresetPreview(QStringLiteral("pharmacy"), QStringLiteral("clothing"), stored, definitions);
        QCOMPARE(preview.title, QStringLiteral("Change type from Pharmacy or medical store to Clothing"));
        QCOMPARE(preview.kept, (QStringList{"Prescription details on sales and estimates stays On",
                                            "Generic name stays Required"}));
        QCOMPARE(preview.notes,
                 (QStringList{"Expiry date stays as it is while batch tracking is on.",
                              "If you use these settings, not added: Size: this business already has it."}));
        QCOMPARE(preview.ownFieldsAdded, QStringList{"Colour"});
        QVERIFY(preview.changes.contains(QStringLiteral("New field: Colour")));
        // Expiry date is missing from the changes because batches are on, which matches the note
        // above.
        QVERIFY(!preview.changes.contains(QStringLiteral("Expiry date: Optional to Hidden")));
    }

    // Reapplying a preset to the profile it produced gives the "again" title, no changes and a
    // fixed closing sentence.
    void previewWithNothingToChange()
    {
        const QJsonObject stored = applyPreset(QJsonObject(), QStringLiteral("grocery"));
        const PresetPreview preview =
            buildPresetPreview(QStringLiteral("grocery"), QStringLiteral("grocery"), stored, QString());
        QCOMPARE(preview.title, QStringLiteral("Apply Grocery or general store settings again"));
        QVERIFY(!preview.hasChanges);
        QVERIFY(preview.changes.isEmpty());
        QCOMPARE(preview.closing, QStringLiteral("This type suggests no change to your settings."));
    }

    // newSuggestionsText names fields added to a preset since the version stored under "preset". A
    // stored 0 below kPresetVersion lists wholesale's additions. An unknown type, a profile
    // without a preset key, or the current version all give empty text.
    void newSuggestionsOnlyForAnOlderPresetVersion()
    {
        QJsonObject stored = json(R"({"preset":0})");
        QCOMPARE(
            newSuggestionsText(QStringLiteral("wholesale"), stored),
            QStringLiteral("Wholesale or distribution now also suggests: Model number, Warranty, Pack size, "
                           "Manufacture date."));
        QVERIFY(newSuggestionsText(QStringLiteral("bakery"), stored).isEmpty());
        QVERIFY(newSuggestionsText(QStringLiteral("wholesale"), QJsonObject()).isEmpty());
        stored.insert(QStringLiteral("preset"), kPresetVersion);
        QVERIFY(newSuggestionsText(QStringLiteral("wholesale"), stored).isEmpty());
    }

    // presetSummary turns a preset into one sentence. A preset with nothing to report gets the
    // fixed sentence, and an empty "shows" part is left out, as the hardware row shows.
    void setupSummary_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("summary");
        QTest::newRow("general") << "general"
                                 << "Your forms stay as they are.";
        QTest::newRow("warehouse") << "warehouse"
                                   << "Warehouse shows: storage condition. It hides: model number, warranty.";
        QTest::newRow("hardware") << "hardware"
                                  << "It hides: batch number, manufacture date, expiry date.";
    }
    void setupSummary()
    {
        QFETCH(QString, type);
        QFETCH(QString, summary);
        QCOMPARE(presetSummary(type), summary);
    }

    // The current value is appended last, with itself as label, when it is not a built-in unit:
    // cafe gives 11 choices ending in "bowl". General with "kg" gives 8. Prescription class
    // choices start with the empty key, meaning no prescription.
    void unitChoicesFollowTheType()
    {
        const QList<FieldChoice> cafe = unitChoices(QStringLiteral("cafe"), QStringLiteral("bowl"));
        QCOMPARE(cafe.size(), 11);
        QCOMPARE(cafe.at(0), (FieldChoice{"pcs", "Pieces (pcs)"}));
        QCOMPARE(cafe.at(8), (FieldChoice{"plate", "Plate"}));
        QCOMPARE(cafe.last(), (FieldChoice{"bowl", "bowl"}));
        QCOMPARE(unitChoices(QStringLiteral("general"), QStringLiteral("kg")).size(), 8);
        QCOMPARE(prescriptionClassChoices().first(), (FieldChoice{"", "Without prescription"}));
    }
};

// QTEST_GUILESS_MAIN supplies main() with a QCoreApplication. The moc include compiles the
// meta-object for the class declared in this .cpp.
QTEST_GUILESS_MAIN(TestBusinessProfile)
#include "tst_business_profile.moc"
