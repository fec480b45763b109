#pragma once

#include <QDate>
#include <QSet>
#include <QJsonObject>
#include <QString>

namespace host {
class DeviceStore;
}

namespace ui::shell {

// The interface choices kept on this computer across restarts, under korvane-ui in the device store:
// the sidebar's collapse and expanded parents, the theme, the date range and search of the lists.
class UiState
{
public:
    explicit UiState(host::DeviceStore& device);

    bool sidebarCollapsed() const;
    void setSidebarCollapsed(bool collapsed);

    QSet<QString> expandedIds() const;
    void setExpanded(const QString& id, bool expanded);

    // "light" (the default), "dark" or "system".
    QString theme() const;
    void setTheme(const QString& theme);

    // The lists' date range: the current month unless chosen otherwise.
    QDate rangeFrom() const;
    QDate rangeTo() const;
    void setDateRange(const QDate& from, const QDate& to);

    QString searchQuery() const;
    void setSearchQuery(const QString& query);

    // Puts the date range and the search back to their defaults.
    void resetFilters();

private:
    QJsonObject load() const;
    void save(const QJsonObject& state);

    host::DeviceStore& m_device;
};

} // namespace ui::shell
