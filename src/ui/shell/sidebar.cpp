/*
 * Builds the navigation column once, from the permission-filtered entry lists, and afterwards only
 * restyles it. addEntries creates one button per entry, recursing into children, and fills hashes
 * keyed by entry id (button, label, icon, path, parent, children) that every later step reads. The
 * public setters change the held state (collapsed, open parents, active id, user name, branch box)
 * and then call refresh. refresh reapplies visibility, text, properties and style, and finishes
 * with paintIcons so the icons take the freshly polished colours. Clicks become signals; a parent
 * clicked while collapsed opens a flyout menu built from the same hashes.
 */
#include "sidebar.h"

#include "core/i18n/catalog.h"
#include "shell_text.h"
#include "ui/shell/brand.h"
#include "ui/widgets/icon.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace ui::shell {

namespace {

// Edge length in pixels of the entry, sign-out and collapse icons. The user card uses 4 more, and
// the collapse button's fixed size is derived from it.
constexpr int kIconSize = 18;

// A single & would be read as a keyboard mnemonic.
QString shownLabel(const QString& label)
{
    return QString(label).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// An empty can function shows every entry, because visibleEntries calls it only when it is set.
// expandedIds are the parents that are open at the start.
Sidebar::Sidebar(std::function<bool(const QString&)> can, QSet<QString> expandedIds, QWidget* parent)
    : QFrame(parent), m_can(std::move(can)), m_expanded(std::move(expandedIds))
{
    setObjectName(QStringLiteral("sidebar"));
    // Lets the style sheet paint the background of this QFrame subclass.
    setAttribute(Qt::WA_StyledBackground);
    build();
}

void Sidebar::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 12, 10, 12);
    outer->setSpacing(6);

    auto* header = new QHBoxLayout;
    m_wordMark = new QLabel(ui::brand::wordMark(), this);
    m_wordMark->setObjectName(QStringLiteral("sidebarWordMark"));
    m_collapse = new QPushButton(this);
    m_collapse->setObjectName(QStringLiteral("sidebarCollapse"));
    m_collapse->setIconSize(QSize(kIconSize, kIconSize));
    // Room for the icon only, so it fits the narrow column too.
    m_collapse->setFixedSize(kIconSize + 22, kIconSize + 14);
    m_collapse->setToolTip(text(QStringLiteral("layout:sidebar.collapse")));
    m_collapse->setAccessibleName(m_collapse->toolTip());
    // The state is flipped and applied first, so collapseToggled carries the new value.
    connect(m_collapse, &QPushButton::clicked, this, [this] {
        setCollapsed(!m_collapsed);
        Q_EMIT collapseToggled(m_collapsed);
    });
    header->addWidget(m_wordMark, 1);
    header->addWidget(m_collapse);
    // Kept so that refresh can move the collapse button between right and centre alignment.
    m_header = header;
    outer->addLayout(header);
    outer->addSpacing(6);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("sidebarList"));
    auto* entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(2);
    // Only the main list scrolls; the footer entries, branch box, sign-out and user card added
    // below stay in view.
    addEntries(entries, visibleEntries(mainSidebarEntries(), m_can), 0, QString());
    // The stretch keeps the entries at the top when the list is shorter than the scroll area.
    entries->addStretch(1);
    scroll->setWidget(list);
    outer->addWidget(scroll, 1);

    auto* footer = new QVBoxLayout;
    footer->setSpacing(2);
    addEntries(footer, visibleEntries(footerSidebarEntries(), m_can), 0, QString());
    outer->addLayout(footer);

    m_boundBranch = new QLabel(this);
    // The width policy is Ignored, like the other footer widgets, so a long branch name never
    // widens the sidebar beyond its fixed width.
    m_boundBranch->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_boundBranch->setObjectName(QStringLiteral("sidebarBranchName"));
    m_boundBranch->hide();
    m_branches = new QComboBox(this);
    m_branches->setObjectName(QStringLiteral("branchSelector"));
    m_branches->setAccessibleName(text(QStringLiteral("layout:sidebar.branch")));
    m_branches->hide();
    m_branches->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The list draws its rows with its own colours (dark text on the light list), not the light text
    // of the box that sits on the dark sidebar.
    m_branches->setItemDelegate(new QStyledItemDelegate(m_branches));
    // activated fires only on a user's choice, not on setCurrentIndex. The All branches item holds
    // an empty string, so choosing it emits an empty id.
    connect(m_branches, &QComboBox::activated, this,
            [this](int index) { Q_EMIT branchChosen(m_branches->itemData(index).toString()); });
    outer->addWidget(m_boundBranch);
    outer->addWidget(m_branches);

    m_signOut = new QPushButton(text(QStringLiteral("layout:sidebar.signOut")), this);
    m_signOut->setObjectName(QStringLiteral("sidebarSignOut"));
    m_signOut->setIconSize(QSize(kIconSize, kIconSize));
    m_signOut->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_signOut->setAccessibleName(text(QStringLiteral("layout:sidebar.signOut")));
    connect(m_signOut, &QPushButton::clicked, this, &Sidebar::signOutRequested);
    outer->addWidget(m_signOut);

    m_userCard = new QPushButton(this);
    m_userCard->setObjectName(QStringLiteral("userCard"));
    m_userCard->setIconSize(QSize(kIconSize + 4, kIconSize + 4));
    m_userCard->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(m_userCard, &QPushButton::clicked, this, &Sidebar::profileRequested);
    outer->addWidget(m_userCard);
    // The first refresh applies the collapsed state, hides the children of closed parents and
    // paints every icon.
    refresh();
}

// Called with level 0 and no parent for each top list. For a parent it recurses with level+1 right
// after adding the parent's own button, so the children sit beneath it in the same layout. The
// level and parent properties are there for the style sheet.
void Sidebar::addEntries(QVBoxLayout* layout, const QList<SidebarEntry>& entries, int level,
                         const QString& parentId)
{
    for (const SidebarEntry& entry : entries) {
        const QString label = text(entry.labelKey);
        auto* button = new QPushButton(label, this);
        button->setObjectName(QStringLiteral("sidebarEntry"));
        button->setProperty("level", level);
        button->setProperty("parent", !entry.children.isEmpty());
        // Entries take the sidebar's width, whatever their labels would like, so collapsing works.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setToolTip(label);
        button->setAccessibleName(label);
        button->setIconSize(QSize(kIconSize, kIconSize));
        // These hashes are the sidebar's only record of its entries; refresh, paintIcons and
        // openFlyout look everything up by id.
        m_buttons.insert(entry.id, button);
        m_labels.insert(entry.id, label);
        m_icons.insert(entry.id, entry.icon);
        m_paths.insert(entry.id, entry.path);
        if (!parentId.isEmpty()) {
            m_parentOf.insert(entry.id, parentId);
            m_childrenOf[parentId].append(entry.id);
        }
        layout->addWidget(button);
        if (entry.children.isEmpty()) {
            const QString path = entry.path;
            connect(button, &QPushButton::clicked, this, [this, path] { Q_EMIT navigateRequested(path); });
        } else {
            const QString id = entry.id;
            connect(button, &QPushButton::clicked, this, [this, id] {
                // While collapsed, the children are hidden, so the click shows them in a flyout
                // instead of toggling the parent.
                if (m_collapsed) {
                    openFlyout(id);
                    return;
                }
                const bool open = !m_expanded.contains(id);
                if (open)
                    m_expanded.insert(id);
                else
                    m_expanded.remove(id);
                // The state changes before expandedChanged is emitted, so a listener that stores
                // the open parents sees the sidebar already updated.
                refresh();
                Q_EMIT expandedChanged(id, open);
            });
            addEntries(layout, entry.children, level + 1, entry.id);
        }
    }
}

// Searches the main list first, then the footer; a path that matches neither leaves no entry
// active. For /sale/invoices the id is sale-invoices, and its parent sale is opened without
// emitting expandedChanged. The search runs on the unfiltered lists, so the id may have no button
// here, and then nothing is marked.
void Sidebar::setActivePath(const QString& path)
{
    QString id = activeEntryId(mainSidebarEntries(), path);
    if (id.isEmpty())
        id = activeEntryId(footerSidebarEntries(), path);
    m_activeId = id;
    // The parent of the active entry opens so that it can be seen.
    if (const QString parentId = m_parentOf.value(id); !parentId.isEmpty())
        m_expanded.insert(parentId);
    refresh();
}

void Sidebar::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    refresh();
}

// A blank or whitespace-only full name falls through to the e-mail. An e-mail without @ falls
// through to the catalog's user text.
void Sidebar::setUser(const QString& fullName, const QString& email)
{
    if (!fullName.trimmed().isEmpty())
        m_userName = fullName;
    else if (email.contains(QLatin1Char('@')))
        m_userName = email.section(QLatin1Char('@'), 0, 0);
    else
        m_userName = text(QStringLiteral("layout:sidebar.user"));
    refresh();
}

void Sidebar::setBranches(const QList<core::identity::Branch>& branches, const QString& activeBranchId,
                          const QString& boundBranchId)
{
    // Blocks the box's signals while it is emptied and refilled.
    const QSignalBlocker blocker(m_branches);
    m_branches->clear();
    if (!boundBranchId.isEmpty()) {
        // A bound id that is not found among the branches is shown as the id itself.
        QString name = boundBranchId;
        for (const auto& branch : branches) {
            if (branch.id == boundBranchId)
                name = branch.name;
        }
        m_boundBranch->setText(
            core::i18n::text(QStringLiteral("layout:sidebar.boundBranch"), {{QStringLiteral("name"), name}}));
        // The box stays empty in this case, so refresh hides it. The label appears only when there
        // are two or more branches to tell apart.
        m_boundBranch->setVisible(branches.size() >= 2);
        refresh();
        return;
    }
    m_boundBranch->hide();
    // Item 0 stands for all branches and holds an empty id.
    m_branches->addItem(text(QStringLiteral("layout:sidebar.allBranches")), QString());
    for (const auto& branch : branches)
        m_branches->addItem(branch.name, branch.id);
    const int current = m_branches->findData(activeBranchId);
    // An active id that is not in the list, including an empty one, selects item 0.
    m_branches->setCurrentIndex(current < 0 ? 0 : current);
    refresh();
}

// isHidden reads each button's own hidden flag, so the result does not depend on whether the
// sidebar itself is shown. The hash has no order, hence the sort.
QStringList Sidebar::visibleIds() const
{
    QStringList ids;
    for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it) {
        if (!it.value()->isHidden())
            ids.append(it.key());
    }
    ids.sort();
    return ids;
}

void Sidebar::refresh()
{
    setProperty("collapsed", m_collapsed);
    // The sidebar's only width is 64 pixels collapsed and 236 open; the Ignored size policies of
    // its children keep them within it.
    setFixedWidth(m_collapsed ? 64 : 236);
    m_wordMark->setVisible(!m_collapsed);
    m_header->setAlignment(m_collapse, m_collapsed ? Qt::AlignHCenter : Qt::AlignRight);
    m_collapse->setToolTip(text(m_collapsed ? QStringLiteral("layout:sidebar.expand")
                                            : QStringLiteral("layout:sidebar.collapse")));
    m_collapse->setAccessibleName(m_collapse->toolTip());
    for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it) {
        QPushButton* button = it.value();
        const QString parentId = m_parentOf.value(it.key());
        const bool isParent = button->property("parent").toBool();
        // Top-level entries are never hidden. A child shows only while its parent is open and the
        // sidebar is wide.
        button->setHidden(!parentId.isEmpty() && (!m_expanded.contains(parentId) || m_collapsed));
        // Collapsed buttons carry no text, only their icon and the tooltip set in addEntries.
        QString shown = m_collapsed ? QString() : shownLabel(m_labels.value(it.key()));
        if (isParent && !m_collapsed)
            shown += m_expanded.contains(it.key()) ? QStringLiteral("  \u25be") : QStringLiteral("  \u25b8");
        button->setText(shown);
        // A parent is marked active while one of its children is the active entry, so the group
        // still shows as active when its children are hidden.
        const bool active = it.key() == m_activeId || (isParent && m_parentOf.value(m_activeId) == it.key());
        button->setProperty("active", active);
        // Re-polishing makes the style sheet reapply the rules that select on the changed active,
        // level or collapsed properties.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
    m_signOut->setText(m_collapsed ? QString() : text(QStringLiteral("layout:sidebar.signOut")));
    m_signOut->setToolTip(text(QStringLiteral("layout:sidebar.signOut")));
    m_userCard->setText(m_collapsed ? QString() : shownLabel(m_userName));
    m_userCard->setToolTip(m_userName);
    m_userCard->setAccessibleName(m_userName);
    // "All branches" and at least two branches.
    m_branches->setVisible(!m_collapsed && m_branches->count() >= 3);
    style()->unpolish(this);
    style()->polish(this);
    // Icons are painted last, after the polish above has updated each button's palette.
    paintIcons();
}

void Sidebar::paintIcons()
{
    // Each icon takes the text colour the style sheet gives its button (lighter when active), so the
    // icons follow the theme and the active entry.
    const auto paint = [](QPushButton* button, const QString& name) {
        // ensurePolished applies the style sheet first, so palette() returns the colour the sheet
        // gives this button in its current state.
        button->ensurePolished();
        button->setIcon(widgets::icon(name, button->palette().color(QPalette::ButtonText)));
    };
    for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it)
        paint(it.value(), m_icons.value(it.key()));
    paint(m_collapse, m_collapsed ? QStringLiteral("layout-sidebar-left-expand")
                                  : QStringLiteral("layout-sidebar-left-collapse"));
    paint(m_signOut, QStringLiteral("logout"));
    paint(m_userCard, QStringLiteral("user-circle"));
}

void Sidebar::openFlyout(const QString& parentId)
{
    // Only one flyout exists at a time. The previous one is closed, and with WA_DeleteOnClose it
    // deletes itself, which clears the QPointer.
    if (m_flyout)
        m_flyout->close();
    QPushButton* anchor = m_buttons.value(parentId);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sidebarFlyout"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTipsVisible(true);
    // The group's name heads the list, as its label would in the wide sidebar.
    QAction* title = menu->addAction(shownLabel(m_labels.value(parentId)));
    // The disabled title only labels the list and cannot be chosen.
    title->setEnabled(false);
    menu->addSeparator();
    QAction* first = nullptr;
    for (const QString& id : m_childrenOf.value(parentId)) {
        QAction* action = menu->addAction(widgets::icon(m_icons.value(id)), shownLabel(m_labels.value(id)));
        action->setObjectName(id);
        action->setCheckable(true);
        // Checkable actions let the active child show as checked.
        action->setChecked(id == m_activeId);
        const QString path = m_paths.value(id);
        connect(action, &QAction::triggered, this, [this, path] { Q_EMIT navigateRequested(path); });
        if (!first)
            first = action;
    }
    m_flyout = menu;
    // The menu opens 6 pixels to the right of the parent's button, level with its top. Without
    // that button, it opens at the sidebar's right edge.
    menu->popup(anchor ? anchor->mapToGlobal(QPoint(anchor->width() + 6, 0))
                       : mapToGlobal(QPoint(width(), 0)));
    // Opened from the keyboard, the arrows and Enter work at once.
    menu->setActiveAction(first);
}

} // namespace ui::shell
