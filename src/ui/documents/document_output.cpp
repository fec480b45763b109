/*
 * Delivers a DocumentModel three ways: as a PDF file at a chosen path, as a temporary PDF opened
 * in the system viewer, or through the print preview dialog. Saving renders the whole PDF into
 * memory first with renderDocumentPdf and only then writes it through QSaveFile. A failed render
 * or write therefore leaves the target file as it was. openDocumentPdf builds on saveDocumentPdf.
 * Printing checks the fonts up front, then lets the preview dialog repaint the model whenever it
 * needs pages.
 */
#include "document_output.h"

#include "core/i18n/catalog.h"
#include "document_fonts.h"
#include "document_renderer.h"
#include "host/shell_open.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>

namespace ui::documents {

namespace {

// Every write failure shares this catalog message, with the path in native form and the underlying
// reason.
core::Error notWritable(const QString& path, const QString& reason)
{
    return core::Error::withCode(core::ErrorCode::Failed,
                                 core::i18n::text(QStringLiteral("pdf:errors.notWritable"),
                                                  {{QStringLiteral("path"), QDir::toNativeSeparators(path)},
                                                   {QStringLiteral("reason"), reason}}));
}

} // namespace

core::Result<int> saveDocumentPdf(const core::documents::DocumentModel& model, const QString& path)
{
    const core::Result<DocumentPdf> pdf = renderDocumentPdf(model);
    if (!pdf)
        return pdf.error();
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return notWritable(path, file.errorString());
    // A short write counts as failure. The reason is read before cancelWriting discards the
    // temporary file.
    if (file.write(pdf->bytes) != pdf->bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return notWritable(path, reason);
    }
    if (!file.commit())
        return notWritable(path, file.errorString());
    // What is on disk is what was made: a file that reads back shorter was not saved.
    if (QFileInfo(path).size() != pdf->bytes.size())
        return notWritable(path, core::i18n::text(QStringLiteral("pdf:errors.emptyPdf")));
    // The page count comes from the render, not from the written file.
    return pdf->pages;
}

core::Result<QString> openDocumentPdf(const core::documents::DocumentModel& model)
{
    // The chop assumes documentFileName's result ends in the four characters ".pdf", so that the
    // millisecond stamp can go before the extension: "X.pdf" becomes "preview_X_<ms>.pdf".
    QString safe = core::documents::documentFileName(model.number);
    safe.chop(4); // ".pdf"
    const QString path =
        QDir(QDir::tempPath())
            .filePath(QStringLiteral("preview_") + safe + QLatin1Char('_') +
                      QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".pdf"));
    const core::Result<int> saved = saveDocumentPdf(model, path);
    if (!saved)
        return saved.error();
    QString error;
    // The file stays in the temporary folder after it is opened; nothing here removes it.
    if (!host::openWithShell(path, &error))
        return core::Error::withCode(core::ErrorCode::Failed, error);
    return path;
}

core::Status printDocument(const core::documents::DocumentModel& model, QWidget* parent)
{
    // Fonts are checked before the dialog, so a missing font is reported instead of showing an
    // empty preview. paintDocument runs the same check again on each paint.
    const core::Result<QStringList> fonts = documentFontFamilies(model.lang, model.allTexts());
    if (!fonts)
        return fonts.error();
    QPrinter printer(QPrinter::HighResolution);
    // Prepared here so the dialog opens with the model's paper size and name. The paint handler
    // prepares whichever printer the dialog passes before every paint.
    preparePrinter(model, printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(core::i18n::text(QStringLiteral("pdf:preview.title")));
    // The handler captures the model by reference. That holds because exec blocks until the dialog
    // closes, while the model is still alive.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&model](QPrinter* target) {
        preparePrinter(model, *target);
        (void)paintDocument(model, *target);
    });
    // Modal. The status returned below is success whether the user printed or cancelled.
    preview.exec();
    return {};
}

} // namespace ui::documents
