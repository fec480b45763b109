#pragma once

#include <QString>

class QWidget;

namespace core::data {
class Adapter;
}
namespace host {
class DeviceStore;
}
namespace ui::shell {
class ToastOverlay;
}

namespace ui::documents {

// Prints the receipt of `businessId`'s saved sale invoice with this device's receipt printer: through the
// print window for the system printer, or straight to the ESC/POS printer, which opens the cash drawer after
// a cash sale. Runs after the sale is saved and only reads it: a printer that fails never changes or holds
// the sale, it only shows its message as a toast (within about three seconds for an ESC/POS printer). Returns
// at once for an ESC/POS printer; the outcome follows as a toast.
void printSaleReceipt(core::data::Adapter& adapter, const QString& businessId, const QString& invoiceId,
                      host::DeviceStore& device, shell::ToastOverlay& toasts, QWidget* parent);

// The estimate slip of the business's estimate `estimateId`, printed the same way (never with the cash
// drawer). Failures only show a toast.
void printEstimateSlip(core::data::Adapter& adapter, const QString& businessId, const QString& estimateId,
                       host::DeviceStore& device, shell::ToastOverlay& toasts, QWidget* parent);

} // namespace ui::documents
