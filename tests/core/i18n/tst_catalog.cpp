/*
 * Tests a translation catalog that reads per-language JSON files, one file per namespace, from a
 * root folder. One fixture writes a small set of such files into a temporary folder before any
 * test runs. Each test then builds its own Catalog over that folder, picks a language, and
 * compares the results of translate, translatePlural, translateIn or sharedText with fixed
 * strings. The data-driven cases cover key lookup, English fallback, placeholder filling,
 * plural-form choice, language-code checks and the shared namespace. Further tests cover the
 * language list, reads that run while the language changes, and the application-wide functions in
 * core::i18n.
 */
#include "core/i18n/catalog.h"
#include "core/i18n/languages.h"
#include "support/test_support.h"

#include <QTest>
#include <atomic>
#include <thread>

using core::i18n::Catalog;
using core::i18n::Values;

namespace {

// Small catalogs in the layout of the real ones: <root>/<language>/<namespace>.json.
const QList<std::pair<QString, QByteArray>> kCatalogFiles = {
    {QStringLiteral("en/common.json"), R"json({
        "save": "Save",
        "greeting": "Hello {{name}}",
        "onlyEnglish": "Only in English",
        "emptyEverywhere": "",
        "nested": {"deep": {"text": "Deep"}},
        "flat.dotted": "Flat with a dot",
        "notText": {"a": "b"},
        "files_zero": "No files",
        "files_one": "One file",
        "files_other": "{{count}} files"
    })json"},
    {QStringLiteral("en/sales.json"), R"json({
        "invoice": {
            "created": "Invoice {{number}} created",
            "lines_one": "{{count}} line",
            "lines_other": "{{count}} lines"
        },
        "bare": "Bare"
    })json"},
    {QStringLiteral("en/shared.json"), R"json({
        "title": "Shared title",
        "rows_one": "{{count}} row",
        "rows_other": "{{count}} rows"
    })json"},
    {QStringLiteral("ru/sales.json"), R"json({
        "invoice": {
            "created": "Счёт {{number}} создан",
            "lines_one": "{{count}} строка",
            "lines_few": "{{count}} строки",
            "lines_many": "{{count}} строк",
            "lines_other": "{{count}} строки (дробь)"
        }
    })json"},
    {QStringLiteral("ru/shared.json"), R"json({"title": "Общий заголовок"})json"},
    // Polish lacks its "many" form: those counts take "other".
    {QStringLiteral("pl/sales.json"), R"json({
        "invoice": {
            "lines_one": "{{count}} linia",
            "lines_few": "{{count}} linie",
            "lines_other": "{{count}} linii (other)"
        }
    })json"},
    {QStringLiteral("ar/sales.json"), R"json({
        "invoice": {
            "lines_zero": "zero {{count}}",
            "lines_one": "one {{count}}",
            "lines_two": "two {{count}}",
            "lines_few": "few {{count}}",
            "lines_many": "many {{count}}",
            "lines_other": "other {{count}}"
        }
    })json"},
    {QStringLiteral("zh-Hans/sales.json"), R"json({"invoice": {"lines_other": "{{count}} 行"}})json"},
    {QStringLiteral("ur/common.json"), R"json({
        "save": "محفوظ کریں",
        "greeting": null,
        "emptyEverywhere": "",
        "nested": {"deep": {"text": ""}}
    })json"},
    {QStringLiteral("de/common.json"), ""},
    {QStringLiteral("fr/common.json"), R"json({"save": "Enregistrer", )json"},
    {QStringLiteral("it/common.json"), R"json(["Salva"])json"},
};

// Writes every entry of kCatalogFiles under one temporary root, so the path passed to Catalog has
// the same layout as the real catalogs.
class CatalogFolder
{
public:
    CatalogFolder()
    {
        for (const auto& [name, content] : kCatalogFiles) {
            const QString path = m_folder.file(name);
            // QFile does not create folders, so the language subfolder, such as "en" or "zh-Hans",
            // must exist before the file is opened.
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            // A short write counts as failure. The empty "de/common.json" entry still passes,
            // because write returns 0 and its size is 0. qFatal stops the run rather than letting
            // tests read a half-written catalog.
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                qFatal("cannot write a test catalog");
        }
    }
    // The root folder handed to every Catalog in the tests.
    QString path() const { return m_folder.path(); }

private:
    support::TempFolder m_folder;
};

} // namespace

class TestCatalog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CatalogFolder> m_folder; // read only: every test makes its own Catalog over it

private Q_SLOTS:
    // Built once, before the first test, because no test writes to the folder.
    void initTestCase() { m_folder = std::make_unique<CatalogFolder>(); }

    // Each row names the language to select, a "namespace:path" key, the placeholder values and
    // the expected text. Rows ending in "the key" expect the key itself back, unchanged, when no
    // non-empty text exists in the language or in English.
    void resolvesKeys_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("expected");

        const Values ali = {{QStringLiteral("name"), QStringLiteral("Ali")}};
        const Values number = {{QStringLiteral("number"), QStringLiteral("INV-0001")}};
        QTest::newRow("text of the current language") << "ur"
                                                      << "common:save" << Values{} << "محفوظ کریں";
        QTest::newRow("no namespace means common") << "ur"
                                                   << "save" << Values{} << "محفوظ کریں";
        QTest::newRow("missing in the language: English")
            << "ur"
            << "common:onlyEnglish" << Values{} << "Only in English";
        // "greeting" is null in ur, so the English text is used, and its placeholder is still
        // filled.
        QTest::newRow("null in the language: English") << "ur"
                                                       << "common:greeting" << ali << "Hello Ali";
        // The ur value is an empty string. Empty counts as missing, so English "Deep" is used.
        QTest::newRow("empty in the language: English") << "ur"
                                                        << "common:nested.deep.text" << Values{} << "Deep";
        // Empty in both ur and en, so no text remains and the key comes back.
        QTest::newRow("empty in every language: the key")
            << "ur"
            << "common:emptyEverywhere" << Values{} << "common:emptyEverywhere";
        QTest::newRow("missing everywhere: the key")
            << "en"
            << "sales:no.such.key" << Values{} << "sales:no.such.key";
        // ru has no pdf.json, and en has none either.
        QTest::newRow("namespace with no file: the key") << "ru"
                                                         << "pdf:title" << Values{} << "pdf:title";
        QTest::newRow("unknown namespace: the key") << "en"
                                                    << "nowhere:save" << Values{} << "nowhere:save";
        // "save" is a string, so the path cannot go one level deeper into "more".
        QTest::newRow("path leading into a text: the key")
            << "en"
            << "common:save.more" << Values{} << "common:save.more";
        // "notText" holds an object, and only a string value counts as a text.
        QTest::newRow("a tree instead of a text: the key")
            << "en"
            << "common:notText" << Values{} << "common:notText";
        QTest::newRow("nested path") << "en"
                                     << "common:nested.deep.text" << Values{} << "Deep";
        // en has no "flat" object, yet the full dotted name matches the top-level key
        // "flat.dotted".
        QTest::newRow("key that holds a dot") << "en"
                                              << "common:flat.dotted" << Values{} << "Flat with a dot";
        // de/common.json is zero bytes long. The language is still accepted, and English is used.
        QTest::newRow("empty catalog file: English") << "de"
                                                     << "common:save" << Values{} << "Save";
        // ja has no folder at all, yet setLanguage is still expected to accept it.
        QTest::newRow("language without catalogs: English") << "ja"
                                                            << "common:save" << Values{} << "Save";
        QTest::newRow("placeholder") << "en"
                                     << "sales:invoice.created" << number << "Invoice INV-0001 created";
        QTest::newRow("placeholder in the language")
            << "ru"
            << "sales:invoice.created" << number << "Счёт INV-0001 создан";
        // With no value for name, the placeholder is left in the text as written.
        QTest::newRow("placeholder without a value stays")
            << "en"
            << "common:greeting" << Values{} << "Hello {{name}}";
        // The value is inserted once, as given. Its own "{{name}}" is not replaced again, and
        // "<b>" and "&" are kept.
        QTest::newRow("value neither escaped nor filled again")
            << "en"
            << "common:greeting" << Values{{QStringLiteral("name"), QStringLiteral("<b>{{name}}</b> & co")}}
            << "Hello <b>{{name}}</b> & co";
    }
    void resolvesKeys()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(Values, values);
        QFETCH(QString, expected);
        Catalog catalog(m_folder->path());
        // setLanguage returns the language it actually selected. Every row here expects its own
        // code back, even when that language has no usable file.
        QCOMPARE(catalog.setLanguage(language), language);
        QCOMPARE(catalog.translate(key, values), expected);
    }

    // fr/common.json is cut off mid-object, and it/common.json holds an array instead of an
    // object.
    void unreadableCatalogIsLoggedAndFallsBackToEnglish_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("broken JSON") << "fr";
        QTest::newRow("JSON that is not an object") << "it";
    }
    void unreadableCatalogIsLoggedAndFallsBackToEnglish()
    {
        QFETCH(QString, language);
        Catalog catalog(m_folder->path());
        // The expected warning is registered before setLanguage, so it is matched whether it comes
        // from selecting the language or from the first lookup. The pattern matches any root that
        // ends in "<language>/common.json".
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("unreadable catalog .*/" + language + "/common.json"));
        QCOMPARE(catalog.setLanguage(language), language);
        QCOMPARE(catalog.translate(QStringLiteral("common:save")), QStringLiteral("Save"));
    }

    // Plural texts are stored under the key with a suffix: _zero, _one, _two, _few, _many or
    // _other. The count chooses the suffix by the rules of the catalog's language.
    void choosesPluralForms_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("count");
        QTest::addColumn<QString>("expected");

        const QString lines = QStringLiteral("sales:invoice.lines");
        QTest::newRow("en 1") << "en" << lines << 1.0 << "1 line";
        QTest::newRow("en 0") << "en" << lines << 0.0 << "0 lines";
        QTest::newRow("en 2") << "en" << lines << 2.0 << "2 lines";
        // A fractional count in English takes "other".
        QTest::newRow("en 1.5") << "en" << lines << 1.5 << "1.5 lines";
        // en/common.json defines files_zero, and a count of 0 uses it ahead of the English rule,
        // which would give "other".
        QTest::newRow("en zero form for 0") << "en"
                                            << "common:files" << 0.0 << "No files";
        // The zero form applies only to exactly 0. A count of 2 goes back to the English rule.
        QTest::newRow("en zero form only for 0") << "en"
                                                 << "common:files" << 2.0 << "2 files";
        QTest::newRow("ru 1 one") << "ru" << lines << 1.0 << "1 строка";
        // 21 ends in 1 but not in 11, so Russian gives "one". Likewise 22 gives "few", while 11
        // and 0 give "many".
        QTest::newRow("ru 21 one") << "ru" << lines << 21.0 << "21 строка";
        QTest::newRow("ru 3 few") << "ru" << lines << 3.0 << "3 строки";
        QTest::newRow("ru 22 few") << "ru" << lines << 22.0 << "22 строки";
        QTest::newRow("ru 5 many") << "ru" << lines << 5.0 << "5 строк";
        QTest::newRow("ru 11 many") << "ru" << lines << 11.0 << "11 строк";
        QTest::newRow("ru 0 many") << "ru" << lines << 0.0 << "0 строк";
        // Fractions take Russian "other", which has its own text in the ru file.
        QTest::newRow("ru 1.5 other") << "ru" << lines << 1.5 << "1.5 строки (дробь)";
        QTest::newRow("pl 1 one") << "pl" << lines << 1.0 << "1 linia";
        QTest::newRow("pl 3 few") << "pl" << lines << 3.0 << "3 linie";
        QTest::newRow("pl 22 few") << "pl" << lines << 22.0 << "22 linie";
        // By Polish rules 21 and 12 are "many". pl/sales.json has no lines_many, so the Polish
        // lines_other is used, not English.
        QTest::newRow("pl 21 many, missing: other") << "pl" << lines << 21.0 << "21 linii (other)";
        QTest::newRow("pl 12 many, missing: other") << "pl" << lines << 12.0 << "12 linii (other)";
        QTest::newRow("ar 0 zero") << "ar" << lines << 0.0 << "zero 0";
        QTest::newRow("ar 1 one") << "ar" << lines << 1.0 << "one 1";
        QTest::newRow("ar 2 two") << "ar" << lines << 2.0 << "two 2";
        QTest::newRow("ar 3 few") << "ar" << lines << 3.0 << "few 3";
        // 103 modulo 100 is 3, which is in the Arabic "few" range. 11 falls in "many", and 100
        // modulo 100 is 0, which gives "other".
        QTest::newRow("ar 103 few") << "ar" << lines << 103.0 << "few 103";
        QTest::newRow("ar 11 many") << "ar" << lines << 11.0 << "many 11";
        QTest::newRow("ar 100 other") << "ar" << lines << 100.0 << "other 100";
        // The zh-Hans file defines only lines_other, which serves every count.
        QTest::newRow("zh 1 other") << "zh-Hans" << lines << 1.0 << "1 行";
        QTest::newRow("zh 0 other") << "zh-Hans" << lines << 0.0 << "0 行";
        // ur has no sales.json, so the English file is used, and English rules pick "one" for 1.
        QTest::newRow("missing in ur: English one") << "ur" << lines << 1.0 << "1 line";
        // ru has no common.json. The English text is chosen by English rules, so 21 gives "other",
        // not the Russian "one".
        QTest::newRow("missing in ru: English by English rules") << "ru"
                                                                 << "common:files" << 21.0 << "21 files";
        // "bare" has no suffixed forms, so its plain text is returned for any count.
        QTest::newRow("no plural forms: the bare text") << "en"
                                                        << "sales:bare" << 2.0 << "Bare";
    }
    void choosesPluralForms()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(double, count);
        QFETCH(QString, expected);
        Catalog catalog(m_folder->path());
        catalog.setLanguage(language);
        QCOMPARE(catalog.translatePlural(key, count), expected);
        // The same row is checked a second time through translate, with the count given as a
        // string value. QString::number writes 1.0 as "1" and 1.5 as "1.5", so both paths must
        // give the same text.
        const Values asValue = {{QStringLiteral("count"), QString::number(count)}};
        QCOMPARE(catalog.translate(key, asValue), expected);
    }

    // The number that chooses the plural form is kept apart from the text that fills {{count}}. A
    // caller's "count" value replaces the number in the output but does not change the form.
    void countTextAndPluralAreSeparate_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("count");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        // 1234 chooses English "other", and the caller's "1,234" is shown in place of the number.
        QTest::newRow("caller's formatted count") << "en" << 1234.0 << "1,234"
                                                  << "1,234 lines";
        // 5 chooses Russian "many", even though the shown text is a word.
        QTest::newRow("form from the number, not the text") << "ru" << 5.0 << "пять"
                                                            << "пять строк";
        // With no shown value, the count is written from the number in plain digits.
        // QString::number with its defaults would give "1e+06" here.
        QTest::newRow("large count written plainly") << "en" << 1000000.0 << ""
                                                     << "1000000 lines";
    }
    void countTextAndPluralAreSeparate()
    {
        QFETCH(QString, language);
        QFETCH(double, count);
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        Catalog catalog(m_folder->path());
        catalog.setLanguage(language);
        Values values;
        // An empty "shown" in the row means no count value is passed, so the catalog formats the
        // number itself.
        if (!shown.isEmpty())
            values.insert(QStringLiteral("count"), shown);
        QCOMPARE(catalog.translatePlural(QStringLiteral("sales:invoice.lines"), count, values), expected);
    }

    // A count value that does not parse as a number chooses no plural form. A key that has only
    // suffixed forms then comes back as the key, while a key with a plain text still gives that
    // text.
    void countThatIsNotANumberChoosesNoForm()
    {
        Catalog catalog(m_folder->path());
        const Values values = {{QStringLiteral("count"), QStringLiteral("several")}};
        QCOMPARE(catalog.translate(QStringLiteral("sales:invoice.lines"), values),
                 QStringLiteral("sales:invoice.lines"));
        QCOMPARE(catalog.translate(QStringLiteral("sales:bare"), values), QStringLiteral("Bare"));
    }

    // Each row gives the code passed in, the code expected to be in use afterwards, and the
    // expected text for common:save.
    void setsLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("save");
        QTest::newRow("known language") << "ur"
                                        << "ur"
                                        << "محفوظ کریں";
        // sw is a listed language with no files, so it is accepted and reads English.
        QTest::newRow("known language without catalogs") << "sw"
                                                         << "sw"
                                                         << "Save";
        QTest::newRow("region code") << "zh-Hans"
                                     << "zh-Hans"
                                     << "Save";
        // Codes that are unknown, empty, in the wrong case ("UR") or missing their script ("zh"
        // without "-Hans") all give "en".
        QTest::newRow("unknown code") << "xx"
                                      << "en"
                                      << "Save";
        QTest::newRow("empty code") << ""
                                    << "en"
                                    << "Save";
        QTest::newRow("code in other case") << "UR"
                                            << "en"
                                            << "Save";
        QTest::newRow("bare Chinese") << "zh"
                                      << "en"
                                      << "Save";
    }
    void setsLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, used);
        QFETCH(QString, save);
        Catalog catalog(m_folder->path());
        // Starting from ru shows that a rejected code switches to English rather than keeping the
        // previous language.
        catalog.setLanguage(QStringLiteral("ru"));
        QCOMPARE(catalog.setLanguage(code), used);
        QCOMPARE(catalog.language(), used);
        QCOMPARE(catalog.translate(QStringLiteral("common:save")), save);
    }

    // translateIn uses another language for one call only. Arabic picks "two" for 2, and the
    // unknown "xx" falls back to English. Afterwards the current language is still ru, and 2 gives
    // the Russian "few".
    void translatesInAnotherLanguageWithoutSwitching()
    {
        Catalog catalog(m_folder->path());
        catalog.setLanguage(QStringLiteral("ru"));
        const Values two = {{QStringLiteral("count"), QStringLiteral("2")}};
        QCOMPARE(catalog.translateIn(QStringLiteral("ar"), QStringLiteral("sales:invoice.lines"), two),
                 QStringLiteral("two 2"));
        QCOMPARE(catalog.translateIn(QStringLiteral("xx"), QStringLiteral("sales:invoice.lines"), two),
                 QStringLiteral("2 lines"));
        QCOMPARE(catalog.language(), QStringLiteral("ru"));
        QCOMPARE(catalog.translate(QStringLiteral("sales:invoice.lines"), two), QStringLiteral("2 строки"));
    }

    // sharedText reads English whatever the current language is. A key without a namespace gets
    // "shared:" in front, and plural forms follow English rules.
    void sharedTextsComeFromEnglish_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("expected");
        auto count = [](const char* n) { return Values{{QStringLiteral("count"), QLatin1String(n)}}; };
        QTest::newRow("English even when Russian is current") << "shared:title" << Values{} << "Shared title";
        QTest::newRow("path without namespace") << "title" << Values{} << "Shared title";
        QTest::newRow("count 1: one") << "shared:rows" << count("1") << "1 row";
        // "1.0" parses as exactly 1, so it chooses "one". The text keeps the caller's "1.0" as
        // written.
        QTest::newRow("count 1.0 is exactly 1") << "shared:rows" << count("1.0") << "1.0 row";
        // 21 gives English "other". The current language, ru, would have chosen "one".
        QTest::newRow("count 21: other, not the Russian one") << "shared:rows" << count("21") << "21 rows";
        QTest::newRow("count 0: other") << "shared:rows" << count("0") << "0 rows";
        QTest::newRow("missing: full key") << "shared:nothing" << Values{} << "shared:nothing";
        // The fallback is the full key with the added "shared:" prefix, not the key as passed.
        QTest::newRow("missing without namespace: full key") << "nothing" << Values{} << "shared:nothing";
    }
    void sharedTextsComeFromEnglish()
    {
        QFETCH(QString, key);
        QFETCH(Values, values);
        QFETCH(QString, expected);
        Catalog catalog(m_folder->path());
        catalog.setLanguage(QStringLiteral("ru"));
        QCOMPARE(catalog.sharedText(key, values), expected);
    }

    // In contrast with sharedText, translate reads the shared namespace in the current language.
    void sharedTextsTranslateOnceRunning()
    {
        Catalog catalog(m_folder->path());
        catalog.setLanguage(QStringLiteral("ru"));
        QCOMPARE(catalog.translate(QStringLiteral("shared:title")), QStringLiteral("Общий заголовок"));
    }

    // One row is made for each entry of languages(). Exactly ar, fa and ur are expected to read
    // right to left.
    void everyLanguageIsSelectable_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("rightToLeft");
        const QStringList rightToLeft = {QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("ur")};
        for (const core::i18n::Language& language : core::i18n::languages())
            QTest::newRow(qPrintable(language.code)) << language.code << rightToLeft.contains(language.code);
    }
    void everyLanguageIsSelectable()
    {
        QFETCH(QString, code);
        QFETCH(bool, rightToLeft);
        // An empty folder shows that choosing a language does not depend on catalog files
        // existing.
        const support::TempFolder empty;
        Catalog catalog(empty.path());
        QCOMPARE(catalog.setLanguage(code), code);
        QCOMPARE(core::i18n::isRightToLeft(code), rightToLeft);
        // Every listed code must be found by findLanguage, and each must have a non-empty native
        // name.
        QVERIFY(!core::i18n::findLanguage(code)->nativeName.isEmpty());
    }

    void listsTheLanguagesInPickerOrder()
    {
        QStringList codes;
        for (const core::i18n::Language& language : core::i18n::languages())
            codes << language.code;
        // English comes first, and the other codes follow in ascending order.
        QCOMPARE(codes.join(QLatin1Char(' ')),
                 QStringLiteral(
                     "en ar bn de es fa fr hi id it ja ko ms nl pa pl pt ru sw ta th tr ur vi zh-Hans"));
    }

    // Three threads keep translating a count of 3 while the main thread switches languages 200
    // times. Each result must be a whole text from one of the five languages. Anything else, such
    // as the key, is counted as wrong.
    void readsWhileTheLanguageChanges()
    {
        Catalog catalog(m_folder->path());
        // One entry for each language in codes, chosen by that language's rule for 3: English
        // "other", Russian and Polish "few", Arabic "few", and the only form zh-Hans has.
        const QStringList allowed = {QStringLiteral("3 lines"), QStringLiteral("3 строки"),
                                     QStringLiteral("few 3"), QStringLiteral("3 行"),
                                     QStringLiteral("3 linie")};
        // stop is read by every reader, and wrong is incremented by several threads, so both are
        // atomic.
        std::atomic<bool> stop = false;
        std::atomic<int> wrong = 0;
        std::vector<std::thread> readers;
        for (int i = 0; i < 3; ++i) {
            // The lambda captures by reference. catalog, allowed, stop and wrong outlive the
            // threads because every thread is joined before the method returns.
            readers.emplace_back([&] {
                while (!stop) {
                    if (!allowed.contains(catalog.translatePlural(QStringLiteral("sales:invoice.lines"), 3)))
                        ++wrong;
                }
            });
        }
        const QStringList codes = {QStringLiteral("ru"), QStringLiteral("ar"), QStringLiteral("zh-Hans"),
                                   QStringLiteral("pl"), QStringLiteral("en")};
        // round % 5 cycles through ru, ar, zh-Hans, pl and en. Round 199 gives index 4, so the
        // last language set is en.
        for (int round = 0; round < 200; ++round)
            catalog.setLanguage(codes.at(round % codes.size()));
        // wrong is read only after every reader has been joined, so no increment can be missed.
        stop = true;
        for (std::thread& reader : readers)
            reader.join();
        QCOMPARE(wrong.load(), 0);
    }

    // Uses the application-wide catalog through free functions, with no folder given by the test.
    // The tagline key must resolve to real text, not to the key.
    void applicationCatalogReadsTheCompiledInEnglish()
    {
        const QString key = QStringLiteral("layout:splash.tagline");
        const QString english = core::i18n::text(key);
        QVERIFY(!english.isEmpty());
        QVERIFY(english != key);

        // The global setLanguage follows the same rules as Catalog. An unknown code gives "en",
        // while sw is accepted and still yields a text other than the key.
        QCOMPARE(core::i18n::setLanguage(QStringLiteral("xx")), QStringLiteral("en"));
        QCOMPARE(core::i18n::setLanguage(QStringLiteral("sw")), QStringLiteral("sw"));
        QCOMPARE(core::i18n::language(), QStringLiteral("sw"));
        QVERIFY(core::i18n::text(key) != key);
        // The language is set back to en, because this global state stays in place for the rest of
        // the process.
        QCOMPARE(core::i18n::setLanguage(QStringLiteral("en")), QStringLiteral("en"));
    }
};

// Runs the tests without a GUI application. The moc include is needed because a Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCatalog)
#include "tst_catalog.moc"
