/*
 * Translates the receipt printer setting to and from two device store records: its own object
 * under "receipt-printer", and the paperWidth field of the shared "pos-settings" object. Kinds are
 * stored by the names in kKinds. Reading falls back to the struct's defaults for anything missing
 * or out of range.
 */
#include "escpos_settings.h"

#include "device_store.h"

#include <QJsonObject>

namespace host {

namespace {

const QString kPrinterKey = QStringLiteral("receipt-printer");
const QString kPosKey = QStringLiteral("pos-settings");

struct KindName
{
    ReceiptPrinterSetting::Kind kind;
    const char* name;
};

constexpr KindName kKinds[] = {{ReceiptPrinterSetting::Kind::System, "system"},
                               {ReceiptPrinterSetting::Kind::Network, "network"},
                               {ReceiptPrinterSetting::Kind::UsbDevice, "usb"},
                               {ReceiptPrinterSetting::Kind::SerialPort, "serial"}};

} // namespace

// Any kind other than UsbDevice and SerialPort, System included, becomes Network here.
EscPosConnection ReceiptPrinterSetting::connection() const
{
    EscPosConnection out;
    out.kind = kind == Kind::UsbDevice    ? EscPosConnection::Kind::UsbDevice
               : kind == Kind::SerialPort ? EscPosConnection::Kind::SerialPort
                                          : EscPosConnection::Kind::Network;
    out.host = host;
    out.port = port;
    out.devicePath = devicePath;
    out.serialPort = serialPort;
    out.baudRate = baudRate;
    return out;
}

ReceiptPrinterSetting readReceiptPrinterSetting(const DeviceStore& store)
{
    ReceiptPrinterSetting setting;
    const QJsonObject saved = store.value(kPrinterKey).toObject();
    const QString kind = saved.value(QStringLiteral("kind")).toString();
    // A missing or unknown kind name matches no entry, so the kind stays System.
    for (const KindName& entry : kKinds)
        if (kind == QLatin1String(entry.name))
            setting.kind = entry.kind;
    setting.host = saved.value(QStringLiteral("host")).toString();
    const int port = saved.value(QStringLiteral("port")).toInt(9100);
    // A port that is zero, negative, above 65535 or not a number reads as 9100; a saved 70000, for
    // example, reads as 9100.
    setting.port = port > 0 && port <= 65535 ? quint16(port) : quint16(9100);
    setting.devicePath = saved.value(QStringLiteral("device")).toString(setting.devicePath);
    setting.serialPort = saved.value(QStringLiteral("serialPort")).toString();
    const int baud = saved.value(QStringLiteral("baudRate")).toInt(9600);
    setting.baudRate = baud > 0 ? baud : 9600;
    setting.codePage = saved.value(QStringLiteral("codePage")).toString(setting.codePage);
    // Only an exact 80 gives 80; a missing record, 76 or 57 all read as 58.
    setting.paperWidth =
        store.value(kPosKey).toObject().value(QStringLiteral("paperWidth")).toInt() == 80 ? 80 : 58;
    return setting;
}

bool writeReceiptPrinterSetting(DeviceStore& store, const ReceiptPrinterSetting& setting)
{
    QJsonObject saved;
    for (const KindName& entry : kKinds)
        if (entry.kind == setting.kind)
            saved.insert(QStringLiteral("kind"), QLatin1String(entry.name));
    // Host, device and serial port are stored trimmed; the code page is stored as given.
    saved.insert(QStringLiteral("host"), setting.host.trimmed());
    saved.insert(QStringLiteral("port"), int(setting.port));
    saved.insert(QStringLiteral("device"), setting.devicePath.trimmed());
    saved.insert(QStringLiteral("serialPort"), setting.serialPort.trimmed());
    saved.insert(QStringLiteral("baudRate"), int(setting.baudRate));
    saved.insert(QStringLiteral("codePage"), setting.codePage);
    // Starts from the stored pos-settings object so its other fields survive and only paperWidth
    // is replaced.
    QJsonObject pos = store.value(kPosKey).toObject();
    pos.insert(QStringLiteral("paperWidth"), setting.paperWidth == 80 ? 80 : 58);
    // If the printer record fails to save, pos-settings is not attempted. If only the second write
    // fails, the answer is false while the printer record stays changed.
    return store.set(kPrinterKey, saved) && store.set(kPosKey, pos);
}

} // namespace host
