/*
 * Builds sale receipts and estimate slips from stored data and routes them to this device's
 * receipt printer. Both entry points read the record and the store header, and show a print-failed
 * toast when either is missing. Each sizes its text to the paper's column count and hands it to
 * sendReceiptText. That function uses the system print dialog or the asynchronous ESC/POS path,
 * depending on the device's printer setting.
 */
#include "receipt_printing_sale.h"

#include "core/documents/receipt.h"
#include "core/documents/receipt_source.h"
#include "core/i18n/catalog.h"
#include "host/device_store.h"
#include "host/escpos_settings.h"
#include "ui/documents/receipt_printing.h"
#include "ui/documents/receipt_printing_direct.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/screen_format.h"

#include <QJsonObject>
#include <QPointer>

namespace ui::documents {

namespace {

// Prints a receipt's text on this device's receipt printer: through the print dialog for a system
// printer, else straight to the ESC/POS printer (the cash drawer opened when asked).
void sendReceiptText(const host::ReceiptPrinterSetting& setting, const QString& text, bool openDrawer,
                     shell::ToastOverlay& toasts, QWidget* parent);

} // namespace

void printSaleReceipt(core::data::Adapter& adapter, const QString& businessId, const QString& invoiceId,
                      host::DeviceStore& device, shell::ToastOverlay& toasts, QWidget* parent)
{
    const auto sale = core::documents::readSaleReceipt(adapter, businessId, invoiceId);
    const auto store = core::documents::readReceiptStoreHeader(adapter, businessId);
    if (!sale || !store) {
        toasts.showError(core::i18n::text(QStringLiteral("settings:guide.printFailed")));
        return;
    }
    const host::ReceiptPrinterSetting setting = host::readReceiptPrinterSetting(device);
    core::documents::SaleReceiptOptions options;
    // The receipt is laid out to the roll's column count, so its text lines match the grid the
    // printing code draws on.
    options.lineWidth = core::documents::ReceiptPaper::fromWidth(setting.paperWidth).columns();
    // Shelf locations print only when the device's pos-settings object has printShelfLocation set;
    // a missing key counts as false.
    options.showShelfLocation = device.value(QStringLiteral("pos-settings"))
                                    .toObject()
                                    .value(QStringLiteral("printShelfLocation"))
                                    .toBool(false);
    const QString text =
        core::documents::buildSaleReceipt(*sale, *store, options, core::i18n::applicationCatalog());
    // Only a payment mode equal to "cash", in any letter case, opens the drawer.
    const bool cash = sale->paymentMode.compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0;
    sendReceiptText(setting, text, cash, toasts, parent);
}

void printEstimateSlip(core::data::Adapter& adapter, const QString& businessId, const QString& estimateId,
                       host::DeviceStore& device, shell::ToastOverlay& toasts, QWidget* parent)
{
    const auto slip = core::documents::readEstimateSlip(adapter, businessId, estimateId);
    const auto store = core::documents::readReceiptStoreHeader(adapter, businessId);
    if (!slip || !store) {
        toasts.showError(core::i18n::text(QStringLiteral("settings:guide.printFailed")));
        return;
    }
    const host::ReceiptPrinterSetting setting = host::readReceiptPrinterSetting(device);
    // Dates on the slip are shown in the screen's date format, passed through an ISO string.
    const QString text = core::documents::buildEstimateSlip(
        *slip, *store, [](const QDate& date) { return ui::widgets::screenDate(date.toString(Qt::ISODate)); },
        core::documents::ReceiptPaper::fromWidth(setting.paperWidth).columns(),
        core::i18n::applicationCatalog());
    // An estimate is not a sale: the cash drawer stays shut.
    sendReceiptText(setting, text, false, toasts, parent);
}

namespace {

void sendReceiptText(const host::ReceiptPrinterSetting& setting, const QString& text, bool openDrawer,
                     shell::ToastOverlay& toasts, QWidget* parent)
{
    if (!setting.isEscPos()) {
        // The dialog path blocks until the dialog closes and the page is sent. A cancel shows
        // nothing, and only a failed print shows a toast.
        const ReceiptDialogOutcome outcome = printReceiptWithDialog(parent, text, setting.paperWidth);
        if (outcome == ReceiptDialogOutcome::Failed)
            toasts.showError(core::i18n::text(QStringLiteral("settings:guide.printFailed")));
        return;
    }
    // The toast overlay is also the callback's context, so a destroyed overlay gets no call; the
    // guard checks again inside the callback.
    QPointer<shell::ToastOverlay> toastsGuard(&toasts);
    sendEscPosReceipt(setting, text, openDrawer, &toasts,
                      [toastsGuard](const host::EscPosSendResult& result) {
                          if (!toastsGuard)
                              return;
                          // A success is reported with the same lookup, whose None case gives the
                          // "sent" text.
                          if (result.ok())
                              toastsGuard->show(escPosFailureText(result.failure));
                          else
                              toastsGuard->showError(escPosFailureText(result.failure));
                      });
}

} // namespace

} // namespace ui::documents
