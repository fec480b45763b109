#pragma once

#include "escpos_transport.h"

#include <QString>

namespace host {

class DeviceStore;

// How this computer prints receipts: through the system's print dialog, or straight to an ESC/POS printer
// with its address, device or port and the code page its text is sent in. Kept in the device store under
// "receipt-printer"; the roll width stays with the point of sale's own device settings ("pos-settings",
// field paperWidth: 58 unless 80).
struct ReceiptPrinterSetting
{
    enum class Kind { System, Network, UsbDevice, SerialPort };
    Kind kind = Kind::System;
    QString host;
    quint16 port = 9100;
    QString devicePath = QStringLiteral("/dev/usb/lp0");
    QString serialPort;
    qint32 baudRate = 9600;
    QString codePage = QStringLiteral("CP437");
    int paperWidth = 58;

    bool isEscPos() const { return kind != Kind::System; }
    EscPosConnection connection() const;
};

// The setting stored on this device; the defaults (the system printer, 58 mm) for anything missing or
// unreadable.
ReceiptPrinterSetting readReceiptPrinterSetting(const DeviceStore& store);

// Stores the setting; the paper width goes into "pos-settings" beside that record's other fields.
bool writeReceiptPrinterSetting(DeviceStore& store, const ReceiptPrinterSetting& setting);

} // namespace host
