/*
 * Wraps one JsonStore behind a mutex so that each read, write or removal of a key runs alone. The
 * default constructor points it at device-store.json in the data folder.
 */
#include "device_store.h"

#include "data_dir.h"

namespace host {

DeviceStore::DeviceStore() : DeviceStore(dataFilePath(QStringLiteral("device-store.json"))) {}

DeviceStore::DeviceStore(QString path) : m_store(std::move(path)) {}

QJsonValue DeviceStore::value(const QString& key) const
{
    QMutexLocker guard(&m_mutex);
    return m_store.get(key);
}

bool DeviceStore::set(const QString& key, const QJsonValue& value)
{
    QMutexLocker guard(&m_mutex);
    return m_store.set(key, value);
}

bool DeviceStore::remove(const QString& key)
{
    QMutexLocker guard(&m_mutex);
    return m_store.remove(key);
}

} // namespace host
