/*
 * Runs a TCP server on the local host that appends the bytes from every client connection to one
 * shared buffer, and saves its port as the device's network receipt printer, so whatever the app
 * prints there can be read back through received().
 */
#pragma once

#include "host/device_store.h"
#include "host/escpos_settings.h"

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

// A receipt printer on 127.0.0.1 that keeps every byte it is sent, set as the device's ESC/POS printer.
class LoopbackPrinter
{
public:
    explicit LoopbackPrinter(host::DeviceStore& device)
    {
        m_listening = m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { m_received += socket->readAll(); });
        });
        host::ReceiptPrinterSetting setting;
        setting.kind = host::ReceiptPrinterSetting::Kind::Network;
        setting.host = QStringLiteral("127.0.0.1");
        // Read only after listen, which was given no port and so picked a free one.
        setting.port = m_server.serverPort();
        m_listening = m_listening && host::writeReceiptPrinterSetting(device, setting);
    }

    bool isReady() const { return m_listening; }
    const QByteArray& received() const { return m_received; }

private:
    QTcpServer m_server;
    QByteArray m_received;
    bool m_listening = false;
};
