/*
 * Checks label printing end to end. Seeded inventory items become label jobs, which are saved as
 * PDF, drawn back by poppler's pdftoppm at kDpi, and cut into one picture per label so zxing-cpp
 * can read its barcode and symbology. Other cases compare the text extracted from the PDF, the
 * printer page setup, name fitting at grapheme boundaries, and the labels dialog opened from the
 * items page. The helpers turn a placement's rectangle in points into pixels of the rendered page,
 * so both sides must use the same kDpi. initTestCase creates m_out, the one temporary folder every
 * case writes its PDFs and page renders into, and skips the whole class when poppler or the Noto
 * fonts are missing.
 */
#include "../sales/signed_in_root.h"
#include "core/inventory/inventory_fixture.h"
#include "core/inventory/label_items.h"
#include "core/inventory/label_layout.h"
#include "pdf_tools.h"
#include "ui/documents/labels_dialog.h"
#include "ui/documents/labels_painter.h"
#include "ui/documents/labels_preview.h"
#include "ui/inventory/items_page.h"
#include "ui/widgets/list_view.h"

// zxing-cpp 1.4 answers texts as UTF-8 only when asked to.
#define ZX_USE_UTF8 1
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTextBoundaryFinder>
#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

using core::inventory::BarcodeSymbology;
using ui::documents::LabelJob;
using ui::documents::LabelStyle;

namespace {

// Turns a UTF-8 literal into a QString, so the Arabic, Thai and Devanagari names and combining
// marks arrive intact.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Both pdftoppm's render resolution and the scale in pixels() come from this value; if they
// differed, the crops would miss their labels.
constexpr int kDpi = 300;

// A default Decoded, with empty text and format None, stands for "nothing read"; the blank-slot
// check relies on that.
struct Decoded
{
    QString text;
    ZXing::BarcodeFormat format = ZXing::BarcodeFormat::None;
};

// The barcode a scanner would read in the picture.
Decoded decode(const QImage& image)
{
    // One byte of luminance per pixel, which is the layout ImageFormat::Lum expects below.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    // Only the four symbologies the labels can carry are searched, so a label read as some other
    // format fails the symbology comparison.
    hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::UPCA |
                     ZXing::BarcodeFormat::Code128);
    // Makes the reader scan more thoroughly, which helps on small single-label crops.
    hints.setTryHarder(true);
    // bytesPerLine is passed as the row stride because QImage pads each row to four bytes; for
    // widths that are not a multiple of four, the width alone would shear the rows.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    // A failed read gives the empty Decoded.
    if (!result.isValid())
        return {};
    // result.text() is UTF-8 because ZX_USE_UTF8 is defined above.
    return {QString::fromStdString(result.text()), result.format()};
}

// Maps the app's symbology enum to zxing's format. None, and any value the switch does not return
// for, gives BarcodeFormat::None, the same format a failed decode reports.
ZXing::BarcodeFormat formatOf(BarcodeSymbology symbology)
{
    switch (symbology) {
    case BarcodeSymbology::Ean13:
        return ZXing::BarcodeFormat::EAN13;
    case BarcodeSymbology::Ean8:
        return ZXing::BarcodeFormat::EAN8;
    case BarcodeSymbology::UpcA:
        return ZXing::BarcodeFormat::UPCA;
    case BarcodeSymbology::Code128:
        return ZXing::BarcodeFormat::Code128;
    case BarcodeSymbology::None:
        break;
    }
    return ZXing::BarcodeFormat::None;
}

// Page `page` (1-based) of a PDF file as poppler draws it at kDpi.
QImage pdfPage(const QString& pdf, int page, const QString& folder)
{
    // The file name holds only the page number, so renders of different PDFs overwrite one
    // another. Callers keep the returned QImage rather than reading the file again later.
    const QString prefix = QDir(folder).filePath(QStringLiteral("page-%1").arg(page));
    // -f and -l set to the same page render just that page, and -singlefile writes prefix + ".png"
    // with no page suffix, which is the path loaded below.
    const QString out = pdf_tools::run(QStringLiteral("pdftoppm"),
                                       {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-f"),
                                        QString::number(page), QStringLiteral("-l"), QString::number(page),
                                        QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    // Output beginning with '<' is only logged here; a missing render shows up as a null QImage,
    // which everyLabelDecodes checks.
    if (out.startsWith(u'<'))
        qWarning("%s", qPrintable(out));
    return QImage(prefix + QStringLiteral(".png"));
}

QRect pixels(const QRectF& points)
{
    // Points to pixels: 300 / 72 ≈ 4.167, so a label at (36, 36) measuring 144 x 72 pt becomes
    // (150, 150) measuring 600 x 300 px.
    const double scale = kDpi / 72.0;
    // toAlignedRect rounds outward to whole pixels, so the crop never clips the label's edge.
    return QRectF(points.topLeft() * scale, points.size() * scale).toAlignedRect();
}

// KORVANE_LABEL_PICTURES names a folder to keep pictures of label pages in, for looking at them.
void keepPicture(const QImage& image, const QString& name)
{
    // When the variable is unset or empty, nothing is saved.
    const QString folder = qEnvironmentVariable("KORVANE_LABEL_PICTURES");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

// Lets LabelStyle be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(LabelStyle)

// Label sheets and roll labels as PDF files, drawn back by poppler at 300 dots per inch and read by a
// barcode decoder label by label; the name cut to its label between graphemes; the labels dialog opened
// from the items list.
class TestLabelsPdf : public QObject
{
    Q_OBJECT

private:
    // Outlives each test function, so every PDF and render written during the run stays in one
    // folder until the test object is destroyed.
    std::unique_ptr<support::TempFolder> m_out;

    // What seed() hands back: the ids to ask for, with the foreign item's id among them.
    struct Seeded
    {
        QStringList ids;   // every item asked for, the other business's among them
        QString otherItem; // the other business's item
    };

    // Items with every kind of code in one business, and an item of a second business.
    static Seeded seed(InventoryFixture& f)
    {
        Seeded seeded;
        // Ids are appended in creation order, and that order is the order the expected code lists
        // in everyLabelDecodes rely on.
        auto item = [&](const char* name, QJsonObject fields) {
            seeded.ids << f.product(s(name), 0, fields);
        };
        // A 13-digit code, expected to decode as EAN-13.
        item("Green tea 250 g", {{s("barcode"), s("4006381333931")}, {s("salePrice"), 3.49}});
        // Eight digits, expected as EAN-8.
        item("Cough syrup", {{s("barcode"), s("96385074")}, {s("salePrice"), 7.5}});
        // Twelve digits, expected as UPC-A. The long name is what textsReadBack expects to see cut
        // with an ellipsis, and the unit gives the "$4.00 / kg" price.
        item("Basmati rice, aged two years, long grain, from the foothills of the Himalayas",
             {{s("barcode"), s("036000291452")}, {s("salePrice"), 4}, {s("unit"), s("kg")}});
        // Letters and a hyphen, expected as Code128. The pack fields give the unit price "$5.00 /
        // pack of 4 pcs", that is 4 × 1.25.
        item("Shop-coded batteries", {{s("barcode"), s("KRV-000123")},
                                      {s("salePrice"), 1.25},
                                      {s("packSize"), 4},
                                      {s("packUnit"), s("pack")}});
        // Differs from the tea's code only in its last digit, yet the expected kinds list it as
        // Code128, not EAN-13.
        item("Mistyped barcode", {{s("barcode"), s("4006381333932")}, {s("salePrice"), 2}});
        item("شاي أخضر", {{s("barcode"), s("5012345678900")}, {s("salePrice"), 5}});
        // Has a SKU but no barcode, so it prints only when the SKU is asked for.
        item("Loose nails", {{s("sku"), s("NAIL-40")}, {s("salePrice"), 0.1}});
        // Has no code of any kind, so it never gets a label.
        item("Unmarked bowl", {{s("salePrice"), 9}});
        // Created under kOther, so reads made for kBusiness must leave it out.
        seeded.otherItem = f.product(s("Other shop's coffee"), 0, {{s("barcode"), s("5901234123457")}},
                                     InventoryFixture::kOther);
        // Put in third place so the foreign id sits among the business's own ids rather than at an
        // end.
        seeded.ids.insert(2, seeded.otherItem);
        return seeded;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Made before the skip checks; a QSKIP in initTestCase skips every test function of the
        // class.
        m_out = std::make_unique<support::TempFolder>();
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty() || !pdf_tools::available())
            QSKIP("poppler-utils (pdftoppm, pdfinfo) is not installed");
        if (!QFontDatabase::families().contains(QStringLiteral("Noto Sans")))
            QSKIP("the Noto fonts are not installed");
    }

    // Every barcode on every label decodes back to its item's code, as the symbology the code asks for:
    // each stock and both styles, two copies of each item from the third label of a sheet. The other
    // business's item and the item without any code print nothing; the SKU prints when asked.
    void everyLabelDecodes_data()
    {
        // One row per stock and style, built from labelStocks(), so adding a stock adds its rows
        // here.
        QTest::addColumn<QString>("stock");
        QTest::addColumn<LabelStyle>("style");
        for (const core::inventory::LabelStock& stock : core::inventory::labelStocks()) {
            QTest::addRow("%s shelf-edge", qPrintable(stock.id)) << stock.id << LabelStyle::ShelfEdge;
            QTest::addRow("%s sticker", qPrintable(stock.id)) << stock.id << LabelStyle::Sticker;
        }
    }
    void everyLabelDecodes()
    {
        QFETCH(QString, stock);
        QFETCH(LabelStyle, style);
        InventoryFixture f;
        const Seeded seeded = seed(f);
        const auto items =
            core::inventory::readLabelItems(f.adapter(), InventoryFixture::kBusiness, seeded.ids);
        const auto money = core::inventory::readLabelMoney(f.adapter(), InventoryFixture::kBusiness);
        QVERIFY(items && money);
        // Nine ids were asked for and eight come back: the other business's item is dropped.
        QCOMPARE(items->size(), 8);
        QList<core::inventory::LabelText> texts;
        for (const core::inventory::LabelItem& item : *items)
            texts << core::inventory::labelTextOf(item, *money, true);
        const core::inventory::LabelStock& kind = core::inventory::labelStock(stock);
        // Two copies of each item, starting at the third label of the first sheet.
        const auto job = ui::documents::makeLabelJob(kind, style, texts, 2, 3);
        QVERIFY2(job, qPrintable(job.error().message));
        // Seven labels: eight items minus the unmarked bowl.
        QCOMPARE(job->labels.size(), 7); // the unmarked bowl has no code
        // 7 labels × 2 copies = 14 placements.
        QCOMPARE(job->placements.size(), 14);
        // Indexed by placement.item, so this list and the next follow the order of job->labels.
        const QStringList expectedCodes{s("4006381333931"), s("96385074"),      s("036000291452"),
                                        s("KRV-000123"),    s("4006381333932"), s("5012345678900"),
                                        s("NAIL-40")};
        const QList<BarcodeSymbology> expectedKinds{BarcodeSymbology::Ean13,   BarcodeSymbology::Ean8,
                                                    BarcodeSymbology::UpcA,    BarcodeSymbology::Code128,
                                                    BarcodeSymbology::Code128, BarcodeSymbology::Ean13,
                                                    BarcodeSymbology::Code128};

        const QString pdf = m_out->file(stock + QStringLiteral(".pdf"));
        const core::Result<int> saved = ui::documents::saveLabelsPdf(*job, pdf);
        QVERIFY2(saved, qPrintable(saved.error().message));
        // saveLabelsPdf reports the number of pages it wrote, and it must agree both with the job
        // and with what pdfinfo counts.
        QCOMPARE(*saved, job->pageCount());
        QCOMPARE(pdf_tools::pages(pdf), job->pageCount());
        // The page is the stock's: A4 for a sheet, the label itself on a roll.
        const QString info = pdf_tools::run(QStringLiteral("pdfinfo"), {pdf});
        // Parses pdfinfo's "Page size: W x H pts" line; a tolerance of one point allows for
        // rounding in the PDF.
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        QVERIFY2(qAbs(size.captured(1).toDouble() - kind.pageSize().width()) < 1.0, qPrintable(info));
        QVERIFY2(qAbs(size.captured(2).toDouble() - kind.pageSize().height()) < 1.0, qPrintable(info));

        // Keyed by the 0-based page; each page is rendered once, and pdftoppm takes 1-based page
        // numbers, hence the + 1.
        QHash<int, QImage> pages;
        for (const core::inventory::LabelPlacement& placement : job->placements) {
            if (!pages.contains(placement.page)) {
                pages.insert(placement.page, pdfPage(pdf, placement.page + 1, m_out->path()));
                QVERIFY(!pages.value(placement.page).isNull());
                if (placement.page == 0)
                    keepPicture(pages.value(0),
                                QStringLiteral("labels-%1-%2")
                                    .arg(stock, style == LabelStyle::Sticker ? s("sticker") : s("shelf")));
            }
            // Only this label's region is decoded, so a neighbouring label's barcode cannot be
            // read in its place.
            const QImage label = pages.value(placement.page).copy(pixels(placement.rect));
            const Decoded read = decode(label);
            const QString where = QStringLiteral("label %1 of page %2 (%3)")
                                      .arg(placement.slot + 1)
                                      .arg(placement.page + 1)
                                      .arg(job->labels.at(placement.item).name);
            QVERIFY2(read.text == expectedCodes.at(placement.item),
                     qPrintable(where + QStringLiteral(" reads '") + read.text + QLatin1Char('\'')));
            QVERIFY2(read.format == formatOf(expectedKinds.at(placement.item)),
                     qPrintable(where + QStringLiteral(" has the wrong symbology")));
        }
        // On a sheet the two labels before the start stay blank.
        if (!kind.roll) {
            for (int slot = 0; slot < 2; ++slot) {
                const QImage blank = pages.value(0).copy(pixels(kind.labelRect(slot)));
                QVERIFY(decode(blank).text.isEmpty());
                const QImage grey = blank.convertToFormat(QImage::Format_Grayscale8);
                // Counts pixels darker than mid-grey, so any ink at all in a skipped slot fails,
                // not just a readable barcode.
                int dark = 0;
                for (int y = 0; y < grey.height(); ++y) {
                    const uchar* line = grey.constScanLine(y);
                    for (int x = 0; x < grey.width(); ++x)
                        dark += line[x] < 128;
                }
                QCOMPARE(dark, 0);
            }
        }
    }

    // The texts of a label come out of the PDF as written: the price in the company currency, the unit
    // price, the name cut with an ellipsis when it is too long for the label.
    void textsReadBack()
    {
        InventoryFixture f;
        const Seeded seeded = seed(f);
        const auto items =
            core::inventory::readLabelItems(f.adapter(), InventoryFixture::kBusiness, seeded.ids);
        const auto money = core::inventory::readLabelMoney(f.adapter(), InventoryFixture::kBusiness);
        QVERIFY(items && money);
        QList<core::inventory::LabelText> texts;
        for (const core::inventory::LabelItem& item : *items)
            texts << core::inventory::labelTextOf(item, *money, false);
        // On this roll each label is its own page, one copy each, so page n holds the nth
        // printable item: 1 tea, 3 rice, 4 batteries.
        const auto job = ui::documents::makeLabelJob(core::inventory::labelStock(s("roll-38x25")),
                                                     LabelStyle::ShelfEdge, texts, 1, 1);
        QVERIFY(job);
        const QString pdf = m_out->file(QStringLiteral("texts.pdf"));
        QVERIFY(ui::documents::saveLabelsPdf(*job, pdf));
        const QString tea = pdf_tools::text(pdf, 1).simplified();
        QVERIFY2(tea.contains(s("Green tea 250 g")) && tea.contains(s("$3.49")), qPrintable(tea));
        const QString rice = pdf_tools::text(pdf, 3).simplified();
        QVERIFY2(rice.contains(s("$4.00 / kg")), qPrintable(rice));
        // U+2026 is the ellipsis; the end of the name, "Himalayas", must be cut away.
        QVERIFY2(rice.contains(s("Basmati rice")) && rice.contains(QChar(0x2026)) &&
                     !rice.contains(s("Himalayas")),
                 qPrintable(rice));
        const QString batteries = pdf_tools::text(pdf, 4).simplified();
        QVERIFY2(batteries.contains(s("$5.00 / pack of 4 pcs")), qPrintable(batteries));
        // Six pages: eight items minus the nails and the bowl.
        QCOMPARE(job->pageCount(), 6); // no SKU asked: the nails and the bowl print nothing
    }

    // The printer gets the stock's page without margins: A4 for a sheet, the label's own size (wider
    // than tall, not turned) for a roll.
    void printerPage_data()
    {
        QTest::addColumn<QString>("stock");
        for (const core::inventory::LabelStock& stock : core::inventory::labelStocks())
            QTest::newRow(qPrintable(stock.id)) << stock.id;
    }
    void printerPage()
    {
        QFETCH(QString, stock);
        // Only the stock is set; prepareLabelPrinter is expected to need nothing else to size the
        // page.
        LabelJob job;
        job.stock = core::inventory::labelStock(stock);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        ui::documents::prepareLabelPrinter(job, printer);
        // The full paper rectangle in points, compared with the stock's page size to within one
        // point.
        const QRectF page = printer.pageLayout().fullRect(QPageLayout::Point);
        QVERIFY2(qAbs(page.width() - job.stock.pageSize().width()) < 1.0,
                 qPrintable(QString::number(page.width())));
        QVERIFY2(qAbs(page.height() - job.stock.pageSize().height()) < 1.0,
                 qPrintable(QString::number(page.height())));
        // No margins and fullPage, so painting starts at the paper's corner, where the label
        // rectangles are measured from.
        QCOMPARE(printer.pageLayout().margins(), QMarginsF(0, 0, 0, 0));
        QVERIFY(printer.fullPage());
    }

    // A name too long for its label ends in "…" after a whole grapheme: a letter keeps its marks, a
    // Thai syllable its vowel and tone marks.
    void nameCutBetweenGraphemes_data()
    {
        QTest::addColumn<QString>("name");
        // Each name is repeated until it is far wider than two lines, so a cut is certain.
        QTest::newRow("Latin with combining accents")
            << s("Cafe\u0301 cre\u0300me bru\u0302le\u0301e ").repeated(6);
        QTest::newRow("Devanagari") << s("क्षत्रिय मिठाई ").repeated(8);
        QTest::newRow("Thai") << s("น้ำปลาแท้ ").repeated(8);
        QTest::newRow("Arabic") << s("شاي أخضر ممتاز ").repeated(8);
        // A single word with no spaces, so the cut cannot fall at a space and must land between
        // two e-plus-accent graphemes.
        QTest::newRow("one long word") << s("e\u0301").repeated(80);
    }
    void nameCutBetweenGraphemes()
    {
        QFETCH(QString, name);
        // Zero lines asked gives an empty list, even with a null device.
        QVERIFY(ui::documents::fitLines(name, QFont(), 10, 0, nullptr).isEmpty()); // no lines asked
        // 72 / 0.0254 dots per metre is 72 dpi, so one point is one pixel and width 120 means 120
        // points.
        QImage device(10, 10, QImage::Format_RGB32);
        device.setDotsPerMeterX(qRound(72 / 0.0254));
        device.setDotsPerMeterY(qRound(72 / 0.0254));
        QFont font;
        // Fallback families cover the Arabic, Devanagari and Thai rows; initTestCase has already
        // checked that Noto Sans is installed.
        font.setFamilies(
            {s("Noto Sans"), s("Noto Naskh Arabic"), s("Noto Sans Devanagari"), s("Noto Sans Thai")});
        font.setPointSizeF(9);
        const double width = 120;
        for (int maxLines : {1, 2}) {
            const QStringList lines = ui::documents::fitLines(name, font, width, maxLines, &device);
            QCOMPARE(lines.size(), maxLines);
            QString last = lines.last();
            QVERIFY2(last.endsWith(QChar(0x2026)), qPrintable(last));
            // Measured on the same device that fitLines used, so the ellipsis must fit within the
            // width.
            QVERIFY(QFontMetricsF(font, &device).horizontalAdvance(last) <= width);
            // Drops the ellipsis, so the remaining text can be located in the name.
            last.chop(1);
            // The text is searched for in the whitespace-collapsed name, because the repeated rows
            // carry a trailing space and spaces in between.
            const QString simplified = name.simplified();
            const qsizetype start = simplified.indexOf(last);
            QVERIFY2(start >= 0, qPrintable(last));
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, simplified);
            // The cut lies just after the last kept character; a position that is not a grapheme
            // boundary would mean a mark had been split from its base.
            finder.setPosition(start + last.size());
            QVERIFY2(finder.isAtBoundary(),
                     qPrintable(QStringLiteral("cut inside a grapheme after '%1'").arg(last)));
        }
        // A short name stays whole.
        const QStringList whole = ui::documents::fitLines(s("Tea"), font, width, 2, &device);
        QCOMPARE(whole, QStringList{s("Tea")});
    }

    // From the items list: several items chosen, "Print labels", the dialog says which items have no
    // code, offers their SKU, follows every choice in its preview and count, and saves a PDF of the roll.
    void dialogFromTheItemsList()
    {
        SignedInRoot app;
        QVERIFY(app.start());
        // An author stamp from the signed-in organisation and an empty second value are all that
        // createItem needs here.
        const core::inventory::InventoryContext context{*app.root().organisation()->authorStamp(), QString()};
        auto create = [&](const char* name, QJsonObject fields) {
            fields.insert(s("name"), s(name));
            const auto id = core::inventory::createItem(app.adapter(), context, fields, false);
            // A failed create gives an empty id instead of stopping the test.
            return id ? *id : QString();
        };
        // Only the tea has a barcode; the nails have only a SKU and the bowl nothing, which drives
        // the dialog's skipped list.
        const QString tea = create("Assam tea", {{s("barcode"), s("4006381333931")}, {s("salePrice"), 3.49}});
        create("Loose nails", {{s("sku"), s("NAIL-40")}});
        create("Unmarked bowl", {});
        auto* page = app.open<ui::inventory::ItemsPage>(QStringLiteral("/items"));
        QVERIFY(page);
        // The list loads asynchronously; wait up to five seconds for all three rows.
        QVERIFY(QTest::qWaitFor([&] { return page->list()->model()->rowCount() == 3; }, 5000));
        QVERIFY(!page->labelsButton()->isEnabled()); // nothing chosen yet
        page->list()->setFocus();
        page->list()->selectAll();
        // QTRY because the button follows the selection change, which may arrive after the current
        // event.
        QTRY_VERIFY(page->labelsButton()->isEnabled());
        QCOMPARE(page->selectedItemIds().size(), 3);

        // Set only at the end of the handler, so a handler that never ran or returned early fails
        // the check after the click.
        bool checked = false;
        // Registered before the click at the bottom, which is what opens the dialog.
        SignedInRoot::whenDialog<ui::documents::LabelsDialog>([&](ui::documents::LabelsDialog* dialog) {
            // Rejecting on every exit, including a failed QVERIFY that returns from the lambda,
            // lets the click return so the test can go on.
            auto done = qScopeGuard([&] { dialog->reject(); });
            QVERIFY(dialog->skippedLabel()->isVisible());
            QVERIFY2(dialog->skippedLabel()->text().contains(s("Loose nails")) &&
                         dialog->skippedLabel()->text().contains(s("Unmarked bowl")),
                     qPrintable(dialog->skippedLabel()->text()));
            QVERIFY(dialog->skuBox()->isVisible());
            // At first only the tea can print.
            QCOMPARE(dialog->summaryLabel()->text(), s("1 label on 1 page"));
            QCOMPARE(dialog->focusWidget(), dialog->stockBox());
            // It fits the room the screen has for windows (800 x 600 on the test platform).
            const QSize room = dialog->screen()->availableGeometry().size();
            QVERIFY2(dialog->width() <= room.width() && dialog->height() <= room.height(),
                     qPrintable(QStringLiteral("%1 x %2").arg(dialog->width()).arg(dialog->height())));
            keepPicture(dialog->grab().toImage(), s("labels-dialog-small"));

            // With the SKU offered, the nails can print, leaving only the bowl listed as skipped.
            dialog->skuBox()->setChecked(true);
            QVERIFY2(dialog->skippedLabel()->text().startsWith(s("1 item has")) &&
                         !dialog->skippedLabel()->text().contains(s("Loose nails")),
                     qPrintable(dialog->skippedLabel()->text()));
            // Two printable items × 3 copies = 6 labels.
            dialog->copiesBox()->setValue(3);
            QCOMPARE(dialog->summaryLabel()->text(), s("6 labels on 1 page"));
            // Starting at slot 22 leaves three labels on the first sheet, so three of the six move
            // to a second page.
            dialog->startBox()->setValue(22); // three labels left on the first sheet
            QCOMPARE(dialog->summaryLabel()->text(), s("6 labels on 2 pages"));
            QCOMPARE(dialog->pageLabel()->text(), s("Page 1 of 2"));
            // The next-page button is found by its object name.
            QTest::mouseClick(dialog->findChild<QPushButton*>(s("labelNextPage")), Qt::LeftButton);
            QCOMPARE(dialog->page(), 1);
            QCOMPARE(dialog->pageLabel()->text(), s("Page 2 of 2"));
            // Enlarged so the kept picture shows the sheet preview at a readable size.
            dialog->resize(1000, 760);
            const QImage shot = dialog->grab().toImage();
            QVERIFY(!dialog->preview()->pageImage().isNull());
            keepPicture(shot, s("labels-dialog-sheet"));

            // On a roll there is no start slot, and each label is its own page, so 6 labels make 6
            // pages.
            dialog->stockBox()->setCurrentIndex(dialog->stockBox()->findData(s("roll-58x40")));
            QVERIFY(!dialog->startBox()->isEnabled());
            QCOMPARE(dialog->summaryLabel()->text(), s("6 labels on 6 pages"));
            keepPicture(dialog->grab().toImage(), s("labels-dialog-roll"));
            QVERIFY(dialog->saveButton()->isEnabled());
            const QString pdf = m_out->file(QStringLiteral("dialog.pdf"));
            // Saved directly to a path; the toast must show that path with native separators.
            const core::Result<int> saved = dialog->savePdf(pdf);
            QVERIFY2(saved, qPrintable(saved.error().message));
            QCOMPARE(pdf_tools::pages(pdf), 6);
            QVERIFY(app.toasted(s("Labels saved to ") + QDir::toNativeSeparators(pdf)));
            // The tea's copies come first and the nails' last, so page 1 must read the tea's
            // barcode and page 6 the nails' SKU.
            const Decoded first = decode(pdfPage(pdf, 1, m_out->path()));
            QCOMPARE(first.text, s("4006381333931"));
            const Decoded last = decode(pdfPage(pdf, 6, m_out->path()));
            QCOMPARE(last.text, s("NAIL-40"));
            checked = true;
        });
        QTest::mouseClick(page->labelsButton(), Qt::LeftButton);
        QVERIFY(checked);
        Q_UNUSED(tea);
    }

    // Ids of another business's items print nothing: the dialog reads the acting business's items only.
    void anotherBusinessItemPrintsNothing()
    {
        SignedInRoot app;
        QVERIFY(app.start());
        const core::inventory::InventoryContext context{*app.root().organisation()->authorStamp(), QString()};
        const auto own = core::inventory::createItem(
            app.adapter(), context, {{s("name"), s("Assam tea")}, {s("barcode"), s("4006381333931")}}, false);
        QVERIFY(own);
        const QString other = InventoryFixture::newId();
        // Written straight into the table under kOther, so the item exists but belongs to another
        // business.
        support::mustQuery(
            app.db(),
            s("INSERT INTO items (id, user_id, name, barcode, unit, sale_price, type, is_active) "
              "VALUES (?, ?, 'Other shop''s coffee', '5901234123457', 'pcs', 4, 'product', 1)"),
            {other, InventoryFixture::kOther});
        auto* page = app.open<ui::inventory::ItemsPage>(QStringLiteral("/items"));
        QVERIFY2(page,
                 app.root().currentPage() ? app.root().currentPage()->metaObject()->className() : "none");

        // The dialog is built directly with the foreign id first; only the business's own item may
        // become a label.
        ui::documents::LabelsDialog both(page->context(), {other, *own});
        QVERIFY(both.job());
        QCOMPARE(both.job()->labels.size(), 1);
        QCOMPARE(both.job()->labels.first().itemId, *own);
        QCOMPARE(both.summaryLabel()->text(), s("1 label on 1 page"));

        // With only the foreign id there is no job, an error text is shown, and neither saving nor
        // printing is offered.
        ui::documents::LabelsDialog theirs(page->context(), {other});
        QVERIFY(!theirs.job());
        QCOMPARE(theirs.errorLabel()->text(),
                 s("None of the chosen items has a barcode that can be printed."));
        QVERIFY(!theirs.saveButton()->isEnabled());
        QVERIFY(!theirs.printButton()->isEnabled());
    }
};

// QTEST_MAIN supplies main() and the application; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestLabelsPdf)
#include "tst_labels_pdf.moc"
