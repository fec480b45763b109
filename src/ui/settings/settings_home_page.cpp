/*
 * Builds the settings home as a grid of SettingsTile entries followed by the product name, its
 * version and three footer links. The constructor walks kSections once and keeps, in m_tiles, only
 * the tiles whose route the active organisation may open; each tile asks the router to navigate to
 * its own path. arrangeTiles() places the tiles in one, two or three columns by the page width,
 * runs again on every resize, and rebuilds the grid only when the column count changes. Footer
 * links go through openLink(), which hands the address to the system shell and shows an error
 * toast when that fails.
 */
#include "settings_home_page.h"

#include "core/i18n/catalog.h"
#include "core/identity/organisation_context.h"
#include "host/app_identity.h"
#include "host/shell_open.h"
#include "settings_scroll_area.h"
#include "settings_text.h"
#include "settings_tile.h"
#include "ui/shell/app_context.h"
#include "ui/shell/route_table.h"
#include "ui/shell/router.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/page_header.h"

#include <QGridLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui::settings {

namespace {

// Warnings from this page go under this category; openLink() is its only user here.
Q_LOGGING_CATEGORY(lcSettingsHome, "korvane.settings.home")

struct Section
{
    // Route path, used both to check permission through mayOpen() and as the tile's navigation
    // target.
    const char* path;
    const char* key;  // under settings:home.sections
    const char* icon; // ui::widgets::icon
};

// In the order they are shown. Whether each one is shown follows the permission of its route.
constexpr Section kSections[] = {
    {"/settings/company", "company", "building-store"},
    {"/settings/business-type", "businessType", "category"},
    {"/settings/profile", "profile", "user"},
    {"/settings/preferences", "preferences", "adjustments-horizontal"},
    {"/settings/tax", "tax", "percentage"},
    {"/settings/templates", "templates", "file-text"},
    {"/settings/trash", "trash", "trash"},
    {"/settings/backup", "backup", "database-export"},
    {"/settings/team", "team", "users-group"},
    {"/help", "help", "lifebuoy"},
};

// A path missing from the route table hides its tile; a route with an empty permission is open to
// everyone, otherwise the organisation must grant that permission.
bool mayOpen(const core::identity::OrganisationContext& organisation, const QString& path)
{
    const shell::Route* route = shell::findRoute(path);
    return route && (route->permission.isEmpty() || organisation.can(route->permission));
}

// Both the address and the label are HTML-escaped because the footer label is rich text, so an "&"
// or "<" in a translated label shows as written instead of being read as markup.
QString link(const QString& href, const QString& label)
{
    return QStringLiteral("<a href=\"") + href.toHtmlEscaped() + QStringLiteral("\">") +
           label.toHtmlEscaped() + QStringLiteral("</a>");
}

} // namespace

// Base of the footer links; "/terms/", "/privacy/" and "/contact/" are appended to it in the
// constructor.
QString SettingsHomePage::productSite()
{
    return QStringLiteral("https://korvane.com");
}

SettingsHomePage::SettingsHomePage(shell::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("settingsHome"));

    auto* header =
        new widgets::PageHeader(text("settings:home.title"), text("settings:home.description"), this);

    // The body gets no parent here; settingsScrollArea() later sets it as the scroll area's
    // widget, which takes ownership.
    auto* body = new QWidget;
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(16);
    for (const Section& section : kSections) {
        const QString path = QLatin1String(section.path);
        // Sections the member may not open are skipped before any tile is made, so m_tiles holds
        // only the shown tiles, in kSections order.
        if (!mayOpen(m_context.organisation, path))
            continue;
        // Tile texts are looked up as settings:home.sections.<key>.title and
        // settings:home.sections.<key>.description.
        const QString base = QStringLiteral("settings:home.sections.") + QLatin1String(section.key);
        auto* tile = new SettingsTile(path, core::i18n::text(base + QStringLiteral(".title")),
                                      core::i18n::text(base + QStringLiteral(".description")), body,
                                      QLatin1String(section.icon));
        // The path is captured by value, so each tile navigates to its own route after the loop
        // has moved on.
        connect(tile, &SettingsTile::clicked, this, [this, path] { m_context.router.navigate(path); });
        m_tiles.append(tile);
    }

    auto* product = new QLabel(host::identity::productName(), body);
    product->setObjectName(QStringLiteral("cardTitle"));
    product->setAlignment(Qt::AlignHCenter);
    auto* version = new QLabel(core::i18n::text(QStringLiteral("settings:home.version"),
                                                {{QStringLiteral("version"), host::identity::version()}}),
                               body);
    version->setObjectName(QStringLiteral("pageSubtitle"));
    version->setAlignment(Qt::AlignHCenter);
    const QString site = productSite();
    auto* links =
        new QLabel(link(site + QStringLiteral("/terms/"), text("settings:home.links.terms")) +
                       QStringLiteral(" &nbsp;·&nbsp; ") +
                       link(site + QStringLiteral("/privacy/"), text("settings:home.links.privacy")) +
                       QStringLiteral(" &nbsp;·&nbsp; ") +
                       link(site + QStringLiteral("/contact/"), text("settings:home.links.help")),
                   body);
    links->setObjectName(QStringLiteral("settingsLinks"));
    links->setTextFormat(Qt::RichText);
    links->setAlignment(Qt::AlignHCenter);
    links->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The label does not open links itself; it only emits the address, and openLink() opens it so
    // a failure can be logged and reported.
    connect(links, &QLabel::linkActivated, this, &SettingsHomePage::openLink);

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    column->addLayout(m_grid);
    column->addSpacing(32);
    column->addWidget(product);
    column->addWidget(version);
    column->addSpacing(6);
    column->addWidget(links);
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 12);
    layout->setSpacing(16);
    layout->addWidget(header);
    layout->addWidget(settingsScrollArea(body, this), 1);

    // The first call always lays out the tiles, because m_columns starts at 0 and a computed count
    // is never below 1.
    arrangeTiles();
    // With no tiles shown, the page keeps its own focus.
    if (!m_tiles.isEmpty())
        setFocusProxy(m_tiles.first());
}

void SettingsHomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The base handler runs first, and by then width() already reports the new size.
    arrangeTiles();
}

void SettingsHomePage::arrangeTiles()
{
    // For example, a width of 1200 gives 3 columns, 800 gives 2 and 600 gives 1.
    const int columns = width() >= 1000 ? 3 : width() >= 640 ? 2 : 1;
    // An unchanged count returns early, so resizing within a band does not tear down and rebuild
    // the grid on every step.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Every tile is taken out before any is placed again, so no tile is left in a cell from the
    // previous layout.
    for (SettingsTile* tile : std::as_const(m_tiles))
        m_grid->removeWidget(tile);
    // Tiles fill rows from left to right; with 2 columns, index 4 lands in row 2, column 0.
    for (qsizetype i = 0; i < m_tiles.size(); ++i)
        m_grid->addWidget(m_tiles[i], static_cast<int>(i / columns), static_cast<int>(i % columns));
    // All three possible columns are reset, so a column left over from a wider layout stops taking
    // space.
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    // Tab follows the reading order of the grid.
    for (qsizetype i = 1; i < m_tiles.size(); ++i)
        setTabOrder(m_tiles[i - 1], m_tiles[i]);
}

void SettingsHomePage::openLink(const QString& target)
{
    QString error;
    // On failure the shell call's error text goes only to the log, while the member sees a generic
    // translated toast.
    if (!host::openWithShell(target, &error)) {
        qCWarning(lcSettingsHome) << "Link not opened:" << error;
        m_context.toasts.showError(text("settings:home.linkFailed"));
    }
}

} // namespace ui::settings
