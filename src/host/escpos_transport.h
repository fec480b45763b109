#pragma once

#include <QByteArray>
#include <QString>

namespace host {

// Where an ESC/POS receipt printer is reached: a network printer's raw port (TCP 9100), the USB printer
// device of the kernel (/dev/usb/lp0), or a serial port (by its name, "ttyUSB0" or "COM3").
struct EscPosConnection
{
    enum class Kind { Network, UsbDevice, SerialPort };
    Kind kind = Kind::Network;
    QString host;
    quint16 port = 9100;
    QString devicePath;
    QString serialPort;
    qint32 baudRate = 9600;
};

// Why bytes did not reach the printer.
enum class EscPosFailure {
    None,
    NotConfigured, // no address, device or port given
    NotFound,      // the host name is unknown, the device or port does not exist
    Refused,       // the address answers but nothing listens there (a printer that is off)
    TimedOut,      // no answer, or the printer took nothing, within the time
    NoPermission,  // the device or port may not be opened by this user
    WriteFailed,   // the connection broke while sending
};

struct EscPosSendResult
{
    EscPosFailure failure = EscPosFailure::None;
    QString detail; // the system's own words, for the log

    bool ok() const { return failure == EscPosFailure::None; }
};

// Sends `bytes` to the printer and closes the connection. Blocks for at most `timeoutMs` in all
// (connecting and writing), so call it off the interface thread. Never throws; a failure says why.
EscPosSendResult sendToEscPosPrinter(const EscPosConnection& connection, const QByteArray& bytes,
                                     int timeoutMs = 3000);

} // namespace host
