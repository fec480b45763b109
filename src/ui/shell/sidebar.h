#pragma once

#include "core/identity/branches.h"
#include "sidebar_entries.h"

#include <QFrame>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <functional>

class QComboBox;
class QLabel;

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace ui::shell {

// The left column of the main layout: the two lists of entries filtered by permission, each with its
// icon, the active entry, parents that open and close, the branch selector, sign-out and the user card.
// Collapsed, it is a narrow column of icons with their names as tooltips, and a parent opens its
// children as a flyout menu beside it. It only shows and reports; the layout decides what a click does.
class Sidebar : public QFrame
{
    Q_OBJECT

public:
    Sidebar(std::function<bool(const QString&)> can, QSet<QString> expandedIds, QWidget* parent = nullptr);

    void setActivePath(const QString& path);
    QString activeId() const { return m_activeId; }

    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }

    // The user card's name: the full name, else the e-mail's part before the at sign, else "User".
    void setUser(const QString& fullName, const QString& email);

    // The branch selector: hidden below two branches; a member bound to a branch sees its name only.
    void setBranches(const QList<core::identity::Branch>& branches, const QString& activeBranchId,
                     const QString& boundBranchId);

    // The ids of the entries shown (parents and children; children only while their parent is open).
    QStringList visibleIds() const;
    QPushButton* entryButton(const QString& id) const { return m_buttons.value(id); }
    QComboBox* branchSelector() const { return m_branches; }
    QPushButton* collapseButton() const { return m_collapse; }
    // The flyout of a parent opened while collapsed, while it is open.
    QMenu* flyout() const { return m_flyout; }

Q_SIGNALS:
    void navigateRequested(const QString& path);
    void expandedChanged(const QString& id, bool expanded);
    void collapseToggled(bool collapsed);
    void branchChosen(const QString& branchId);
    void signOutRequested();
    void profileRequested();

private:
    void build();
    void addEntries(QVBoxLayout* layout, const QList<SidebarEntry>& entries, int level,
                    const QString& parentId);
    void refresh();
    void openFlyout(const QString& parentId);
    void paintIcons();

    std::function<bool(const QString&)> m_can;
    QSet<QString> m_expanded;
    QHash<QString, QPushButton*> m_buttons;
    QHash<QString, QString> m_parentOf;
    QHash<QString, QString> m_labels;
    QHash<QString, QString> m_icons;
    QHash<QString, QString> m_paths;
    QHash<QString, QStringList> m_childrenOf;
    QPointer<QMenu> m_flyout;
    QString m_activeId;
    bool m_collapsed = false;
    QLabel* m_wordMark = nullptr;
    QPushButton* m_collapse = nullptr;
    QHBoxLayout* m_header = nullptr;
    QComboBox* m_branches = nullptr;
    QLabel* m_boundBranch = nullptr;
    QPushButton* m_signOut = nullptr;
    QPushButton* m_userCard = nullptr;
    QString m_userName;
};

} // namespace ui::shell
