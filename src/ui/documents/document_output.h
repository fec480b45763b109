#pragma once

#include "core/documents/document_model.h"
#include "core/result.h"

#include <QString>

class QWidget;

namespace ui::documents {

// Delivering a document: saved as a PDF where the user chose, opened in the system's PDF viewer, or
// printed through the system's printers with a preview first.

// Writes the model's PDF to `path`, replacing the file only once the whole PDF is written. Answers the
// number of pages; refused with a message (and `path` untouched) when the PDF cannot be made, comes out
// empty, or the path cannot be written.
core::Result<int> saveDocumentPdf(const core::documents::DocumentModel& model, const QString& path);

// Writes the PDF to the temporary folder as "preview_" + the safe number + "_" + the time in milliseconds
// + ".pdf" and opens it with the system's default application. Answers the file's path.
core::Result<QString> openDocumentPdf(const core::documents::DocumentModel& model);

// Shows the print preview of the model over `parent`; printing from it goes to the chosen printer.
// Refused (nothing shown) when no installed font can draw the model.
core::Status printDocument(const core::documents::DocumentModel& model, QWidget* parent);

} // namespace ui::documents
