#pragma once

#include "invoice_settings.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace core::settings {

// A built-in document design as the tax and invoice screen offers it: its id, the catalog keys of its
// name and description, the legacy family older versions know it by (what pdf_template holds) and its
// main colour ("#847DE6").
struct DesignChoice
{
    QString id;
    QString nameKey;
    QString descriptionKey;
    QString family;
    QString accent;
};

// The seven built-in designs in their order: classic, modern, minimal, tax, letterhead, compact-a5,
// pharmacy.
const QList<DesignChoice>& builtInDesignChoices();

// The design with `id`, or nullptr.
const DesignChoice* findDesignChoice(const QString& id);

// The document kinds a design can be the default for: sale-invoice, estimate, purchase-invoice,
// purchase-order, credit-note, payment-receipt.
const QStringList& designDocumentKinds();

// The invoice-settings fields that make a built-in design the default: pdfTemplate set to its family and
// pdfTemplateDefaults mapping every document kind to its id. Empty for an unknown id.
QJsonObject designPickFields(const QString& designId);

// The built-in design sale invoices print with now: the sale-invoice default when it names a built-in
// design, else the legacy design when it names one, else "classic". Empty when the sale-invoice default
// names something else (a template of the business's own).
QString currentDesignId(const InvoiceSettings& settings);

} // namespace core::settings
