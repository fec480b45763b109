/*
 * Performs one blocking HTTP exchange with a private QNetworkAccessManager, waits in a local event
 * loop for the reply and turns it into an HttpReply.
 */
#include "http_client.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace host {

HttpReply sendHttp(const HttpRequest& request)
{
    QNetworkAccessManager manager;
    // A 3xx comes back as the answer itself. With manual cookie control no cookie jar is read or
    // written.
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest outgoing(request.url);
    outgoing.setTransferTimeout(request.timeoutMs);
    outgoing.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    outgoing.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto& [name, value] : request.headers)
        outgoing.setRawHeader(name, value);

    // A given body device is streamed in place of data.
    QNetworkReply* reply = request.body ? manager.sendCustomRequest(outgoing, request.method, request.body)
                                        : manager.sendCustomRequest(outgoing, request.method, request.data);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop runs only while the reply is unfinished, so a reply that is already done is not
    // waited for.
    if (!reply->isFinished())
        loop.exec();

    HttpReply answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    // A status of 0 means no HTTP status arrived, so the error text is kept.
    if (answer.status == 0)
        answer.error = reply->errorString();
    delete reply;
    return answer;
}

} // namespace host
