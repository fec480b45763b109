#include "core/documents/document_sources.h"
#include "core/i18n/catalog.h"
#include "core/i18n/languages.h"
#include "core/money/money.h"
#include "core/purchases/purchase_operations.h"
#include "core/sales/sales_fixture.h"
#include "core/settings/company_settings.h"
#include "pdf_tools.h"
#include "ui/documents/document_output.h"
#include "ui/documents/document_renderer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

using core::documents::DocumentModel;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Text as pdftotext writes it, made comparable: the Arabic presentation forms the glyphs map to read as
// their letters (NFKC), the embedding marks around right-to-left runs go, and blanks (line breaks inside
// a cell, no-break spaces) become one blank.
QString flat(QString text)
{
    text = text.normalized(QString::NormalizationForm_KC);
    static const QRegularExpression marks(QStringLiteral("[\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    text.remove(marks);
    return text.simplified();
}

// Texts whose drawn glyphs the PDF cannot map back to their letters: Qt's PDF writer maps each glyph
// to a character through the font's own character map only, so a glyph made of several letters (the
// Arabic lam-alef, Devanagari conjuncts and the pre-base vowel sign i, most Tamil syllables) reads back
// without them. The pages show them right (looked at as pictures); reading them back is an expected
// failure, so a Qt that maps them shows up as a pass to update here.
bool readsBackLossy(const QString& text)
{
    static const QRegularExpression lossy(QStringLiteral(
        "[\\x{0B80}-\\x{0BFF}\\x{094D}\\x{093F}]|\\x{0644}[\\x{0622}\\x{0623}\\x{0625}\\x{0627}]"));
    return lossy.match(text).hasMatch();
}

// The line names of the invoice every language prints: Latin, Arabic, Tamil, Japanese and Hindi.
const QStringList& lineNames()
{
    static const QStringList names{
        s("Paracetamol 500mg"), s("Cough syrup"), s("شاي أخضر"), s("அரிசி"), s("緑茶"), s("चाय")};
    return names;
}

} // namespace

// Sale invoices as PDF files, made from the stored invoice and read back with poppler's tools: every
// document language, a long invoice over many pages, and the fallbacks for bad input.
class TestDocumentPdf : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SalesFixture> m_f;
    std::unique_ptr<support::TempFolder> m_out;
    QString m_invoice;
    QString m_long; // the 500-line invoice, made once

    QString file(const QString& name) const { return m_out->file(name); }

    DocumentModel model(const QString& id, const QString& language = s("en"),
                        const QString& business = SalesFixture::kBusiness, const QString& design = {})
    {
        const auto built = core::documents::loadDocumentModel(m_f->adapter(), business, QString(),
                                                              s("sale-invoice"), id, language, design);
        if (!built)
            qFatal("loadDocumentModel: %s", qPrintable(built.error().message));
        return *built;
    }

    // The stored money of an invoice, formatted as documents write it.
    QString stored(const QString& id, const char* column, const DocumentModel& m)
    {
        const double value =
            m_f->value(QStringLiteral("SELECT %1 FROM sale_invoices WHERE id = ?").arg(QLatin1String(column)),
                       {id})
                .toDouble();
        return flat(
            core::documents::formatDocumentMoney(core::money::toMinor(value, m.unit), m.money, m.unit));
    }

    QString saleInvoice(const QList<core::sales::SaleLineInput>& lines, const QString& business,
                        const QString& party, double paid)
    {
        core::sales::SaleInvoiceInput input = m_f->invoice(party, lines);
        input.discount = core::documents::DocumentDiscount::ofAmount(3.33);
        if (paid > 0)
            input.payment = {s("partial"), paid};
        const core::Result<QString> id =
            core::sales::createInvoice(m_f->adapter(), SalesFixture::context(business), input);
        if (!id)
            qFatal("createInvoice: %s", qPrintable(id.error().message));
        return *id;
    }

    // The 500-line invoice, made once.
    QString longInvoice()
    {
        if (m_long.isEmpty()) {
            QList<core::sales::SaleLineInput> lines;
            for (int i = 1; i <= 500; ++i)
                lines << freeLine(QStringLiteral("Line %1").arg(i, 3, 10, QLatin1Char('0')), 1 + i % 3,
                                  1 + i * 0.01);
            m_long = saleInvoice(lines, SalesFixture::kBusiness, m_f->party(s("Bulk Buyer")), 0);
        }
        return m_long;
    }

    static core::sales::SaleLineInput freeLine(const QString& name, double quantity, double price,
                                               double discount = 0, double tax = 0)
    {
        core::sales::SaleLineInput line = SalesFixture::line(QString(), quantity, price, discount, tax);
        line.itemName = name;
        return line;
    }

private Q_SLOTS:
    // KORVANE_DOCUMENT_PDFS names a folder to keep the PDFs made in, for looking at the pages.
    void cleanupTestCase()
    {
        const QString keep = qEnvironmentVariable("KORVANE_DOCUMENT_PDFS");
        if (keep.isEmpty() || !m_out)
            return;
        QDir().mkpath(keep);
        for (const QString& name : QDir(m_out->path()).entryList({s("*.pdf")}, QDir::Files)) {
            QFile::remove(QDir(keep).filePath(name));
            QFile::copy(m_out->file(name), QDir(keep).filePath(name));
        }
    }

    void initTestCase()
    {
        if (!pdf_tools::available())
            QSKIP("poppler-utils (pdftotext, pdffonts) is not installed");
        m_f = std::make_unique<SalesFixture>();
        m_out = std::make_unique<support::TempFolder>();
        QVERIFY(core::settings::updateCompanySettings(m_f->adapter(), SalesFixture::kBusiness,
                                                      {{s("name"), s("Asha Traders")},
                                                       {s("contactPhone"), s("0300 1234567")},
                                                       {s("taxId"), s("1234567-8")},
                                                       {s("addressStreet"), s("1 Main Road")},
                                                       {s("addressCity"), s("Lahore")}}));
        const QString party = m_f->party(s("Ravi Kumar"));
        m_invoice =
            saleInvoice({freeLine(lineNames()[0], 2, 50, 10, 5), freeLine(lineNames()[1], 1, 100, 0, 10),
                         freeLine(lineNames()[2], 3, 12.5), freeLine(lineNames()[3], 1, 7.25),
                         freeLine(lineNames()[4], 2, 3.1), freeLine(lineNames()[5], 1, 9.99)},
                        SalesFixture::kBusiness, party, 50);
    }

    // For each of the document languages: the labels in that language (English where its catalog has
    // none), every line's text, the stored totals to the cent, and every font embedded.
    void everyLanguage_data()
    {
        QTest::addColumn<QString>("language");
        for (const core::i18n::Language& language : core::i18n::languages())
            QTest::newRow(qPrintable(language.code)) << language.code;
    }
    void everyLanguage()
    {
        QFETCH(QString, language);
        const DocumentModel m = model(m_invoice, language);
        const QString path = file(language + s(".pdf"));
        const core::Result<int> saved = ui::documents::saveDocumentPdf(m, path);
        QVERIFY2(saved, qPrintable(saved ? QString() : saved.error().message));
        QCOMPARE(pdf_tools::pages(path), *saved);
        const QString text = flat(pdf_tools::text(path));

        const core::i18n::Catalog& catalog = core::i18n::applicationCatalog();
        QStringList expected = lineNames();
        for (const char* key : {"pdf:title.saleInvoice", "pdf:columns.item", "pdf:columns.amount",
                                "pdf:totals.total", "pdf:party.billTo"})
            expected << catalog.translateIn(language, QLatin1String(key));
        QStringList lossy;
        for (const QString& wanted : expected) {
            if (readsBackLossy(wanted))
                lossy << wanted;
            else
                QVERIFY2(text.contains(wanted),
                         qPrintable(QStringLiteral("\"%1\" missing in:\n%2").arg(wanted, text)));
        }
        for (const char* column : {"total", "tax_amount", "amount_paid", "amount_due"}) {
            const QString amount = stored(m_invoice, column, m);
            QVERIFY2(text.contains(amount),
                     qPrintable(QStringLiteral("%1 %2 missing").arg(QLatin1String(column), amount)));
        }
        const QList<pdf_tools::Font> fonts = pdf_tools::fonts(path);
        QVERIFY(!fonts.isEmpty());
        for (const pdf_tools::Font& font : fonts)
            QVERIFY2(font.embedded, qPrintable(font.name));

        bool allBack = true;
        for (const QString& wanted : std::as_const(lossy))
            allBack = allBack && text.contains(wanted);
        QEXPECT_FAIL("", "glyphs of several letters read back without them (see readsBackLossy)", Continue);
        QVERIFY2(allBack, qPrintable(lossy.join(QLatin1Char(' '))));
    }

    // Right-to-left text reads back in logical order: the words of the Arabic labels as written, and the
    // Latin and the amounts beside them left to right.
    void arabicReadsInLogicalOrder()
    {
        const DocumentModel m = model(m_invoice, s("ar"));
        QCOMPARE(m.dir, s("rtl"));
        const QString path = file(s("ar-order.pdf"));
        QVERIFY(ui::documents::saveDocumentPdf(m, path));
        const QString text = flat(pdf_tools::text(path));
        // Two-word labels: a reversed reading would give "إلى فاتورة" and "الصنف اسم".
        QVERIFY2(text.contains(s("فاتورة إلى")), qPrintable(text));
        QVERIFY2(text.contains(s("اسم الصنف")), qPrintable(text));
        QVERIFY2(text.contains(s("شاي أخضر")), qPrintable(text));
        QVERIFY2(text.contains(s("Paracetamol 500mg")), qPrintable(text));
        QVERIFY2(text.contains(stored(m_invoice, "total", m)), qPrintable(text));
    }

    // 500 lines in each page layout: more than one page, the table header on each, the running amount
    // carried from the foot of a page to the head of the next, every line exactly once, the totals once
    // at the end.
    void longInvoicePaginates_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<QString>("layout");
        for (const char* design : {"classic", "modern", "minimal", "tax", "compact-a5"}) {
            const QString id = QLatin1String(design);
            QTest::newRow(design) << id << id.section(QLatin1Char('-'), 0, 0);
        }
    }
    void longInvoicePaginates()
    {
        QFETCH(QString, design);
        QFETCH(QString, layout);
        const QString id = longInvoice();
        const DocumentModel m = model(id, s("en"), SalesFixture::kBusiness, design);
        QCOMPARE(m.layout, layout);
        const QString path = file(s("long-") + design + s(".pdf"));
        const core::Result<int> pages = ui::documents::saveDocumentPdf(m, path);
        QVERIFY(pages);
        QVERIFY2(*pages > 1, qPrintable(QString::number(*pages)));
        QCOMPARE(pdf_tools::pages(path), *pages);

        QString all;
        QString lastCarried;
        qint64 running = 0; // the amounts of the lines on the pages so far
        const QRegularExpression lineName(s("Line (\\d{3})"));
        for (int page = 1; page <= *pages; ++page) {
            const QString text = flat(pdf_tools::text(path, page));
            all += text + QLatin1Char('\n');
            for (auto it = lineName.globalMatch(text); it.hasNext();)
                running += m.rows.at(it.next().captured(1).toInt() - 1).amountMinor;
            QVERIFY2(text.contains(s("Item name")) && text.contains(s("Amount")), qPrintable(text));
            QCOMPARE(text.contains(s("Carried forward")), page < *pages);
            QCOMPARE(text.contains(s("Brought forward")), page > 1);
            QVERIFY2(text.contains(QStringLiteral("%1 / %2").arg(page).arg(*pages)), qPrintable(text));
            if (page > 1) {
                // What the previous page carried is what this one brings (a layout without cell borders
                // may read the column headings in between).
                const QRegularExpression brought(s("Brought forward\\D*?(\\$[0-9,.]+)"));
                QCOMPARE(brought.match(text).captured(1), lastCarried);
            }
            if (page < *pages) {
                const QRegularExpression carried(s("Carried forward\\D*?(\\$[0-9,.]+)"));
                lastCarried = carried.match(text).captured(1);
                // What a page carries is the sum of the lines printed up to its foot.
                QCOMPARE(lastCarried, flat(core::documents::formatDocumentMoney(running, m.money, m.unit)));
            }
            QCOMPARE(text.contains(s("Sub Total")), page == *pages);
        }
        for (int i = 1; i <= 500; ++i) {
            const QString name = QStringLiteral("Line %1").arg(i, 3, 10, QLatin1Char('0'));
            QCOMPARE(all.count(name), 1);
        }
        QCOMPARE(all.count(s("Sub Total")), 1);
        QVERIFY(all.contains(stored(id, "total", m)));
        qint64 sum = 0;
        for (const core::documents::ModelRow& row : m.rows)
            sum += row.amountMinor;
        QCOMPARE(m.itemTotals.amountMinor, sum);
    }

    // The tax layout's tax IDs and its tax by rate: each rate's taxable amount and tax, printed to the cent,
    // the taxes adding up to the stored tax and each rate's taxable amount and tax to the stored amounts of
    // its lines; the classic design prints no such table.
    void taxBreakdown()
    {
        const QString id =
            saleInvoice({freeLine(s("Five"), 3, 33.33, 10, 5), freeLine(s("Ten"), 2, 19.99, 0, 10),
                         freeLine(s("Eighteen"), 1, 7.77, 5, 18), freeLine(s("Free"), 4, 2.5),
                         freeLine(s("Ten again"), 1, 0.99, 0, 10)},
                        SalesFixture::kBusiness, m_f->party(s("Tax Buyer")), 0);
        DocumentModel m = model(id, s("en"), SalesFixture::kBusiness, s("tax"));
        m.party.taxId = s("Tax ID: 99-PARTY");
        QCOMPARE(m.taxBreakdown.size(), 3);
        const QString path = file(s("tax-breakdown.pdf"));
        QVERIFY(ui::documents::saveDocumentPdf(m, path));
        const QString text = flat(pdf_tools::text(path));
        QVERIFY2(text.contains(s("Tax Breakdown")), qPrintable(text));
        // The tax layout prints both tax IDs in a bar of their own, the party's after its heading.
        QVERIFY2(text.contains(s("Bill To - Tax ID: 99-PARTY")), qPrintable(text));
        QCOMPARE(text.count(s("Tax ID: 1234567-8")), 1);
        qint64 taxes = 0;
        for (const core::documents::ModelTaxRate& rate : m.taxBreakdown) {
            const QString row =
                flat(rate.rate + QLatin1Char(' ') + rate.taxable + QLatin1Char(' ') + rate.tax);
            QVERIFY2(text.contains(row), qPrintable(row + s(" missing in:\n") + text));
            const double stored = m_f->value(s("SELECT SUM(amount) FROM sale_invoice_items WHERE invoice_id "
                                               "= ? AND tax_percent = ?"),
                                             {id, rate.percent})
                                      .toDouble();
            QCOMPARE(rate.taxableMinor + rate.taxMinor, core::money::toMinor(stored, m.unit));
            taxes += rate.taxMinor;
        }
        const double storedTax =
            m_f->value(s("SELECT tax_amount FROM sale_invoices WHERE id = ?"), {id}).toDouble();
        QCOMPARE(taxes, core::money::toMinor(storedTax, m.unit));

        const DocumentModel classic = model(id, s("en"), SalesFixture::kBusiness, s("classic"));
        QVERIFY(classic.taxBreakdown.isEmpty());
        const QString classicPath = file(s("no-tax-breakdown.pdf"));
        QVERIFY(ui::documents::saveDocumentPdf(classic, classicPath));
        QVERIFY(!pdf_tools::text(classicPath).contains(s("Tax Breakdown")));
    }

    // The design's background is drawn under every page, and the signature and stamp images with the
    // signature: each shows in the PDF as an image of its own size.
    void designImages()
    {
        auto png = [](int width, int height) {
            QImage image(width, height, QImage::Format_RGB32);
            image.fill(Qt::gray);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes;
        };
        DocumentModel m = model(longInvoice()); // several pages
        m.background = png(61, 87);
        m.signature = true;
        m.signatureImage = png(47, 13);
        m.stamp = png(29, 29);
        const QString path = file(s("images.pdf"));
        const core::Result<int> pages = ui::documents::saveDocumentPdf(m, path);
        QVERIFY(pages && *pages > 1);
        QMap<int, QStringList> sizes; // by page
        for (const QString& line :
             pdf_tools::run(s("pdfimages"), {s("-list"), path}).split(QLatin1Char('\n'))) {
            const QStringList fields = line.simplified().split(QLatin1Char(' '));
            if (fields.size() > 4 && fields[2] == s("image"))
                sizes[fields[0].toInt()] << fields[3] + QLatin1Char('x') + fields[4];
        }
        for (int page = 1; page <= *pages; ++page)
            QVERIFY2(sizes.value(page).contains(s("61x87")), qPrintable(QString::number(page)));
        QVERIFY(sizes.value(*pages).contains(s("47x13")));
        QVERIFY(sizes.value(*pages).contains(s("29x29")));

        // Without a background nothing is under the pages; the stamp prints also without a signature.
        m.background.clear();
        m.signature = false;
        const QString plain = file(s("no-background.pdf"));
        QVERIFY(ui::documents::saveDocumentPdf(m, plain));
        const QString list = pdf_tools::run(s("pdfimages"), {s("-list"), plain});
        QVERIFY2(!list.contains(s(" 61 ")) && !list.contains(s(" 47 ")), qPrintable(list));
        QVERIFY2(list.contains(s(" 29 ")), qPrintable(list));
        QVERIFY(!pdf_tools::text(plain).contains(s("Authorized Signatory")));
    }

    // A purchase prints as an order while it is ordered (with its delivery date, nothing received) and as a
    // purchase invoice once received, the supplier heading the party and the figures as stored.
    void purchases_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("paidRows");
        QTest::newRow("ordered") << s("ordered") << s("PURCHASE ORDER") << false;
        QTest::newRow("received") << s("received") << s("PURCHASE INVOICE") << true;
    }
    void purchases()
    {
        QFETCH(QString, status);
        QFETCH(QString, title);
        QFETCH(bool, paidRows);
        core::sales::NewParty supplier;
        supplier.fields.name = s("Medico Supplies");
        supplier.fields.type = s("supplier");
        const auto supplierId =
            core::sales::createCustomer(m_f->adapter(), SalesFixture::kBusiness, supplier);
        QVERIFY(supplierId);
        core::purchases::PurchaseHeaderInput header;
        header.supplierId = *supplierId;
        header.date = s("2026-08-30");
        header.status = status;
        header.expectedDeliveryDate = s("2026-09-05");
        header.discountAmount = 1.5;
        if (paidRows) {
            header.initialPaymentStatus = s("partial");
            header.initialAmountPaid = 20;
        }
        core::purchases::PurchaseLineInput line;
        line.itemName = s("Bandage roll");
        line.quantity = 4;
        line.unitPrice = 12.35;
        line.taxPercent = 5;
        core::purchases::PurchaseContext context{{SalesFixture::kBusiness, s("user-1"), s("Asha Rao")}};
        const auto created = core::purchases::createOrder(m_f->adapter(), context, header, {line});
        QVERIFY2(created, qPrintable(created ? QString() : created.error().message));

        const auto built = core::documents::loadDocumentModel(m_f->adapter(), SalesFixture::kBusiness,
                                                              QString(), s("purchase"), created->id, s("en"));
        QVERIFY(built);
        const QString path = file(status + s("-purchase.pdf"));
        QVERIFY(ui::documents::saveDocumentPdf(*built, path));
        const QString text = flat(pdf_tools::text(path));
        QVERIFY2(text.contains(title) && text.contains(s("Supplier")) && text.contains(s("Medico Supplies")),
                 qPrintable(text));
        QCOMPARE(text.contains(s("Delivery Date")), !paidRows);
        QCOMPARE(text.contains(s("Received")), paidRows);
        for (const char* column : {"subtotal", "total", "tax_amount", "discount_amount"}) {
            const double value = m_f->value(QStringLiteral("SELECT %1 FROM purchase_invoices WHERE id = ?")
                                                .arg(QLatin1String(column)),
                                            {created->id})
                                     .toDouble();
            const QString amount = flat(core::documents::formatDocumentMoney(
                core::money::toMinor(value, built->unit), built->money, built->unit));
            QVERIFY2(text.contains(amount),
                     qPrintable(QStringLiteral("%1 %2 in %3").arg(QLatin1String(column), amount, text)));
        }
        if (paidRows) {
            QVERIFY(text.contains(s("$20.00")));
            const double due =
                m_f->value(s("SELECT amount_due FROM purchase_invoices WHERE id = ?"), {created->id})
                    .toDouble();
            QVERIFY(due > 0);
            QVERIFY(text.contains(flat(core::documents::formatDocumentMoney(
                core::money::toMinor(due, built->unit), built->money, built->unit))));
        }
    }

    // A logo that is not an image prints without it; a business without a company row prints the
    // default seller name; another business's invoice is not found.
    void fallbacks()
    {
        QVERIFY(core::settings::updateCompanySettings(
            m_f->adapter(), SalesFixture::kBusiness,
            {{s("logoUrl"), s("data:image/png;base64,bm90IGFuIGltYWdl")}}));
        DocumentModel m = model(m_invoice);
        QVERIFY(!m.seller.logo.isEmpty());
        const QString logoPath = file(s("bad-logo.pdf"));
        QVERIFY(ui::documents::saveDocumentPdf(m, logoPath));
        QVERIFY(flat(pdf_tools::text(logoPath)).contains(s("Asha Traders")));
        QVERIFY(core::settings::updateCompanySettings(m_f->adapter(), SalesFixture::kBusiness,
                                                      {{s("logoUrl"), QJsonValue()}}));

        const QString other = saleInvoice({freeLine(s("Tea"), 1, 5)}, SalesFixture::kOther,
                                          m_f->party(s("Other customer"), 0, SalesFixture::kOther), 0);
        const QString path = file(s("no-company.pdf"));
        QVERIFY(ui::documents::saveDocumentPdf(model(other, s("en"), SalesFixture::kOther), path));
        const QString text = flat(pdf_tools::text(path));
        QVERIFY2(text.contains(s("Your Company Name")), qPrintable(text));
        QVERIFY(!text.contains(s("Asha Traders")));

        const auto foreign = core::documents::loadDocumentModel(m_f->adapter(), SalesFixture::kBusiness,
                                                                QString(), s("sale-invoice"), other, s("en"));
        QVERIFY(!foreign);
        QVERIFY(foreign.error().is(core::ErrorCode::NotFound));
    }

    // Nothing is reported as saved that is not on disk whole: an unwritable path and a text no font can
    // draw are refused with a message, and no file is left behind.
    void refusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("itemName");
        QTest::addColumn<QString>("message");
        QTest::newRow("folder missing") << s("missing/folder/out.pdf") << QString() << s("cannot be written");
        QTest::newRow("path is a folder") << s(".") << QString() << s("cannot be written");
        QTest::newRow("no font has the character") << s("boxes.pdf") << s("Tea \uE000") << s("U+E000");
    }
    void refusals()
    {
        QFETCH(QString, path);
        QFETCH(QString, itemName);
        QFETCH(QString, message);
        DocumentModel m = model(m_invoice);
        if (!itemName.isEmpty())
            m.rows.first().cells.insert(s("item"), itemName);
        const QString target = path == QLatin1String(".") ? m_out->path() : file(path);
        const core::Result<int> saved = ui::documents::saveDocumentPdf(m, target);
        QVERIFY(!saved);
        QVERIFY2(saved.error().message.contains(message), qPrintable(saved.error().message));
        if (path != QLatin1String("."))
            QVERIFY(!QFileInfo::exists(target));
    }
};

QTEST_MAIN(TestDocumentPdf)
#include "tst_document_pdf.moc"
