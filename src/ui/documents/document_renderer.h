#pragma once

#include "core/documents/document_model.h"
#include "core/result.h"

#include <QByteArray>

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

namespace ui::documents {

// Draws a document model on paged paper with Qt: every text goes through QTextLayout, so right-to-left
// documents read right to left with joined letters and every script is shaped; the fonts are the Noto
// families of documentFontFamilies and are embedded in a PDF. The item table repeats its header on
// every page, never splits a row, and carries its running amount from the foot of one page ("Carried
// forward") to the head of the next ("Brought forward"); the totals come once, after the last line.
// Every page has its number and the page count at the foot.

// Sets the device to the model's paper, without margins of its own, at 72 dots per inch, so that one
// unit of the painter is one point.
void preparePdfWriter(const core::documents::DocumentModel& model, QPdfWriter& writer);
void preparePrinter(const core::documents::DocumentModel& model, QPrinter& printer);

// Paints the model on a device prepared as above and answers the number of pages. Refused when no
// installed font can draw the model's texts; nothing is painted then.
core::Result<int> paintDocument(const core::documents::DocumentModel& model, QPagedPaintDevice& device);

// The PDF of a model, with its page count. Refused as paintDocument is, and when the PDF comes out
// empty.
struct DocumentPdf
{
    QByteArray bytes;
    int pages = 0;
};
core::Result<DocumentPdf> renderDocumentPdf(const core::documents::DocumentModel& model);

} // namespace ui::documents
