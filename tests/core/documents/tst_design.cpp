/*
 * Checks designFromJson, which turns a stored JSON design into a Design, keeping valid fields and
 * reading any out-of-range, unknown or wrongly typed field as its default. It also checks that the
 * built-in designs survive toJson and designFromJson unchanged, that usableDesign accepts only a
 * JSON object with a known layout, how layoutFamily groups layouts, and how fittedMargins scales
 * margins to half of a paperSize page. The data-driven tests flatten each field to one line of
 * text for comparison; Margins is registered as a metatype so that it can sit in data rows.
 */
#include "core/documents/design.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace core::documents;

namespace {

// A data URL with an image/png type, used as a valid image value in the round trip.
const char* kPng = "data:image/png;base64,iVBORw0KGgo=";

} // namespace

// The stored design record: every reader gets a usable design, whatever was stored.
class TestDesign : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each field outside its values reads as its default, the rest as stored.
    void normalisesStoredFields_data()
    {
        // Each row gives stored JSON, the field to read back and that field flattened to text; the
        // test below does the flattening.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");

        // 500 is over the 300 limit, so top reads the default 40; left 12.5 is kept, and the text
        // lists top, right, bottom, left, giving "40 40 40 12.5".
        QTest::newRow("margin over 300") << R"({"contentArea":{"top":500,"left":12.5}})"
                                         << "margins"
                                         << "40 40 40 12.5";
        QTest::newRow("negative margin") << R"({"contentArea":{"bottom":-1}})"
                                         << "margins"
                                         << "40 40 40 40";
        // A number written as text is not taken as a number; the margin reads its default.
        QTest::newRow("margin as text") << R"({"contentArea":{"right":"20"}})"
                                        << "margins"
                                        << "40 40 40 40";
        // "foo" is dropped as unknown and the second "amount" as a repeat, leaving the first-seen
        // order.
        QTest::newRow("columns: unknown and repeats dropped")
            << R"({"columns":["amount","item","amount","foo"]})"
            << "columns"
            << "amount item";
        // A value that is not an array reads as the full default list of eight columns.
        QTest::newRow("columns not a list") << R"({"columns":"item"})"
                                            << "columns"
                                            << "index item qty unit rate discount tax amount";
        // Unlike a value that is not an array, an empty array is kept and not replaced by the
        // defaults.
        QTest::newRow("empty columns stay empty") << R"({"columns":[]})"
                                                  << "columns"
                                                  << "";
        QTest::newRow("blocks kept in stored order") << R"({"blocks":["terms","logo","stamp"]})"
                                                     << "blocks"
                                                     << "terms logo stamp";
        // "#abc" is rejected rather than expanded, so primary and the unstored headerBackground
        // both read #847DE6, text keeps #112233 and border reads #000000.
        QTest::newRow("three-digit colour") << R"({"palette":{"primary":"#abc","text":"#112233"}})"
                                            << "palette"
                                            << "#847DE6 #847DE6 #112233 #000000";
        QTest::newRow("unknown layout") << R"({"layout":"fancy"})"
                                        << "layout"
                                        << "classic";
        QTest::newRow("logo position") << R"({"logoPosition":"top"})"
                                       << "logo"
                                       << "left";
        QTest::newRow("paper") << R"({"paperSize":"A3"})"
                               << "paper"
                               << "A4";
        QTest::newRow("language unknown") << R"({"documentLanguage":"xx"})"
                                          << "language"
                                          << "en";
        QTest::newRow("language Tamil") << R"({"documentLanguage":"ta"})"
                                        << "language"
                                        << "ta";
        // A data URL whose type is not an image leaves the signature empty.
        QTest::newRow("image not an image") << R"({"signatureImage":"data:text/html;base64,PGI+"})"
                                            << "signature"
                                            << "";
        // The text "no" is not a JSON boolean, so the switch reads its default, true.
        QTest::newRow("background print not boolean") << R"({"background":{"print":"no"}})"
                                                      << "printBackground"
                                                      << "true";
    }
    void normalisesStoredFields()
    {
        QFETCH(QString, stored);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const Design design = designFromJson(QJsonDocument::fromJson(stored.toUtf8()).object());
        QString actual;
        if (field == u"margins") {
            const Margins& m = design.contentArea;
            // QString::arg on a double prints the shortest form, so 40 shows as "40" and 12.5 as
            // "12.5".
            actual = QStringLiteral("%1 %2 %3 %4").arg(m.top).arg(m.right).arg(m.bottom).arg(m.left);
        } else if (field == u"columns") {
            actual = design.columns.join(QLatin1Char(' '));
        } else if (field == u"blocks") {
            actual = design.blocks.join(QLatin1Char(' '));
        } else if (field == u"palette") {
            const Palette& p = design.palette;
            actual = QStringList{p.primary, p.headerBackground, p.text, p.border}.join(QLatin1Char(' '));
        } else if (field == u"layout") {
            actual = design.layout;
        } else if (field == u"logo") {
            actual = design.logoPosition;
        } else if (field == u"paper") {
            actual = design.paper;
        } else if (field == u"language") {
            actual = design.documentLanguage;
        } else if (field == u"signature") {
            // A missing signature flattens to an empty string, matching the rejected-image row.
            actual = design.signatureImage.value_or(QString());
        } else if (field == u"printBackground") {
            actual = design.printBackground ? QStringLiteral("true") : QStringLiteral("false");
        }
        QCOMPARE(actual, expected);
    }

    // A design survives being stored and read back.
    void roundTrips()
    {
        // Each built-in design is given a signature and a non-default language, so the round trip
        // covers optional and changed fields as well as the stored defaults.
        for (const char* id :
             {"classic", "modern", "minimal", "tax", "letterhead", "compact-a5", "pharmacy"}) {
            std::optional<Design> design = builtInDesign(QLatin1String(id));
            QVERIFY2(design, id);
            design->signatureImage = QLatin1String(kPng);
            design->documentLanguage = QStringLiteral("ar");
            QCOMPARE(designFromJson(design->toJson()), *design);
        }
        // An id that is not a built-in design gives no design.
        QVERIFY(!builtInDesign(QStringLiteral("fancy")));
    }

    // Only a JSON object with one of the five layouts is a usable template.
    void usableTemplates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("usable");
        QTest::newRow("classic") << R"({"layout":"classic"})" << true;
        QTest::newRow("compact") << R"({"layout":"compact","paperSize":"A5"})" << true;
        QTest::newRow("no layout") << R"({"paperSize":"A5"})" << false;
        // "letterhead" names a built-in design but not a layout, so as a template it is rejected.
        QTest::newRow("unknown layout") << R"({"layout":"letterhead"})" << false;
        QTest::newRow("not JSON") << "{layout:" << false;
        // Valid JSON that is an array, not an object, is rejected too.
        QTest::newRow("array") << R"(["classic"])" << false;
    }
    void usableTemplates()
    {
        QFETCH(QString, stored);
        QFETCH(bool, usable);
        QCOMPARE(usableDesign(stored).has_value(), usable);
    }

    void builtInDesigns()
    {
        // Dereferenced without a check, so this line depends on "tax" being a built-in id.
        const Design tax = *builtInDesign(QStringLiteral("tax"));
        QVERIFY(tax.hasBlock(u"taxBreakdown"));
        // The tax breakdown block sits directly after the bank block.
        QCOMPARE(tax.blocks.indexOf(u"taxBreakdown"), tax.blocks.indexOf(u"bank") + 1);
        QCOMPARE(tax.palette.border, QStringLiteral("#cbd5e1"));
        const Design letterhead = *builtInDesign(QStringLiteral("letterhead"));
        QVERIFY(!letterhead.hasBlock(u"logo") && !letterhead.hasBlock(u"seller"));
        // Margins are given as top, right, bottom, left, matching the flattening above.
        QCOMPARE(letterhead.contentArea, (Margins{140, 40, 60, 40}));
        QCOMPARE(builtInDesign(QStringLiteral("compact-a5"))->paper, QStringLiteral("A5"));
        // compact belongs to the minimal family and tax to classic, while modern is its own
        // family.
        QCOMPARE(layoutFamily(QStringLiteral("compact")), QStringLiteral("minimal"));
        QCOMPARE(layoutFamily(QStringLiteral("tax")), QStringLiteral("classic"));
        QCOMPARE(layoutFamily(QStringLiteral("modern")), QStringLiteral("modern"));
    }

    // Margins never take more than half the page in either direction; a pair that does is scaled.
    void fitsMarginsToThePage_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<Margins>("margins");
        QTest::addColumn<Margins>("expected");
        // On A5 (420 x 595) the letterhead margins fit: 140 + 60 = 200 is under half the height,
        // 297.5, and 40 + 40 is under half the width, 210.
        QTest::newRow("letterhead on A5 fits")
            << "A5" << Margins{140, 40, 60, 40} << Margins{140, 40, 60, 40};
        // 300 + 200 = 500 exceeds 297.5, so both are scaled by 297.5 / 500, giving 178.5 and 119;
        // the side margins are left alone.
        QTest::newRow("300 + 200 on A5")
            << "A5" << Margins{300, 40, 200, 40} << Margins{300 * 297.5 / 500, 40, 200 * 297.5 / 500, 40};
        // 200 + 100 = 300 exceeds half the width, 210, so they are scaled by 0.7 to 140 and 70.
        QTest::newRow("sides on A5") << "A5" << Margins{10, 200, 10, 100} << Margins{10, 140, 10, 70};
    }
    void fitsMarginsToThePage()
    {
        QFETCH(QString, paper);
        QFETCH(Margins, margins);
        QFETCH(Margins, expected);
        const Margins fitted = fittedMargins(margins, paperSize(paper));
        // qFuzzyCompare compares relatively and fails near zero; none of the expected values here
        // is 0.
        QVERIFY(qFuzzyCompare(fitted.top, expected.top));
        QVERIFY(qFuzzyCompare(fitted.right, expected.right));
        QVERIFY(qFuzzyCompare(fitted.bottom, expected.bottom));
        QVERIFY(qFuzzyCompare(fitted.left, expected.left));
    }

    void paperSizes()
    {
        // Legal is 1008 points tall, 14 inches at 72 points each.
        QCOMPARE(paperSize(QStringLiteral("Legal")).height, 1008.0);
        QCOMPARE(paperSize(QStringLiteral("A5")).width, 420.0);
        // An unknown paper name falls back to A4.
        QCOMPARE(paperSize(QStringLiteral("B5")).name, QStringLiteral("A4"));
    }
};

// Registers Margins as a metatype so QTest can store it in data rows and QFETCH can read it back.
Q_DECLARE_METATYPE(Margins)

QTEST_GUILESS_MAIN(TestDesign)
#include "tst_design.moc"
