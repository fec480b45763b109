/*
 * Applies a stored Design to a document's print options and builds the sample invoice, seller and
 * bank used for previews. applyDesign copies most design fields, fits the margins to the design's
 * paper, and ANDs the user's switches with the design's blocks. The sample builders fill fixed
 * figures, converted to minor units by minor().
 */
#include "design_options.h"

#include <cmath>

namespace core::documents {

namespace {

// Rounds to the nearest minor unit; with a scale of 100, 14.5 becomes 1450.
qint64 minor(double amount, const money::MinorUnit& unit)
{
    return static_cast<qint64>(std::llround(amount * double(unit.scale())));
}

} // namespace

void applyDesign(DocumentOptions& options, const Design& design)
{
    options.language = design.documentLanguage;
    // A4 is every design's default: then the user's own paper choice stands.
    if (design.paper != u"A4")
        options.paperSize = design.paper;
    options.layout = design.layout;
    options.logoPosition = design.logoPosition;
    options.palette = design.palette;
    // Margins are fitted to the design's own paper, even when an A4 design leaves the user's
    // different paper in options.paperSize.
    const Margins margins = fittedMargins(design.contentArea, paperSize(design.paper));
    options.marginTop = margins.top;
    options.marginRight = margins.right;
    options.marginBottom = margins.bottom;
    options.marginLeft = margins.left;
    options.columns = design.columns;
    options.blocks = design.blocks;
    // Each switch can only be turned off here, never on: logo position "none" hides the logo even
    // when the user has it on.
    options.showLogo = options.showLogo && design.logoPosition != u"none" && design.hasBlock(u"logo");
    options.showSignature = options.showSignature && design.hasBlock(u"signature");
    options.showTerms = options.showTerms && design.hasBlock(u"terms");
    // Absent images become empty strings in the options.
    options.backgroundImage = design.backgroundImage.value_or(QString());
    options.printBackground = design.printBackground;
    options.signatureImage = design.signatureImage.value_or(QString());
    options.stampImage = design.stampImage.value_or(QString());
}

DocumentInput sampleDocumentInput(const money::MinorUnit& unit)
{
    DocumentInput input;
    input.documentType = QStringLiteral("sale-invoice");
    input.documentNumber = QStringLiteral("INV-1001");
    input.date = QStringLiteral("2026-01-15");
    input.dueDate = QStringLiteral("2026-02-14");
    input.party.name = QStringLiteral("Sample Customer");
    input.party.address = QStringLiteral("5 Canal Bank");
    input.party.city = QStringLiteral("Lahore");

    DocumentItem syrup;
    DocumentItem tablets;
    tablets.index = 1;
    tablets.name = QStringLiteral("Paracetamol 500mg");
    tablets.batchNumber = QStringLiteral("B12");
    tablets.expiryDate = QStringLiteral("2027-03-31");
    tablets.mrpMinor = minor(60, unit);
    tablets.quantity = 2;
    tablets.unit = QStringLiteral("box");
    tablets.unitPriceMinor = minor(50, unit);
    tablets.discountPercent = 10;
    tablets.taxPercent = 5;
    // The sample figures agree with each other. Tablets are 2 x 50 = 100, less 10%, giving 90.
    // Subtotal is 100 + 100 = 200 and discount 10. Tax is 5% of 90 plus 10% of 100, which is 4.5 +
    // 10 = 14.5. Total is 200 - 10 + 14.5 = 204.5, and due is 204.5 - 100 = 104.5.
    tablets.amountMinor = minor(90, unit);
    syrup.index = 2;
    syrup.name = QStringLiteral("Cough syrup");
    syrup.quantity = 1;
    syrup.unit = QStringLiteral("pcs");
    syrup.unitPriceMinor = minor(100, unit);
    syrup.taxPercent = 10;
    syrup.amountMinor = minor(100, unit);
    input.items = {tablets, syrup};

    input.subtotalMinor = minor(200, unit);
    input.discountMinor = minor(10, unit);
    input.taxMinor = minor(14.5, unit);
    input.totalMinor = minor(204.5, unit);
    input.amountPaidMinor = minor(100, unit);
    input.amountDueMinor = minor(104.5, unit);
    input.notes = QStringLiteral("Thank you for your business.");
    return input;
}

DocumentCompany sampleCompany()
{
    DocumentCompany company;
    company.name = QStringLiteral("Your Business");
    company.phone = QStringLiteral("0300 1234567");
    company.email = QStringLiteral("hello@example.com");
    company.street = QStringLiteral("1 Main Road");
    company.city = QStringLiteral("Lahore");
    company.taxId = QStringLiteral("1234567-8");
    return company;
}

DocumentBank sampleBank()
{
    DocumentBank bank;
    bank.accountName = QStringLiteral("Your Business");
    bank.accountNumber = QStringLiteral("0123 4567 8901");
    bank.bankName = QStringLiteral("Sample Bank");
    return bank;
}

} // namespace core::documents
