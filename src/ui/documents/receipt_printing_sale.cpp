#include "receipt_printing_sale.h"

#include "core/documents/receipt.h"
#include "core/documents/receipt_source.h"
#include "core/i18n/catalog.h"
#include "host/device_store.h"
#include "host/escpos_settings.h"
#include "ui/documents/receipt_printing.h"
#include "ui/documents/receipt_printing_direct.h"
#include "ui/shell/toast_overlay.h"

#include <QJsonObject>
#include <QPointer>

namespace ui::documents {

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
    options.lineWidth = core::documents::ReceiptPaper::fromWidth(setting.paperWidth).columns();
    options.showShelfLocation = device.value(QStringLiteral("pos-settings"))
                                    .toObject()
                                    .value(QStringLiteral("printShelfLocation"))
                                    .toBool(false);
    const QString text =
        core::documents::buildSaleReceipt(*sale, *store, options, core::i18n::applicationCatalog());

    if (!setting.isEscPos()) {
        const ReceiptDialogOutcome outcome = printReceiptWithDialog(parent, text, setting.paperWidth);
        if (outcome == ReceiptDialogOutcome::Failed)
            toasts.showError(core::i18n::text(QStringLiteral("settings:guide.printFailed")));
        return;
    }
    const bool cash = sale->paymentMode.compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0;
    QPointer<shell::ToastOverlay> toastsGuard(&toasts);
    sendEscPosReceipt(setting, text, cash, &toasts, [toastsGuard](const host::EscPosSendResult& result) {
        if (!toastsGuard)
            return;
        if (result.ok())
            toastsGuard->show(escPosFailureText(result.failure));
        else
            toastsGuard->showError(escPosFailureText(result.failure));
    });
}

} // namespace ui::documents
