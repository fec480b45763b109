/*
 * Tests the business's own item fields, starting with the stored definitions text. The add,
 * update, remove and restore operations take the current text and return a Result holding either
 * new text or a user-facing message. Permanent deletion, presets, merging per-item values, display
 * and printed lines, new field ids and month-year date parsing are covered too. The helpers build
 * definitions with numbered active fields a1, a2 and removed fields r1, r2, so tests can sit
 * exactly on the limits. Data rows give the exact expected message, with an empty one meaning the
 * call is accepted.
 */
#include "core/settings/month_year_date.h"
#include "core/settings/own_field_definitions.h"
#include "core/settings/own_field_ids.h"
#include "core/settings/own_field_values.h"
#include "core/settings/stored_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace core::settings;

namespace {

// One complete definition entry: optional, not searched, not printed; archived true makes it a
// removed field.
QJsonObject field(const QString& id, const QString& name, const char* kind = "text", bool archived = false)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("kind"), QLatin1String(kind)},
            {QStringLiteral("state"), QStringLiteral("optional")},
            {QStringLiteral("search"), false},
            {QStringLiteral("print"), false},
            {QStringLiteral("archived"), archived}};
}

// Definitions text with `active` active text fields ("Field 1", ...) and `removed` removed ones.
QString definitions(int active, int removed = 0, QJsonArray extra = {})
{
    // Active entries come first, then removed ones, then extra ones, so an entry passed in extra
    // always ends the array; the text carries version 1 under v.
    QJsonArray fields;
    for (int i = 1; i <= active; ++i)
        fields << field(QStringLiteral("a%1").arg(i), QStringLiteral("Field %1").arg(i));
    for (int i = 1; i <= removed; ++i)
        fields << field(QStringLiteral("r%1").arg(i), QStringLiteral("Old %1").arg(i), "text", true);
    for (const QJsonValue& entry : extra)
        fields << entry;
    return storedText({{QStringLiteral("v"), 1}, {QStringLiteral("fields"), fields}});
}

// Entries that cannot be read are dropped here, so sizes taken from this count readable fields
// only.
QList<OwnField> fieldsOf(const QString& text)
{
    return readOwnFields(readStoredObject(text));
}

OwnFieldInput input(const QString& name, OwnFieldKind kind = OwnFieldKind::Text)
{
    OwnFieldInput in;
    in.name = name;
    in.kind = kind;
    return in;
}

// Empty on success, so data rows can use an empty expected error for accepted input.
QString errorOf(const core::Result<QString>& result)
{
    return result ? QString() : result.error().message;
}

} // namespace

// Lets OwnFieldInput be a data column for addColumn and QFETCH.
Q_DECLARE_METATYPE(OwnFieldInput)

// The business's own item fields: definitions, their limits and messages, and item values.
class TestOwnFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unreadableEntriesAreIgnoredButKept()
    {
        // Four unreadable entries: a bare string, an object with only an id, one with a numeric
        // id, and one with a kind the parser does not know.
        QJsonArray extra{QStringLiteral("junk"), QJsonObject{{QStringLiteral("id"), QStringLiteral("x")}},
                         QJsonObject{{QStringLiteral("id"), 5},
                                     {QStringLiteral("name"), QStringLiteral("N")},
                                     {QStringLiteral("kind"), QStringLiteral("text")}},
                         QJsonObject{{QStringLiteral("id"), QStringLiteral("k")},
                                     {QStringLiteral("name"), QStringLiteral("K")},
                                     {QStringLiteral("kind"), QStringLiteral("colour")}}};
        QJsonObject root = readStoredObject(definitions(1, 0, extra));
        // An unknown top-level key, expected to survive the rewrite.
        root.insert(QStringLiteral("mine"), QStringLiteral("kept"));
        QCOMPARE(readOwnFields(root).size(), 1);

        const core::Result<QString> added = addOwnField(storedText(root), input(QStringLiteral("Shelf")));
        QVERIFY2(added.ok(), qPrintable(errorOf(added)));
        const QJsonObject after = readStoredObject(*added);
        QCOMPARE(after.value(QLatin1String("mine")).toString(), QStringLiteral("kept"));
        // Nothing is thrown away on write: one active field, the four unreadable entries and the
        // new Shelf make six array entries, of which two are readable.
        QCOMPARE(after.value(QLatin1String("fields")).toArray().size(), 6);
        QCOMPARE(readOwnFields(after).size(), 2);
        // An entry that cannot be read is refused by name.
        QCOMPARE(errorOf(updateOwnField(*added, QStringLiteral("k"), input(QStringLiteral("K")))),
                 QStringLiteral("This field cannot be read."));
        // k is found yet refused because it cannot be read, while nope is missing altogether and
        // gets a different message.
        QCOMPARE(errorOf(removeOwnField(*added, QStringLiteral("nope"))),
                 QStringLiteral("This field no longer exists."));
    }

    void parsingDefaults()
    {
        // A yes/no field stored as required keeps Required as its state but is treated as
        // optional; search given as the string true, not a boolean, reads as false; a missing
        // archived key reads as false.
        const std::optional<OwnField> parsed = parseOwnField(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("f_1")},
            {QStringLiteral("name"), QStringLiteral("Ready")},
            {QStringLiteral("kind"), QStringLiteral("yesno")},
            {QStringLiteral("state"), QStringLiteral("required")},
            {QStringLiteral("search"), QStringLiteral("true")},
        });
        QVERIFY(parsed);
        QCOMPARE(parsed->state, FieldState::Required);
        QCOMPARE(parsed->effectiveState(), FieldState::Optional);
        QVERIFY(!parsed->search);
        QVERIFY(!parsed->archived);
    }

    void validation_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<OwnFieldInput>("field");
        QTest::addColumn<QString>("error"); // empty: accepted

        OwnFieldInput choice = input(QStringLiteral("Grade"), OwnFieldKind::Choice);
        // Surrounding spaces are accepted, and validation later compares the stored name with the
        // trimmed input.
        QTest::newRow("plain text") << definitions(0) << input(QStringLiteral("  Shelf  ")) << "";
        QTest::newRow("blank name") << definitions(0) << input(QStringLiteral("   "))
                                    << "Name the field, up to 40 characters.";
        // Names are limited to 40 characters: 41 fails, 40 passes, and a name of only spaces
        // counts as blank.
        QTest::newRow("long name") << definitions(0) << input(QString(41, QLatin1Char('n')))
                                   << "Name the field, up to 40 characters.";
        QTest::newRow("forty characters") << definitions(0) << input(QString(40, QLatin1Char('n'))) << "";
        choice.options = {QStringLiteral("A")};
        // A choice needs between 2 and 20 options; 1 and 21 options fail and exactly 2 passes.
        QTest::newRow("one option") << definitions(0) << choice << "A choice needs 2 to 20 options.";
        choice.options = QStringList(21, QStringLiteral("x"));
        QTest::newRow("21 options") << definitions(0) << choice << "A choice needs 2 to 20 options.";
        choice.options = {QStringLiteral("A"), QStringLiteral("  ")};
        // Each option must be non-blank and at most 40 characters; a blank option gets the same
        // message as a long one.
        QTest::newRow("blank option") << definitions(0) << choice << "Each option is up to 40 characters.";
        choice.options = {QStringLiteral("A"), QString(41, QLatin1Char('o'))};
        QTest::newRow("long option") << definitions(0) << choice << "Each option is up to 40 characters.";
        choice.options = {QStringLiteral("A"), QStringLiteral("B")};
        QTest::newRow("two options") << definitions(0) << choice << "";
        OwnFieldInput yesNo = input(QStringLiteral("Fragile"), OwnFieldKind::YesNo);
        yesNo.state = FieldState::Required;
        // A yes/no field cannot be required, and only text and choice fields may be searched.
        QTest::newRow("required yes/no")
            << definitions(0) << yesNo << "A yes/no field can be hidden or optional.";
        OwnFieldInput number = input(QStringLiteral("Weight"), OwnFieldKind::Number);
        number.search = true;
        QTest::newRow("searched number")
            << definitions(0) << number << "Only text and choice fields can be searched.";
        // Only active fields count toward 20: with 20 active and 5 removed a new one fails, with
        // 19 active and 7 removed it becomes the 20th.
        QTest::newRow("21st active") << definitions(20, 5) << input(QStringLiteral("Shelf"))
                                     << "A business can have 20 fields. Remove one first.";
        QTest::newRow("20th active with removed ones")
            << definitions(19, 7) << input(QStringLiteral("Shelf")) << "";
        // Name clashes ignore case and surrounding spaces, so field 2 hits Field 2.
        QTest::newRow("same name, other case")
            << definitions(2) << input(QStringLiteral(" field 2 ")) << "Another field already has this name.";
        // A removed field's name is free for a new field.
        QTest::newRow("name of a removed field") << definitions(1, 1) << input(QStringLiteral("Old 1")) << "";
        // The first failure wins: a bad name before anything else.
        OwnFieldInput everything = input(QString(), OwnFieldKind::YesNo);
        everything.state = FieldState::Required;
        everything.search = true;
        // Every check would fail here: empty name, required yes/no, searched yes/no and a full set
        // of 20; only the name message is returned.
        QTest::newRow("first failure wins")
            << definitions(20) << everything << "Name the field, up to 40 characters.";
    }
    void validation()
    {
        QFETCH(QString, stored);
        QFETCH(OwnFieldInput, field);
        QFETCH(QString, error);
        // Adds to the row's stored text; on success the new field is expected last, with its name
        // trimmed and its kind as given.
        const core::Result<QString> added = addOwnField(stored, field);
        QCOMPARE(errorOf(added), error);
        if (error.isEmpty()) {
            const QList<OwnField> fields = fieldsOf(*added);
            QCOMPARE(fields.last().name, field.name.trimmed());
            QCOMPARE(fields.last().kind, field.kind);
        }
    }

    void searchedAndPrintedLimits()
    {
        QString text = definitions(0);
        // Three searched fields, of which the first two also print, filling both limits.
        for (int i = 1; i <= 3; ++i) {
            OwnFieldInput searched = input(QStringLiteral("S%1").arg(i));
            searched.search = true;
            searched.print = i <= 2;
            const core::Result<QString> added = addOwnField(text, searched);
            QVERIFY2(added.ok(), qPrintable(errorOf(added)));
            text = *added;
        }
        OwnFieldInput fourth = input(QStringLiteral("S4"));
        fourth.search = true;
        // A fourth searched field breaks the limit of 3, and a fourth printed one, not searched,
        // breaks the limit of 2.
        QCOMPARE(errorOf(addOwnField(text, fourth)), QStringLiteral("Up to 3 fields can be searched."));
        fourth.search = false;
        fourth.print = true;
        QCOMPARE(errorOf(addOwnField(text, fourth)),
                 QStringLiteral("Up to 2 fields can print on documents."));

        // A removed field no longer counts; restoring it brings it back without search or print.
        const QString firstId = fieldsOf(text).first().id;
        // S1 is searched and printed; removing it frees a search slot, so S4 can then be added as
        // searched.
        const core::Result<QString> removed = removeOwnField(text, firstId);
        QVERIFY(removed.ok());
        fourth.search = true;
        const core::Result<QString> replaced = addOwnField(*removed, fourth);
        QVERIFY2(replaced.ok(), qPrintable(errorOf(replaced)));
        const core::Result<QString> restored = restoreOwnField(*replaced, firstId);
        QVERIFY2(restored.ok(), qPrintable(errorOf(restored)));
        // S1 is expected back at the front of the list, active, with neither flag; any other entry
        // there would be searched.
        const OwnField back = fieldsOf(*restored).first();
        QVERIFY(back.isActive());
        QVERIFY(!back.search);
        QVERIFY(!back.print);
    }

    void updateKeepsTheKindAndOtherKeys()
    {
        // A choice entry with an extra note key, to check that unknown keys are carried through
        // the update.
        QJsonObject entry = field(QStringLiteral("f_keep"), QStringLiteral("Shade"), "choice");
        entry.insert(QStringLiteral("options"), QJsonArray{QStringLiteral("Red"), QStringLiteral("Blue")});
        entry.insert(QStringLiteral("note"), QStringLiteral("from the phone"));
        const QString text = definitions(0, 0, {entry});
        OwnFieldInput change = input(QStringLiteral(" Colour "), OwnFieldKind::Number);
        change.options = {QStringLiteral(" Red "), QStringLiteral("Green")};
        change.state = FieldState::Required;
        change.search = true;
        const core::Result<QString> updated = updateOwnField(text, QStringLiteral("f_keep"), change);
        QVERIFY2(updated.ok(), qPrintable(errorOf(updated)));
        const QJsonObject stored =
            readStoredObject(*updated).value(QLatin1String("fields")).toArray().first().toObject();
        // Although the input asks for Number, the stored kind stays choice; the name and each
        // option are trimmed, the state becomes required and the note key is kept.
        QCOMPARE(stored.value(QLatin1String("kind")).toString(), QStringLiteral("choice"));
        QCOMPARE(stored.value(QLatin1String("name")).toString(), QStringLiteral("Colour"));
        QCOMPARE(stored.value(QLatin1String("options")).toArray(),
                 (QJsonArray{QStringLiteral("Red"), QStringLiteral("Green")}));
        QCOMPARE(stored.value(QLatin1String("state")).toString(), QStringLiteral("required"));
        QCOMPARE(stored.value(QLatin1String("note")).toString(), QStringLiteral("from the phone"));
    }

    void restoreWithATakenName()
    {
        QJsonArray extra{field(QStringLiteral("old"), QStringLiteral("Field 1"), "text", true)};
        const QString text = definitions(1, 0, extra);
        // The removed field's name, Field 1, is already taken by active a1.
        QVERIFY(restoredNameIsTaken(text, QStringLiteral("old")));
        // Restoring without a new name asks for one; a new name that clashes, even in another
        // case, gets the plain clash message.
        QCOMPARE(errorOf(restoreOwnField(text, QStringLiteral("old"))),
                 QStringLiteral("Another field already has this name. Give the restored field a new name."));
        QCOMPARE(errorOf(restoreOwnField(text, QStringLiteral("old"), QStringLiteral("FIELD 1"))),
                 QStringLiteral("Another field already has this name."));
        const core::Result<QString> restored =
            restoreOwnField(text, QStringLiteral("old"), QStringLiteral("Field 1b"));
        QVERIFY2(restored.ok(), qPrintable(errorOf(restored)));
        // The restored field stays last, where the extra entry was placed, under its new name.
        QCOMPARE(fieldsOf(*restored).last().name, QStringLiteral("Field 1b"));
    }

    void restoreNeedsRoomAmongActiveFields()
    {
        const QString full = definitions(20, 3);
        // Restoring counts toward the 20 active fields: with 20 active, r1 cannot return until a1
        // is removed.
        QCOMPARE(errorOf(restoreOwnField(full, QStringLiteral("r1"))),
                 QStringLiteral("A business can have 20 fields. Remove one first."));
        const core::Result<QString> removed = removeOwnField(full, QStringLiteral("a1"));
        QVERIFY(removed.ok());
        QVERIFY(restoreOwnField(*removed, QStringLiteral("r1")).ok());
    }

    void deleteForGoodNeedsARemovedField()
    {
        const QString text = definitions(1, 1);
        const core::Result<OwnFieldDeletion> active = deleteOwnFieldForGood(text, QStringLiteral("a1"));
        QVERIFY(!active);
        QCOMPARE(active.error().message, QStringLiteral("Remove the field before deleting it."));
        // The deletion returns the field's name, its full definition object and the new
        // definitions text, which keeps only a1.
        const core::Result<OwnFieldDeletion> deleted = deleteOwnFieldForGood(text, QStringLiteral("r1"));
        QVERIFY(deleted.ok());
        QCOMPARE(deleted->name, QStringLiteral("Old 1"));
        QCOMPARE(deleted->definition.value(QLatin1String("id")).toString(), QStringLiteral("r1"));
        QCOMPARE(fieldsOf(deleted->definitions).size(), 1);

        // Back from the trash once, and only once.
        const core::Result<QString> back =
            restoreOwnFieldFromTrash(deleted->definitions, deleted->definition);
        QVERIFY(back.ok());
        QCOMPARE(fieldsOf(*back).size(), 2);
        // A second restore of the same definition is refused as a duplicate.
        QCOMPARE(errorOf(restoreOwnFieldFromTrash(*back, deleted->definition)),
                 QStringLiteral("This entry already exists"));
    }

    void definitionsHaveASizeLimit()
    {
        // Twenty fields with long choices come close to 8,000 characters.
        QJsonArray fields;
        // Nineteen choice fields, each with seven options of 37 characters (a digit and 36 o's),
        // bring the text close to but under 8,000 characters.
        for (int i = 0; i < 19; ++i) {
            QJsonObject entry =
                field(QStringLiteral("c%1").arg(i), QStringLiteral("Choice %1").arg(i), "choice");
            QJsonArray options;
            for (int o = 0; o < 7; ++o)
                options << QStringLiteral("%1%2").arg(o).arg(QString(36, QLatin1Char('o')));
            entry.insert(QStringLiteral("options"), options);
            fields << entry;
        }
        const QString text = storedText({{QStringLiteral("fields"), fields}});
        QVERIFY(text.size() < 8000);
        // A small text field still fits.
        QVERIFY(addOwnField(text, input(QStringLiteral("Small"))).ok());
        OwnFieldInput big = input(QStringLiteral("Big"), OwnFieldKind::Choice);
        // Twenty options of exactly 40 characters, each a number padded on the left with x, so
        // every option is valid and only the total size can fail.
        for (int o = 0; o < 20; ++o)
            big.options << QStringLiteral("%1").arg(o).rightJustified(40, QLatin1Char('x'));
        QCOMPARE(
            errorOf(addOwnField(text, big)),
            QStringLiteral("There is no room for more field definitions. Delete a removed field first."));
    }

    void presetOwnFields_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("notAdded");
        // Empty stored text counts as no definitions, so both presets are added, reported by
        // display name in the order given.
        QTest::newRow("empty") << QString() << QStringList{"Size", "Colour"} << QStringList();
        // A removed field whose id is size blocks the Size preset even though its name differs,
        // while Colour still goes in.
        QTest::newRow("removed size")
            << definitions(0, 0, {field(QStringLiteral("size"), QStringLiteral("Sz"), "text", true)})
            << QStringList{"Colour"} << QStringList{"Size: this business already has it"};
        // An active field named colour, with spaces around it, blocks Colour by name; Size is
        // still added.
        QTest::newRow("name taken") << definitions(0, 0,
                                                   {field(QStringLiteral("f_x"), QStringLiteral(" colour "))})
                                    << QStringList{"Size"}
                                    << QStringList{"Colour: a field with this name exists"};
        // A removed field's name does not block a preset.
        QTest::newRow("name of a removed field")
            << definitions(0, 0, {field(QStringLiteral("f_x"), QStringLiteral("Colour"), "text", true)})
            << QStringList{"Size", "Colour"} << QStringList();
        // With 19 active fields, Size becomes the 20th and Colour is refused for the limit.
        QTest::newRow("19 active") << definitions(19) << QStringList{"Size"}
                                   << QStringList{"Colour: the limit of 20 fields is reached"};
    }
    void presetOwnFields()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, added);
        QFETCH(QStringList, notAdded);
        // Presets are named by id, while the expected added list uses each one's display name.
        const PresetOwnFields outcome =
            addPresetOwnFields(stored, {QStringLiteral("size"), QStringLiteral("colour")});
        QCOMPARE(outcome.added, added);
        QCOMPARE(outcome.notAdded, notAdded);
        const QList<OwnField> fields = fieldsOf(outcome.definitions);
        for (const QString& name : added) {
            const auto it = std::find_if(fields.begin(), fields.end(),
                                         [&](const OwnField& f) { return f.name == name && f.isActive(); });
            QVERIFY(it != fields.end());
            // Each added preset's id is its name in lower case, so Size gives size.
            QCOMPARE(it->id, name.toLower());
            QCOMPARE(it->kind, OwnFieldKind::Text);
            QCOMPARE(it->state, FieldState::Optional);
            QVERIFY(!it->search && !it->print);
        }
    }

    void presetOwnFieldsWithNoRoomAddNone()
    {
        QJsonArray fields;
        QJsonObject padded = field(QStringLiteral("pad"), QStringLiteral("Pad"), "text", true);
        // A single removed entry padded with a long note leaves no room for either preset; the
        // text comes back unchanged.
        padded.insert(QStringLiteral("note"), QString(7900, QLatin1Char('p')));
        fields << padded;
        const QString text = storedText({{QStringLiteral("fields"), fields}});
        const PresetOwnFields outcome =
            addPresetOwnFields(text, {QStringLiteral("size"), QStringLiteral("colour")});
        QVERIFY(outcome.added.isEmpty());
        QCOMPARE(outcome.notAdded, (QStringList{"Size: no room left", "Colour: no room left"}));
        QCOMPARE(outcome.definitions, text);
    }

    void idsHaveTheirFormAndNeverRepeat()
    {
        static const QRegularExpression form(QStringLiteral("^f_[a-z0-9]{8}$"));
        // Both generators use the same seed, so their draws match; the pattern is f_ followed by
        // eight lower-case letters or digits.
        QRandomGenerator first(7);
        const QString id = newOwnFieldId({}, first);
        QVERIFY(form.match(id).hasMatch());
        // The same draw again, with that id taken, must move on to another.
        QRandomGenerator again(7);
        const QString other = newOwnFieldId({id}, again);
        QVERIFY(form.match(other).hasMatch());
        QVERIFY(other != id);
    }

    void valuesMerge_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QVariant>("result"); // null QVariant: NULL stored
        QTest::addColumn<QString>("error");
        // Blank text, null and false are all dropped; with nothing left the merge stores NULL,
        // shown here by a null expected result.
        QTest::newRow("all blank stores null")
            << QVariant() << R"({"a":"  ","b":null,"c":false})" << QVariant() << "";
        // Changes replace or add keys after trimming text, and a null change removes a stored key:
        // a becomes y, b goes and c is added.
        QTest::newRow("trimmed and merged")
            << QVariant(QStringLiteral(R"({"a":"x","b":2})")) << R"({"a":"  y ","c":true,"b":null})"
            << QVariant(QStringLiteral(R"({"a":"y","c":true})")) << "";
        // Stored text that is not JSON is treated as empty, and a number 0 is kept, unlike false.
        QTest::newRow("unreadable stored") << QVariant(QStringLiteral("not json")) << R"({"n":0})"
                                           << QVariant(QStringLiteral(R"({"n":0})")) << "";
        // Text values may be 200 characters; 201 refuses the whole change.
        QTest::newRow("200 characters")
            << QVariant() << QStringLiteral(R"({"a":"%1"})").arg(QString(200, QLatin1Char('t')))
            << QVariant(QStringLiteral(R"({"a":"%1"})").arg(QString(200, QLatin1Char('t')))) << "";
        QTest::newRow("201 characters")
            << QVariant() << QStringLiteral(R"({"a":"%1"})").arg(QString(201, QLatin1Char('t'))) << QVariant()
            << "A text value is up to 200 characters.";
        // Twenty-five values of 160 characters each pass the per-value limit, but with keys and
        // quotes the object runs to about 4,200 characters, over the 4,000 allowed.
        QString many = QStringLiteral("{");
        for (int i = 0; i < 25; ++i)
            many += QStringLiteral(R"("k%1":"%2",)").arg(i).arg(QString(160, QLatin1Char('v')));
        many += QStringLiteral(R"("z":1})");
        QTest::newRow("over 4000") << QVariant() << many << QVariant()
                                   << "This item's own values are too long. Shorten some of them.";
    }
    void valuesMerge()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, changes);
        QFETCH(QVariant, result);
        QFETCH(QString, error);
        const auto merged = mergeOwnFieldValues(stored, readStoredObject(changes));
        QCOMPARE(merged ? QString() : merged.error().message, error);
        if (!merged)
            return;
        // A merge result without a value means NULL is to be stored; otherwise the text must match
        // exactly.
        QCOMPARE(merged->has_value(), !result.isNull());
        if (result.isValid())
            QCOMPARE(**merged, result.toString());
    }

    void displayAndPrintedLines()
    {
        OwnField yesNo{QStringLiteral("y"),
                       QStringLiteral("Fragile"),
                       OwnFieldKind::YesNo,
                       {},
                       FieldState::Optional,
                       false,
                       true,
                       false};
        OwnField weight{QStringLiteral("w"),
                        QStringLiteral("Weight"),
                        OwnFieldKind::Number,
                        {},
                        FieldState::Optional,
                        false,
                        true,
                        false};
        OwnField hiddenPrint{QStringLiteral("h"),
                             QStringLiteral("Old"),
                             OwnFieldKind::Text,
                             {},
                             FieldState::Optional,
                             false,
                             true,
                             true};
        OwnField notPrinted{QStringLiteral("n"),
                            QStringLiteral("Note"),
                            OwnFieldKind::Text,
                            {},
                            FieldState::Optional,
                            false,
                            false,
                            false};
        // A true yes/no shows Yes, a false one shows nothing, and a number keeps its decimal form
        // without padding.
        QCOMPARE(ownFieldDisplayText(yesNo, QJsonValue(true)), QStringLiteral("Yes"));
        QCOMPARE(ownFieldDisplayText(yesNo, QJsonValue(false)), QString());
        QCOMPARE(ownFieldDisplayText(weight, QJsonValue(2.5)), QStringLiteral("2.5"));
        const QVariant values(QStringLiteral(R"({"y":true,"w":12,"h":"x","n":"y"})"));
        // Lines come in field order as name, colon and display text; h and n hold text yet are
        // left out.
        QCOMPARE(printedOwnFieldLines({yesNo, weight, hiddenPrint, notPrinted}, values),
                 (QStringList{"Fragile: Yes", "Weight: 12"}));
        // A false yes/no has no display text, so it prints no line.
        QCOMPARE(printedOwnFieldLines({yesNo}, QVariant(QStringLiteral(R"({"y":false})"))), QStringList());
    }

    void monthAndYearDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("last"); // empty: refused
        QTest::addColumn<QString>("first");
        // A full date is taken as typed for either end of the month.
        QTest::newRow("full date as typed") << "2028-02-15"
                                            << "2028-02-15"
                                            << "2028-02-15";
        // A full date that does not exist is refused.
        QTest::newRow("not a real date") << "2027-02-29"
                                         << ""
                                         << "";
        // Month and year alone give the first or last day of the month, with February's last day
        // following leap years.
        QTest::newRow("leap February") << "2/2028"
                                       << "2028-02-29"
                                       << "2028-02-01";
        // Month-year and year-month are both read, with slash or dash and with or without a
        // leading zero.
        QTest::newRow("month-year with dash") << "03-2028"
                                              << "2028-03-31"
                                              << "2028-03-01";
        QTest::newRow("year-month") << "2028/11"
                                    << "2028-11-30"
                                    << "2028-11-01";
        QTest::newRow("year-month with dash") << "2028-3"
                                              << "2028-03-31"
                                              << "2028-03-01";
        // Spaces around the text are trimmed and a two-digit year is read as 20 followed by those
        // digits.
        QTest::newRow("two-digit year") << " 12/29 "
                                        << "2029-12-31"
                                        << "2029-12-01";
        // Months outside 1 to 12 are refused.
        QTest::newRow("month 13") << "13/2028"
                                  << ""
                                  << "";
        QTest::newRow("month 0") << "0/2028"
                                 << ""
                                 << "";
        // Years such as 1899 and 3000 are refused, as are three-digit years.
        QTest::newRow("year 1899") << "1/1899"
                                   << ""
                                   << "";
        QTest::newRow("year 3000") << "3000/01"
                                   << ""
                                   << "";
        QTest::newRow("three-digit year") << "3/202"
                                          << ""
                                          << "";
        // Dots, month names and a day-month-year form are all refused.
        QTest::newRow("dots") << "03.2028"
                              << ""
                              << "";
        QTest::newRow("words") << "March 2028"
                               << ""
                               << "";
        QTest::newRow("day first") << "15/03/2028"
                                   << ""
                                   << "";
    }
    void monthAndYearDates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, last);
        QFETCH(QString, first);
        // A refused input gives no value, read here as an empty string.
        QCOMPARE(parseMonthYearDate(typed, MonthDay::Last).value_or(QString()), last);
        QCOMPARE(parseMonthYearDate(typed, MonthDay::First).value_or(QString()), first);
    }
};

QTEST_GUILESS_MAIN(TestOwnFields)
#include "tst_own_fields.moc"
