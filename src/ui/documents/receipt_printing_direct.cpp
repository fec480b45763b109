/*
 * Chooses how a receipt is encoded for an ESC/POS printer and sends it off the interface thread.
 * encodeEscPosReceipt tries text mode first and falls back to a rendered picture when the text
 * fails the column check or the code page cannot encode it. sendEscPosReceipt encodes on the
 * calling thread, runs the send through QtConcurrent and reports back through a future watcher.
 * escPosFailureText maps each outcome to a catalog text.
 */
#include "receipt_printing_direct.h"

#include "core/documents/escpos_encoder.h"
#include "core/documents/receipt_columns.h"
#include "core/i18n/catalog.h"
#include "ui/documents/receipt_printing.h"

#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace ui::documents {

namespace {

Q_LOGGING_CATEGORY(lcReceipts, "korvane.receipts")

// Text mode needs one byte per column: a receipt with no wide, combining or zero-width character.
bool onePerColumn(const QString& text)
{
    // The character count after NFC composition must equal the line's column count. Any difference
    // sends the whole receipt to the picture path.
    for (const QString& line : receiptLines(text))
        if (core::documents::displayWidth(line) != line.normalized(QString::NormalizationForm_C).size())
            return false;
    return true;
}

} // namespace

EscPosReceipt encodeEscPosReceipt(const QString& text, const host::ReceiptPrinterSetting& setting,
                                  bool openDrawer)
{
    const core::documents::EscPosFinish finish{true, openDrawer};
    if (onePerColumn(text)) {
        // An empty result means some character has no byte in the code page, and the receipt falls
        // back to a picture.
        if (auto bytes = core::documents::encodeTextReceipt(
                text, core::documents::EscPosCodePage::named(setting.codePage), finish))
            return {*bytes, true};
    }
    const QImage picture =
        renderReceiptImage(text, core::documents::ReceiptPaper::fromWidth(setting.paperWidth));
    return {core::documents::encodeRasterReceipt(toMonoBitmap(picture), finish), false};
}

void sendEscPosReceipt(const host::ReceiptPrinterSetting& setting, const QString& text, bool openDrawer,
                       QObject* context, std::function<void(const host::EscPosSendResult&)> done,
                       int timeoutMs)
{
    // The picture is drawn here (fonts belong to the interface thread); only the sending moves away.
    const QByteArray bytes = encodeEscPosReceipt(text, setting, openDrawer).bytes;
    // The connection and bytes are copied into the worker lambda, so the setting and text need not
    // outlive this call.
    const host::EscPosConnection connection = setting.connection();
    auto* watcher = new QFutureWatcher<host::EscPosSendResult>();
    // The guard turns null when `context` is destroyed, and the callback is then skipped.
    QPointer<QObject> guard(context);
    // The watcher is created on the calling thread and is the connection's context, so this lambda
    // runs on that thread once the send finishes.
    QObject::connect(watcher, &QFutureWatcher<host::EscPosSendResult>::finished, watcher,
                     [watcher, guard, done = std::move(done)] {
                         const host::EscPosSendResult result = watcher->result();
                         // Deleted later rather than at once, because the watcher is still
                         // emitting the signal that runs this lambda.
                         watcher->deleteLater();
                         // Failures are logged even when no one is left to receive the callback.
                         if (!result.ok())
                             qCWarning(lcReceipts)
                                 << "Receipt printer failed:" << int(result.failure) << result.detail;
                         if (guard && done)
                             done(result);
                     });
    watcher->setFuture(QtConcurrent::run(
        [connection, bytes, timeoutMs] { return host::sendToEscPosPrinter(connection, bytes, timeoutMs); }));
}

QString escPosFailureText(host::EscPosFailure failure)
{
    switch (failure) {
    case host::EscPosFailure::None:
        return core::i18n::text(QStringLiteral("settings:printer.sent"));
    case host::EscPosFailure::NotConfigured:
        return core::i18n::text(QStringLiteral("settings:printer.errors.notConfigured"));
    case host::EscPosFailure::NotFound:
        return core::i18n::text(QStringLiteral("settings:printer.errors.notFound"));
    case host::EscPosFailure::Refused:
        return core::i18n::text(QStringLiteral("settings:printer.errors.refused"));
    case host::EscPosFailure::TimedOut:
        return core::i18n::text(QStringLiteral("settings:printer.errors.timedOut"));
    case host::EscPosFailure::NoPermission:
        return core::i18n::text(QStringLiteral("settings:printer.errors.noPermission"));
    case host::EscPosFailure::WriteFailed:
        return core::i18n::text(QStringLiteral("settings:printer.errors.writeFailed"));
    }
    // Reached only for a value outside the listed enumerators.
    return core::i18n::text(QStringLiteral("settings:printer.errors.writeFailed"));
}

} // namespace ui::documents
