#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace ui::shell {

// One entry of the sidebar: a label from the catalog, an icon (ui::widgets::icon) and a target path, or
// children.
struct SidebarEntry
{
    QString id;
    QString labelKey;
    QString path;       // empty for a parent
    QString permission; // empty: always shown
    QList<SidebarEntry> children;
    QString icon = {};
};

// The main list, in order.
const QList<SidebarEntry>& mainSidebarEntries();
// The footer list, in order.
const QList<SidebarEntry>& footerSidebarEntries();

// The entries a member may see: entries without the permission are dropped, and a parent keeps the
// children that remain (a parent left with none is dropped).
QList<SidebarEntry> visibleEntries(const QList<SidebarEntry>& entries,
                                   const std::function<bool(const QString&)>& can);

// The id of the entry (or child) whose path is the current one; on / it is dashboard.
QString activeEntryId(const QList<SidebarEntry>& entries, const QString& path);

} // namespace ui::shell
