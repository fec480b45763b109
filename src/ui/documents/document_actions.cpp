/*
 * Wires a document view's download and print buttons to the PDF output functions. On each click
 * the handler asks the currentId callback for the document on show, reloads its DocumentModel for
 * the current organisation and member, and hands the model to saveDocumentPdf or printDocument.
 * Every failure along the way ends as an error toast. Either button may be null and is then
 * skipped. The handlers capture the AppContext by pointer, so the context must outlive both
 * buttons.
 */
#include "document_actions.h"

#include "core/documents/document_sources.h"
#include "core/i18n/catalog.h"
#include "core/identity/organisation_context.h"
#include "document_output.h"
#include "host/data_dir.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"

#include <QDir>
#include <QFileDialog>
#include <QPushButton>

namespace ui::documents {

namespace {

// The model is loaded on every click, not cached, so the output follows the document as stored at
// that moment. Without a member the user id is an empty string, and the last argument is always
// empty here.
core::Result<core::documents::DocumentModel> currentModel(shell::AppContext& context, const QString& kind,
                                                          const QString& id)
{
    const auto& member = context.organisation.member();
    return core::documents::loadDocumentModel(context.adapter, context.organisation.organisationId(),
                                              member ? member->userId : QString(), kind, id, QString());
}

} // namespace

void connectDocumentActions(shell::AppContext& context, const QString& kind,
                            std::function<QString()> currentId, QPushButton* download, QPushButton* print)
{
    auto* ctx = &context;
    if (download) {
        // The button is enabled and its tooltip cleared whatever state the view gave it before.
        download->setEnabled(true);
        download->setToolTip(QString());
        // The button is also the connection context, so the handler goes away with the button.
        QObject::connect(download, &QPushButton::clicked, download, [ctx, kind, currentId, download]() {
            const QString id = currentId();
            // An empty id means no document is on show. The click does nothing and shows no toast.
            if (id.isEmpty())
                return;
            const auto model = currentModel(*ctx, kind, id);
            if (!model) {
                ctx->toasts.showError(model.error().message);
                return;
            }
            // The suggestion joins the Downloads folder with the file name built from the document
            // number. The user may still choose any path in the dialog.
            const QString suggested =
                QDir(host::downloadsDirectory()).filePath(core::documents::documentFileName(model->number));
            const QString path = QFileDialog::getSaveFileName(
                download->window(), core::i18n::text(QStringLiteral("pdf:actions.saveTitle")), suggested,
                core::i18n::text(QStringLiteral("pdf:actions.filter")) + QStringLiteral(" (*.pdf)"));
            // An empty path means the dialog was cancelled, which is not an error and shows no
            // toast.
            if (path.isEmpty())
                return;
            // The page count the save returns is not used here; only the failure message matters.
            const core::Result<int> saved = saveDocumentPdf(*model, path);
            if (!saved) {
                ctx->toasts.showError(core::i18n::text(QStringLiteral("pdf:actions.saveFailed"),
                                                       {{QStringLiteral("reason"), saved.error().message}}));
                return;
            }
            // Native separators, so the toast shows the path the way the platform writes it.
            ctx->toasts.show(core::i18n::text(QStringLiteral("pdf:actions.saved"),
                                              {{QStringLiteral("path"), QDir::toNativeSeparators(path)}}),
                             shell::ToastOverlay::Kind::Success);
        });
    }
    if (print) {
        print->setEnabled(true);
        print->setToolTip(QString());
        QObject::connect(print, &QPushButton::clicked, print, [ctx, kind, currentId, print]() {
            const QString id = currentId();
            if (id.isEmpty())
                return;
            const auto model = currentModel(*ctx, kind, id);
            if (!model) {
                ctx->toasts.showError(model.error().message);
                return;
            }
            // Only a refusal raised before the preview opens arrives here. printDocument reports
            // success once the dialog closes, whether the user printed or cancelled.
            if (const core::Status printed = printDocument(*model, print->window()); !printed)
                ctx->toasts.showError(core::i18n::text(QStringLiteral("pdf:actions.printFailed"),
                                                       {{QStringLiteral("reason"), printed.message()}}));
        });
    }
}

} // namespace ui::documents
