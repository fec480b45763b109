#pragma once

#include "design.h"
#include "document_model.h"

namespace core::documents {

// Puts a design to work on a document's options: its language, paper (a design on A4 leaves the user's
// own paper choice), layout, colours, logo position, content margins (fitted to the paper), columns,
// sections and images (the background with its print switch, the signature, the stamp). The user's print
// switches (logo, signature, terms) stay as they are: a section prints when the design has it and the user
// has not switched it off.
void applyDesign(DocumentOptions& options, const Design& design);

// The sample sale invoice a design is shown on when the business has no invoice yet: INV-1001 to
// "Sample Customer" with two lines (subtotal 200, discount 10, tax 14.5, total 204.5, paid 100, due
// 104.5), amounts in minor units of `unit`.
DocumentInput sampleDocumentInput(const money::MinorUnit& unit);

// The sample seller, for a business whose company has no name yet.
DocumentCompany sampleCompany();

// The sample bank details shown on the sample document.
DocumentBank sampleBank();

} // namespace core::documents
