#pragma once

#include "json_store.h"

#include <QMutex>

namespace host {

// The per-device key-value store (device-store.json in the data folder): language, remembered account,
// layout choices and other things that belong to this computer rather than to the business data. Every
// change is written to disk at once, atomically. Safe to use from any thread.
class DeviceStore
{
public:
    // The store in the per-user data folder.
    DeviceStore();
    explicit DeviceStore(QString path);

    QJsonValue value(const QString& key) const;
    QString text(const QString& key) const { return value(key).toString(); }
    bool set(const QString& key, const QJsonValue& value);
    bool remove(const QString& key);

    const QString& path() const { return m_store.path(); }

private:
    mutable QMutex m_mutex;
    JsonStore m_store;
};

} // namespace host
