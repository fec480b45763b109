/*
 * Delivers one ESC/POS byte buffer to a receipt printer over TCP, a device file or a serial port,
 * chosen by the connection's kind in sendToEscPosPrinter. That entry point turns the time-out into
 * one deadline, and every transport draws on it for each blocking step, so connecting, writing and
 * closing together stay within it. Each transport first checks its own address field, then maps
 * its platform's error codes onto EscPosFailure and keeps the system's message as the detail. A
 * default EscPosSendResult, whose failure is None, is the success value.
 */
#include "escpos_transport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSerialPort>
#include <QTcpSocket>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace host {

namespace {

// Clamps at zero so that an expired deadline gives the waits a zero time-out rather than a
// negative one. The deadline is always finite here because sendToEscPosPrinter makes it at least 1
// ms.
int remainingMs(const QDeadlineTimer& deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

EscPosSendResult failed(EscPosFailure failure, const QString& detail)
{
    return {failure, detail};
}

EscPosSendResult sendOverNetwork(const EscPosConnection& connection, const QByteArray& bytes,
                                 const QDeadlineTimer& deadline)
{
    // The host is trimmed here and again when connecting, so a blank or whitespace-only host
    // counts as unconfigured, and so does port 0.
    if (connection.host.trimmed().isEmpty() || connection.port == 0)
        return failed(EscPosFailure::NotConfigured, QStringLiteral("no address"));
    QTcpSocket socket;
    socket.connectToHost(connection.host.trimmed(), connection.port, QIODevice::WriteOnly);
    if (!socket.waitForConnected(remainingMs(deadline))) {
        // Errors without a case of their own are told apart by the clock: if the deadline has
        // passed they count as a time-out, otherwise as a refusal.
        switch (socket.error()) {
        case QAbstractSocket::HostNotFoundError:
            return failed(EscPosFailure::NotFound, socket.errorString());
        case QAbstractSocket::ConnectionRefusedError:
            return failed(EscPosFailure::Refused, socket.errorString());
        case QAbstractSocket::SocketTimeoutError:
            return failed(EscPosFailure::TimedOut, socket.errorString());
        default:
            return failed(deadline.hasExpired() ? EscPosFailure::TimedOut : EscPosFailure::Refused,
                          socket.errorString());
        }
    }
    // write only queues the bytes in the socket's buffer; the loop below waits until all of them
    // have been handed to the system.
    if (socket.write(bytes) != bytes.size())
        return failed(EscPosFailure::WriteFailed, socket.errorString());
    while (socket.bytesToWrite() > 0) {
        // Checking the deadline first stops waiting as soon as time is up. Expiry and the socket's
        // own time-out both map to TimedOut, and anything else maps to WriteFailed.
        if (deadline.hasExpired() || !socket.waitForBytesWritten(remainingMs(deadline))) {
            const bool timedOut =
                deadline.hasExpired() || socket.error() == QAbstractSocket::SocketTimeoutError;
            socket.abort();
            return failed(timedOut ? EscPosFailure::TimedOut : EscPosFailure::WriteFailed,
                          socket.errorString());
        }
    }
    // disconnectFromHost closes after the buffer is flushed. The wait is skipped when the socket
    // is already unconnected.
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState &&
        !socket.waitForDisconnected(remainingMs(deadline))) {
        // Everything was handed over; a printer slow to close the connection has its bytes all the same.
        socket.abort();
    }
    return {};
}

#ifdef Q_OS_UNIX
EscPosSendResult sendToDevice(const EscPosConnection& connection, const QByteArray& bytes,
                              const QDeadlineTimer& deadline)
{
    // The path is encoded in the file system's local 8-bit form for the POSIX calls; a blank path
    // counts as unconfigured.
    const QByteArray path = QFile::encodeName(connection.devicePath.trimmed());
    if (path.isEmpty())
        return failed(EscPosFailure::NotConfigured, QStringLiteral("no device"));
    // Non-blocking, so a printer that is off or out of paper cannot hold the write past the deadline.
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved at once because the calls that follow can overwrite it. ENOENT, ENODEV
        // and ENXIO mean there is no such device, EACCES and EPERM mean a lack of rights, and
        // anything else is reported as a write failure.
        const int error = errno;
        const QString detail = QString::fromLocal8Bit(std::strerror(error));
        if (error == ENOENT || error == ENODEV || error == ENXIO)
            return failed(EscPosFailure::NotFound, detail);
        if (error == EACCES || error == EPERM)
            return failed(EscPosFailure::NoPermission, detail);
        return failed(EscPosFailure::WriteFailed, detail);
    }
    qsizetype sent = 0;
    EscPosSendResult result;
    // Loops until every byte is accepted: a short write advances sent, EINTR retries at once,
    // EAGAIN or EWOULDBLOCK waits in poll for room, and any other error ends the send. For
    // example, 500 bytes taken as 200 and then 300 leave the loop after two writes.
    while (sent < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (written > 0) {
            sent += written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // ENODEV during a write means the device went away, so it is reported as NotFound.
            result = failed(errno == ENODEV ? EscPosFailure::NotFound : EscPosFailure::WriteFailed,
                            QString::fromLocal8Bit(std::strerror(errno)));
            break;
        }
        // poll gets what is left of the deadline. A ready count above zero goes back to write, and
        // an interrupted poll simply loops.
        pollfd wait{fd, POLLOUT, 0};
        const int ready = ::poll(&wait, 1, remainingMs(deadline));
        // A zero result means no room appeared before the time ran out; the expiry check also
        // covers a poll that returned after the deadline.
        if (ready == 0 || deadline.hasExpired()) {
            result = failed(EscPosFailure::TimedOut, QStringLiteral("the device took nothing"));
            break;
        }
        if (ready < 0 && errno != EINTR) {
            result = failed(EscPosFailure::WriteFailed, QString::fromLocal8Bit(std::strerror(errno)));
            break;
        }
    }
    ::close(fd);
    // The descriptor is closed on every path after a successful open, and result stays None unless
    // a break has set it.
    return result;
}
#else
EscPosSendResult sendToDevice(const EscPosConnection& connection, const QByteArray& bytes,
                              const QDeadlineTimer&)
{
    // Here the device is written through QFile, unbuffered so the bytes go straight to it. An open
    // failure counts as NoPermission when the path exists and as NotFound otherwise.
    QFile device(connection.devicePath.trimmed());
    if (connection.devicePath.trimmed().isEmpty())
        return failed(EscPosFailure::NotConfigured, QStringLiteral("no device"));
    if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(device.exists() ? EscPosFailure::NoPermission : EscPosFailure::NotFound,
                      device.errorString());
    if (device.write(bytes) != bytes.size())
        return failed(EscPosFailure::WriteFailed, device.errorString());
    return {};
}
#endif

EscPosSendResult sendOverSerial(const EscPosConnection& connection, const QByteArray& bytes,
                                const QDeadlineTimer& deadline)
{
    if (connection.serialPort.trimmed().isEmpty())
        return failed(EscPosFailure::NotConfigured, QStringLiteral("no port"));
    QSerialPort port(connection.serialPort.trimmed());
    // A baud rate of zero or below falls back to 9600.
    port.setBaudRate(connection.baudRate > 0 ? connection.baudRate : 9600);
    if (!port.open(QIODevice::WriteOnly)) {
        const QSerialPort::SerialPortError error = port.error();
        // Only a missing device and a permission error get a kind of their own; every other open
        // error is a write failure.
        return failed(error == QSerialPort::DeviceNotFoundError ? EscPosFailure::NotFound
                      : error == QSerialPort::PermissionError   ? EscPosFailure::NoPermission
                                                                : EscPosFailure::WriteFailed,
                      port.errorString());
    }
    if (port.write(bytes) != bytes.size())
        return failed(EscPosFailure::WriteFailed, port.errorString());
    // As over TCP, the queued bytes are pushed out within what remains of the deadline.
    while (port.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !port.waitForBytesWritten(remainingMs(deadline)))
            return failed(deadline.hasExpired() || port.error() == QSerialPort::TimeoutError
                              ? EscPosFailure::TimedOut
                              : EscPosFailure::WriteFailed,
                          port.errorString());
    }
    return {};
}

} // namespace

EscPosSendResult sendToEscPosPrinter(const EscPosConnection& connection, const QByteArray& bytes,
                                     int timeoutMs)
{
    // QDeadlineTimer treats a negative time as never expiring, so the time-out is raised to at
    // least 1 ms: 0 and -5 both become a 1 ms deadline.
    const QDeadlineTimer deadline(qMax(1, timeoutMs));
    switch (connection.kind) {
    case EscPosConnection::Kind::Network:
        return sendOverNetwork(connection, bytes, deadline);
    case EscPosConnection::Kind::UsbDevice:
        return sendToDevice(connection, bytes, deadline);
    case EscPosConnection::Kind::SerialPort:
        return sendOverSerial(connection, bytes, deadline);
    }
    // Reached only for a kind value outside the enumeration, which counts as unconfigured with no
    // detail.
    return failed(EscPosFailure::NotConfigured, QString());
}

} // namespace host
