#pragma once

#include <QMap>
#include <QString>

namespace ui::shell {

// A place in the interface: a path and its search parameters (/sale/invoices?invoiceId=...).
struct Location
{
    QString path;
    QMap<QString, QString> search;

    // Reads "/path?a=1&b=2" (percent-encoded values are decoded).
    static Location parse(const QString& text);
    // The text form, parameters in name order.
    QString toString() const;

    friend bool operator==(const Location&, const Location&) = default;
};

} // namespace ui::shell
