#pragma once

#include "host/escpos_settings.h"
#include "host/escpos_transport.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QObject;

namespace ui::documents {

// The printer's bytes for a receipt: as text in the setting's code page when every character of it has a
// byte there (and takes one column), else as a picture drawn by Qt, so every language prints. Then the cut,
// and the cash-drawer pulse when `openDrawer` (after a cash sale, never otherwise).
struct EscPosReceipt
{
    QByteArray bytes;
    bool asText = false;
};
EscPosReceipt encodeEscPosReceipt(const QString& text, const host::ReceiptPrinterSetting& setting,
                                  bool openDrawer);

// Sends the receipt to the setting's ESC/POS printer on a worker thread and calls `done` on `context`'s
// thread with the outcome, within about `timeoutMs` (nothing is called when `context` is gone by then).
// The caller's data is never touched: printing runs after a sale is saved and its failure only reports.
void sendEscPosReceipt(const host::ReceiptPrinterSetting& setting, const QString& text, bool openDrawer,
                       QObject* context, std::function<void(const host::EscPosSendResult&)> done,
                       int timeoutMs = 3000);

// The sentence a person sees for a failure (a catalog text of `settings:printer.errors`).
QString escPosFailureText(host::EscPosFailure failure);

} // namespace ui::documents
