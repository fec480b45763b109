#pragma once

#include "core/documents/document_model.h"
#include "core/result.h"

#include <QString>

namespace core::data {
class Adapter;
}

namespace core::documents {

// Printed documents built from what the database holds, every read scoped to the business. The figures
// are the stored document's, in minor units of the company currency.

// The company, invoice-settings and print-preference parts of a document, read once for a business and
// the user printing.
struct DocumentSetting
{
    DocumentCompany company;
    DocumentOptions options;
    QString defaultNotes;
    QString defaultTerms;
    bool lineAmountsExcludeTax = false;
};

// Reads the company (no row: "Your Company Name" and the default currency), the invoice settings (bank
// details, default notes and terms, whether line amounts exclude tax) and `userId`'s print settings
// (paper size, logo, signature and terms switches). The document language is `language` (empty or
// unknown: English).
Result<DocumentSetting> readDocumentSetting(data::Adapter& adapter, const QString& businessId,
                                            const QString& userId, const QString& language);

// The input of a stored sale invoice: its lines through computeDocumentLines, notes and terms from the
// invoice or else the settings' defaults. NotFound when the invoice is not the business's.
Result<DocumentInput> saleInvoiceInput(data::Adapter& adapter, const QString& businessId,
                                       const QString& invoiceId, const DocumentSetting& setting);

// The input of a stored estimate, as saleInvoiceInput reads an invoice (with its valid-until date and
// nothing paid). NotFound when the estimate is not the business's.
Result<DocumentInput> estimateInput(data::Adapter& adapter, const QString& businessId,
                                    const QString& estimateId, const DocumentSetting& setting);

// The input of a stored purchase: a purchase order while it is draft or ordered (with the expected
// delivery date), else a purchase invoice (due date, amounts paid and due); lines and figures as stored.
Result<DocumentInput> purchaseInput(data::Adapter& adapter, const QString& businessId,
                                    const QString& purchaseId, const DocumentSetting& setting);

// The id of the business's document of `kind` ("sale-invoice", "estimate" or "purchase") with this number
// (matched ignoring case), or NotFound.
Result<QString> findDocumentId(data::Adapter& adapter, const QString& businessId, const QString& kind,
                               const QString& number);

// readDocumentSetting, then the input of the document of `kind` ("sale-invoice", "estimate" or
// "purchase") with
// `id`, then the design: `design` when given (a built-in design id, or a template's id or name), else
// the one the business prints this kind of document with; then buildDocumentModel with the
// application's catalog. The document's language is `language` when given, else the design's. A
// design that names nothing the business has is refused (NotFound).
Result<DocumentModel> loadDocumentModel(data::Adapter& adapter, const QString& businessId,
                                        const QString& userId, const QString& kind, const QString& id,
                                        const QString& language, const QString& design = {});

} // namespace core::documents
