/*
 * Checks labels without drawing anything. symbologyFor decides how a code string prints,
 * labelStock and its labelRect give sheet and roll geometry, and placeLabels and labelPageCount
 * spread copies over pages. readLabelItems, readLabelMoney and labelTextOf turn stored products
 * and company settings into label texts. The geometry and placement tests are table-driven checks
 * on pure functions. The item and text tests each build a fresh InventoryFixture holding two
 * businesses, and check that one business's data never reaches the other's labels. Lengths are
 * written in millimetres and converted to points with kMm before comparing, within 0.01 pt.
 */
#include "core/inventory/barcode_symbology.h"
#include "core/inventory/label_items.h"
#include "core/inventory/label_layout.h"
#include "core/settings/company_settings.h"
#include "inventory_fixture.h"

using core::inventory::BarcodeSymbology;
using core::inventory::LabelCodeSource;
using core::inventory::LabelPlacement;

namespace {

// Points per millimetre: an inch is 72 points and 25.4 mm, so the 210 mm width of A4 becomes about
// 595.28 pt.
constexpr double kMm = 72.0 / 25.4;

// Lets the test tables hold UTF-8 literals, such as the accented and non-ASCII digit codes,
// without repeating QString::fromUtf8 in every row.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

using Slots = QList<QPair<int, int>>; // (page, slot) per label

// (page, slot) of each placement, for comparing placements at a glance.
Slots pagesAndSlots(const QList<LabelPlacement>& placements)
{
    Slots out;
    for (const LabelPlacement& placement : placements)
        out << qMakePair(placement.page, placement.slot);
    return out;
}

} // namespace

// Lets BarcodeSymbology be stored in a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(BarcodeSymbology)

// Labels without painting: which symbology a code prints as, where each label of a sheet or a roll
// goes, and the items and texts a label run reads from a real database with a second business in it.
class TestLabels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A valid check digit at 13, 8 or 12 digits gives EAN-13, EAN-8 or UPC-A, and surrounding
    // blanks are ignored. A wrong check digit, or another length of printable ASCII, falls back to
    // Code 128. Anything over 48 characters, outside ASCII, holding a tab, or blank after trimming
    // gets None.
    void symbology_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<BarcodeSymbology>("expected");
        QTest::newRow("EAN-13") << s("4006381333931") << BarcodeSymbology::Ean13;
        QTest::newRow("EAN-13 with blanks around") << s("  5901234123457 ") << BarcodeSymbology::Ean13;
        QTest::newRow("EAN-13 wrong check digit") << s("4006381333932") << BarcodeSymbology::Code128;
        QTest::newRow("EAN-8") << s("96385074") << BarcodeSymbology::Ean8;
        QTest::newRow("EAN-8 wrong check digit") << s("96385075") << BarcodeSymbology::Code128;
        QTest::newRow("UPC-A") << s("036000291452") << BarcodeSymbology::UpcA;
        QTest::newRow("UPC-A wrong check digit") << s("036000291453") << BarcodeSymbology::Code128;
        QTest::newRow("14 digits") << s("14006381333938") << BarcodeSymbology::Code128;
        QTest::newRow("shop code") << s("KRV-000123") << BarcodeSymbology::Code128;
        // 48 characters is the longest code still accepted as Code 128; one more, at 49, yields
        // None.
        QTest::newRow("48 characters") << QString(48, u'A') << BarcodeSymbology::Code128;
        QTest::newRow("49 characters") << QString(49, u'A') << BarcodeSymbology::None;
        QTest::newRow("not ASCII") << s("CAFÉ-1") << BarcodeSymbology::None;
        QTest::newRow("Arabic digits") << s("٤٠٠٦٣٨١٣٣٣٩٣١") << BarcodeSymbology::None;
        QTest::newRow("tab inside") << s("AB\tC") << BarcodeSymbology::None;
        QTest::newRow("empty") << QString() << BarcodeSymbology::None;
        QTest::newRow("blanks only") << s("   ") << BarcodeSymbology::None;
    }
    void symbology()
    {
        QFETCH(QString, code);
        QFETCH(BarcodeSymbology, expected);
        QCOMPARE(core::inventory::symbologyFor(code), expected);
    }

    // Every stock: its labels lie inside the page, inside one another never, and the counts and sizes
    // are those of the stock as sold.
    void stockGeometry_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<QSizeF>("labelMm");
        QTest::addColumn<QSizeF>("pageMm");
        // 3 × 70 = 210 mm fills the A4 width with no side margin, and 8 × 37 = 296 mm leaves 0.5
        // mm above and below.
        QTest::newRow("A4 3x8") << s("a4-3x8") << 24 << QSizeF(70, 37) << QSizeF(210, 297);
        QTest::newRow("A4 3x7") << s("a4-3x7") << 21 << QSizeF(63.5, 38.1) << QSizeF(210, 297);
        QTest::newRow("A4 4x10") << s("a4-4x10") << 40 << QSizeF(48.5, 25.4) << QSizeF(210, 297);
        // A roll holds one label per page, so its page is exactly the label size.
        QTest::newRow("roll 50x25") << s("roll-50x25") << 1 << QSizeF(50, 25) << QSizeF(50, 25);
        QTest::newRow("roll 38x25") << s("roll-38x25") << 1 << QSizeF(38, 25) << QSizeF(38, 25);
        QTest::newRow("roll 58x40") << s("roll-58x40") << 1 << QSizeF(58, 40) << QSizeF(58, 40);
    }
    void stockGeometry()
    {
        QFETCH(QString, id);
        QFETCH(int, perPage);
        QFETCH(QSizeF, labelMm);
        QFETCH(QSizeF, pageMm);
        const core::inventory::LabelStock& stock = core::inventory::labelStock(id);
        QCOMPARE(stock.id, id);
        QCOMPARE(stock.labelsPerPage(), perPage);
        // In every row here a stock is a roll exactly when it holds a single label per page.
        QCOMPARE(stock.roll, perPage == 1);
        QVERIFY(qAbs(stock.pageSize().width() - pageMm.width() * kMm) < 0.01);
        QVERIFY(qAbs(stock.pageSize().height() - pageMm.height() * kMm) < 0.01);
        const QRectF page(QPointF(0, 0), stock.pageSize());
        for (int slot = 0; slot < perPage; ++slot) {
            const QRectF rect = stock.labelRect(slot);
            QVERIFY2(qAbs(rect.width() - labelMm.width() * kMm) < 0.01, qPrintable(QString::number(slot)));
            QVERIFY2(qAbs(rect.height() - labelMm.height() * kMm) < 0.01, qPrintable(QString::number(slot)));
            // The page is widened by 0.01 pt on each side so rounding in the millimetre-to-point
            // conversion cannot put an edge label just outside it.
            QVERIFY2(page.adjusted(-0.01, -0.01, 0.01, 0.01).contains(rect),
                     qPrintable(QString::number(slot)));
            // Each pair of slots is compared once. An intersection thinner than 0.01 pt in either
            // direction counts as labels that only touch along an edge.
            for (int other = 0; other < slot; ++other) {
                const QRectF overlap = rect.intersected(stock.labelRect(other));
                QVERIFY2(overlap.width() < 0.01 || overlap.height() < 0.01,
                         qPrintable(QStringLiteral("%1 overlaps %2").arg(slot).arg(other)));
            }
        }
        // The labels sit centred on a sheet: as much margin left as right, above as below.
        const QRectF first = stock.labelRect(0);
        // For a roll the single label fills the page, so both margins are zero and the check still
        // holds.
        const QRectF last = stock.labelRect(perPage - 1);
        QVERIFY(qAbs(first.left() - (page.right() - last.right())) < 0.01);
        QVERIFY(qAbs(first.top() - (page.bottom() - last.bottom())) < 0.01);
    }

    void unknownStockIsTheFirstSheet()
    {
        // An unknown id does not fail: labelStock falls back to the A4 3 × 8 sheet, as the
        // returned id shows.
        QCOMPARE(core::inventory::labelStock(s("a3-giant")).id, s("a4-3x8"));
    }

    // Slots run across each row, then down: slot 4 of the 3 x 7 sheet is the second label of the second
    // row, after the left margin, one label and one gap.
    void slotPositions()
    {
        const core::inventory::LabelStock& stock = core::inventory::labelStock(s("a4-3x7"));
        const QRectF rect = stock.labelRect(4);
        // The 7.25 mm margin follows from centring: 3 × 63.5 + 2 × 2.5 = 195.5 mm leaves 14.5 mm,
        // halved. The top margin is (297 − 7 × 38.1) / 2 = 15.15 mm, and rows have no gap, so row
        // 1 starts one label height lower.
        QVERIFY(qAbs(rect.left() - (7.25 + 63.5 + 2.5) * kMm) < 0.01);
        QVERIFY(qAbs(rect.top() - (15.15 + 38.1) * kMm) < 0.01);
        const QRectF lastOfFirstRow = core::inventory::labelStock(s("a4-4x10")).labelRect(3);
        // 4 × 48.5 = 194 mm leaves 8 mm each side with no column gap, so slot 3 starts at 8 + 3 ×
        // 48.5 mm. The top margin is (297 − 10 × 25.4) / 2 = 21.5 mm.
        QVERIFY(qAbs(lastOfFirstRow.left() - (8 + 3 * 48.5) * kMm) < 0.01);
        QVERIFY(qAbs(lastOfFirstRow.top() - 21.5 * kMm) < 0.01);
    }

    // copies gives the count for each item index, and start is the 1-based slot on the first
    // sheet. items lists the item index of each placement in order, and expected lists its (page,
    // slot).
    void placement_data()
    {
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QList<int>>("copies");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("items");
        QTest::addColumn<Slots>("expected");
        using P = Slots;
        QTest::newRow("copies together, from the first slot")
            << s("a4-3x8") << QList<int>{3, 2} << 1 << QList<int>{0, 0, 0, 1, 1}
            << P{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}};
        // Start 23 is slot 22, so only two slots remain on page 0 and the second item's copies go
        // to slots 0 and 1 of page 1.
        QTest::newRow("a partly used sheet, then the next sheet")
            << s("a4-3x8") << QList<int>{2, 2} << 23 << QList<int>{0, 0, 1, 1}
            << P{{0, 22}, {0, 23}, {1, 0}, {1, 1}};
        QTest::newRow("an item with no copies is left out")
            << s("a4-3x7") << QList<int>{1, 0, 1} << 1 << QList<int>{0, 2} << P{{0, 0}, {0, 1}};
        QTest::newRow("a start before the first slot starts at the first")
            << s("a4-3x8") << QList<int>{1} << 0 << QList<int>{0} << P{{0, 0}};
        // Start 99 is clamped to 24, the last slot, so the second copy opens page 1.
        QTest::newRow("a start past the sheet starts at its last slot")
            << s("a4-3x8") << QList<int>{2} << 99 << QList<int>{0, 0} << P{{0, 23}, {1, 0}};
        // On a roll each of the three labels gets its own page at slot 0, whatever the start.
        QTest::newRow("a roll: a page per label, the start does not apply")
            << s("roll-50x25") << QList<int>{2, 1} << 5 << QList<int>{0, 0, 1} << P{{0, 0}, {1, 0}, {2, 0}};
        // 80 copies on a 40-label sheet fill pages 0 and 1 exactly, with no third page. Label i
        // lands on page i / 40, slot i % 40.
        QTest::newRow("exactly two full sheets")
            << s("a4-4x10") << QList<int>{80} << 1 << QList<int>(80, 0) << [] {
                   P p;
                   for (int i = 0; i < 80; ++i)
                       p << qMakePair(i / 40, i % 40);
                   return p;
               }();
    }
    void placement()
    {
        QFETCH(QString, stock);
        QFETCH(QList<int>, copies);
        QFETCH(int, start);
        QFETCH(QList<int>, items);
        QFETCH(Slots, expected);
        const core::inventory::LabelStock& kind = core::inventory::labelStock(stock);
        const QList<LabelPlacement> placed = core::inventory::placeLabels(kind, copies, start);
        QCOMPARE(pagesAndSlots(placed), expected);
        QList<int> placedItems;
        for (const LabelPlacement& placement : placed) {
            placedItems << placement.item;
            // Each placement must carry exactly the rectangle its slot has on the stock.
            QCOMPARE(placement.rect, kind.labelRect(placement.slot));
        }
        QCOMPARE(placedItems, items);
        // The page count is the last page index plus one, 2 for the two full sheets, and 0 when
        // nothing is placed.
        QCOMPARE(core::inventory::labelPageCount(placed), expected.isEmpty() ? 0 : expected.last().first + 1);
    }

    // The items come from the acting business only, in the order asked, each once.
    void itemsOfTheBusinessOnly()
    {
        InventoryFixture f;
        const QString tea = f.product(s("Green tea"), 0, {{s("barcode"), s("4006381333931")}});
        const QString rice = f.product(s("Rice"), 0, {{s("sku"), s("RICE-5")}, {s("salePrice"), 12.5}});
        const QString other =
            f.product(s("Other shop's tea"), 0, {{s("barcode"), s("96385074")}}, InventoryFixture::kOther);
        // rice is asked twice, other belongs to the other business, and the last id does not
        // exist. The read still succeeds but drops all three, giving rice then tea in first-asked
        // order.
        const auto items = core::inventory::readLabelItems(f.adapter(), InventoryFixture::kBusiness,
                                                           {rice, other, tea, rice, s("no-such-item")});
        QVERIFY2(items, qPrintable(items.error().message));
        QCOMPARE(items->size(), 2);
        QCOMPARE(items->at(0).id, rice);
        QCOMPARE(items->at(0).sku, s("RICE-5"));
        QCOMPARE(items->at(0).salePrice, 12.5);
        QCOMPARE(items->at(1).id, tea);
        QCOMPARE(items->at(1).barcode, s("4006381333931"));
        const auto theirs =
            core::inventory::readLabelItems(f.adapter(), InventoryFixture::kOther, {tea, other, rice});
        QVERIFY(theirs);
        QCOMPARE(theirs->size(), 1);
        QCOMPARE(theirs->first().id, other);
    }

    // Prices in the company's currency and locale with two decimals as on documents; the unit price for
    // items sold by a measure, the pack price for items with a pack; the code from the barcode, else
    // (when asked) the SKU as Code 128.
    void texts_data()
    {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<bool>("useSku");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("unitPrice");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("source");
        // The de-DE locale writes a decimal comma, a thousands dot as in 1.234,50, and a no-break
        // space before the euro sign.
        const QString nbsp(QChar(0xA0));
        QTest::newRow("pieces: no unit price")
            << QJsonObject{{s("salePrice"), 2.5}, {s("barcode"), s("4006381333931")}} << false
            << s("2,50") + nbsp + s("€") << QString() << s("4006381333931") << int(LabelCodeSource::Barcode);
        // The barcode with blanks around it comes back trimmed, and the unit price repeats the
        // sale price followed by the unit.
        QTest::newRow("sold by the kilo")
            << QJsonObject{{s("salePrice"), 4}, {s("unit"), s("kg")}, {s("barcode"), s(" 96385074 ")}}
            << false << s("4,00") + nbsp + s("€") << s("4,00") + nbsp + s("€ / kg") << s("96385074")
            << int(LabelCodeSource::Barcode);
        // The pack price is the sale price times the pack size: 1.5 × 12 = 18, shown as 18,00 €
        // per box of 12 pcs.
        QTest::newRow("with a pack") << QJsonObject{{s("salePrice"), 1.5},
                                                    {s("packSize"), 12},
                                                    {s("packUnit"), s("box")},
                                                    {s("barcode"), s("036000291452")}}
                                     << false << s("1,50") + nbsp + s("€")
                                     << s("18,00") + nbsp + s("€ / box of 12 pcs") << s("036000291452")
                                     << int(LabelCodeSource::Barcode);
        QTest::newRow("thousands") << QJsonObject{{s("salePrice"), 1234.5}, {s("barcode"), s("KRV-1")}}
                                   << false << s("1.234,50") + nbsp + s("€") << QString() << s("KRV-1")
                                   << int(LabelCodeSource::Barcode);
        // Without a sale price the price reads 0,00 €; without a barcode, and with useSku false,
        // no code is printed.
        QTest::newRow("no barcode, SKU not asked")
            << QJsonObject{{s("sku"), s("RICE-5")}} << false << s("0,00") + nbsp + s("€") << QString()
            << QString() << int(LabelCodeSource::None);
        QTest::newRow("no barcode, SKU asked")
            << QJsonObject{{s("sku"), s("RICE-5")}} << true << s("0,00") + nbsp + s("€") << QString()
            << s("RICE-5") << int(LabelCodeSource::Sku);
        // The unprintable barcode is passed over and the SKU is used; its blank is printable
        // ASCII, so Code 128 accepts it.
        QTest::newRow("a barcode that cannot print, SKU asked")
            << QJsonObject{{s("sku"), s("rice 5")}, {s("barcode"), s("ÄÖ")}} << true
            << s("0,00") + nbsp + s("€") << QString() << s("rice 5") << int(LabelCodeSource::Sku);
        // With both codes unprintable the label has no code and source None, even though the SKU
        // was asked for.
        QTest::newRow("neither can print")
            << QJsonObject{{s("sku"), s("RÎZ")}, {s("barcode"), s("ÄÖ")}} << true << s("0,00") + nbsp + s("€")
            << QString() << QString() << int(LabelCodeSource::None);
    }
    void texts()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(bool, useSku);
        QFETCH(QString, price);
        QFETCH(QString, unitPrice);
        QFETCH(QString, code);
        QFETCH(int, source);
        InventoryFixture f;
        // Settings are stored before the product and money are read, so readLabelMoney picks up
        // EUR and de-DE for this business.
        const core::Status stored = core::settings::updateCompanySettings(
            f.adapter(), InventoryFixture::kBusiness, {{s("currency"), s("EUR")}, {s("locale"), s("de-DE")}});
        QVERIFY2(stored, qPrintable(stored.message()));
        const QString id = f.product(s("Basmati rice"), 0, fields);
        const auto items = core::inventory::readLabelItems(f.adapter(), InventoryFixture::kBusiness, {id});
        const auto money = core::inventory::readLabelMoney(f.adapter(), InventoryFixture::kBusiness);
        QVERIFY(items && money);
        QCOMPARE(items->size(), 1);
        const core::inventory::LabelText text = core::inventory::labelTextOf(items->first(), *money, useSku);
        QCOMPARE(text.itemId, id);
        QCOMPARE(text.name, s("Basmati rice"));
        QCOMPARE(text.price, price);
        QCOMPARE(text.unitPrice, unitPrice);
        QCOMPARE(text.code.text, code);
        QCOMPARE(int(text.code.source), source);
        // A code is shown exactly when it has a printable symbology, and an SKU code always prints
        // as Code 128.
        QCOMPARE(text.code.symbology == BarcodeSymbology::None, code.isEmpty());
        if (text.code.source == LabelCodeSource::Sku)
            QCOMPARE(text.code.symbology, BarcodeSymbology::Code128);
    }

    // The other business keeps its own currency: labels read the acting business's company settings.
    void moneyOfTheActingBusiness()
    {
        InventoryFixture f;
        QVERIFY(core::settings::updateCompanySettings(
            f.adapter(), InventoryFixture::kOther, {{s("currency"), s("JPY")}, {s("locale"), s("ja-JP")}}));
        const auto ours = core::inventory::readLabelMoney(f.adapter(), InventoryFixture::kBusiness);
        const auto theirs = core::inventory::readLabelMoney(f.adapter(), InventoryFixture::kOther);
        QVERIFY(ours && theirs);
        // Only the other business was changed, so the acting business still reads USD with unit
        // digits of 2.
        QCOMPARE(ours->format.currency, s("USD"));
        QCOMPARE(ours->unit.digits, 2);
        QCOMPARE(theirs->format.currency, s("JPY"));
        // JPY has unit digits of 0, while the format still keeps two decimal places.
        QCOMPARE(theirs->unit.digits, 0);
        QCOMPARE(theirs->format.decimalPlaces, 2); // two decimals, as on documents
    }
};

// Runs the tests with a QCoreApplication and no GUI; the .moc include that follows supplies the
// meta-object code for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestLabels)
#include "tst_labels.moc"
