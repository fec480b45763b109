#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class QIODevice;

namespace host {

// What one HTTP exchange gave: the status and body, or why no answer came.
struct HttpReply
{
    int status = 0; // 0 when there was no answer
    QByteArray body;
    QString error; // set when no answer came (network failure, time-out)

    bool answered() const { return status != 0; }
    bool successful() const { return status >= 200 && status < 300; }
};

struct HttpRequest
{
    QByteArray method; // GET, PUT, DELETE, PROPFIND, ...
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QIODevice* body = nullptr; // streamed when given (open, at its start); else `data`
    QByteArray data;
    int timeoutMs = 300000;
};

// The host's HTTP client: one request at a time, answered when it is complete. Blocks the calling
// thread (it runs its own event loop), so call it from a worker thread, not from the interface. Follows
// no redirects; sends no cookies; never logs headers (they carry credentials).
HttpReply sendHttp(const HttpRequest& request);

} // namespace host
