/*
 * Lays out the help screen: a page header over a scrolling body. The body holds the
 * getting-started checklist without its Hide button, a row for bringing it back to the dashboard,
 * a section that opens the counter tour, and a section with the help-centre link. The hidden row's
 * visibility comes from readVisibility, which runs at the end of the constructor and after each
 * successful showOnDashboard. resizeEvent keeps the side margins in step with the page width.
 */
#include "help_page.h"

#include "core/clock.h"
#include "core/i18n/catalog.h"
#include "core/identity/organisation_context.h"
#include "core/settings/checklist.h"
#include "getting_started_checklist.h"
#include "host/shell_open.h"
#include "settings_home_page.h"
#include "settings_scroll_area.h"
#include "settings_section.h"
#include "ui/shell/app_context.h"
#include "ui/shell/router.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/page_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui::settings {

namespace {

Q_LOGGING_CATEGORY(lcHelpPage, "korvane.settings.help")

QString text(const char* key)
{
    return core::i18n::text(QLatin1String(key));
}

// An empty id stands for no signed-in member; both the read and the write below receive it as it
// is.
QString userIdOf(const shell::AppContext& context)
{
    const auto& member = context.organisation.member();
    return member ? member->userId : QString();
}

} // namespace

HelpPage::HelpPage(shell::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("helpPage"));
    auto* header =
        new widgets::PageHeader(text("settings:help.title"), text("settings:help.description"), this);
    auto* body = new QWidget;

    // offerHide is false, so this copy cannot hide the checklist; it can only be brought back
    // through the hidden row.
    m_checklist = new GettingStartedChecklist(m_context, false, body);

    m_hiddenRow = new QWidget(body);
    m_hiddenRow->setObjectName(QStringLiteral("checklistHiddenRow"));
    auto* hiddenText = new QLabel(text("settings:help.hiddenOnDashboard"), m_hiddenRow);
    hiddenText->setObjectName(QStringLiteral("pageSubtitle"));
    m_show = new QPushButton(text("settings:help.showOnDashboard"), m_hiddenRow);
    m_show->setObjectName(QStringLiteral("showOnDashboard"));
    connect(m_show, &QPushButton::clicked, this, &HelpPage::showOnDashboard);
    auto* hiddenLayout = new QHBoxLayout(m_hiddenRow);
    hiddenLayout->setContentsMargins(4, 0, 4, 0);
    hiddenLayout->setSpacing(12);
    hiddenLayout->addWidget(hiddenText);
    hiddenLayout->addWidget(m_show);
    hiddenLayout->addStretch(1);
    // Stays hidden until readVisibility, at the end of the constructor, finds that the row
    // applies.
    m_hiddenRow->hide();

    auto* tour = new SettingsSection(text("settings:help.tour.title"), text("settings:help.tour.text"), body);
    m_tour = new QPushButton(text("settings:help.tour.start"));
    m_tour->setObjectName(QStringLiteral("startTour"));
    tour->addWidget(m_tour);
    m_tour->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The button only navigates; what the tour query does is up to the route it opens.
    connect(m_tour, &QPushButton::clicked, this,
            [this] { m_context.router.navigate(QStringLiteral("/pos?tour=1")); });

    auto* more = new SettingsSection(text("settings:help.more.title"), QString(), body);
    const QString helpCenter = SettingsHomePage::productSite() + QStringLiteral("/contact/");
    // Both the address and the caption are HTML-escaped because the label renders rich text; a
    // caption containing & or < would otherwise break the markup.
    m_helpCenter =
        new QLabel(QStringLiteral("<a href=\"") + helpCenter.toHtmlEscaped() + QStringLiteral("\">") +
                   text("settings:help.more.helpCenter").toHtmlEscaped() + QStringLiteral("</a>"));
    m_helpCenter->setObjectName(QStringLiteral("helpCenterLink"));
    m_helpCenter->setTextFormat(Qt::RichText);
    m_helpCenter->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // linkActivated hands over the href, which openLink passes to the system shell so failures can
    // be reported.
    connect(m_helpCenter, &QLabel::linkActivated, this, &HelpPage::openLink);
    more->addWidget(m_helpCenter);

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(12);
    column->addWidget(m_checklist);
    column->addWidget(m_hiddenRow);
    column->addSpacing(4);
    column->addWidget(tour);
    column->addWidget(more);
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 0);
    layout->setSpacing(16);
    layout->addWidget(header);
    layout->addWidget(settingsScrollArea(body, this), 1);

    readVisibility();
}

void HelpPage::readVisibility()
{
    const core::Result<core::settings::ChecklistVisibility> visibility =
        core::settings::readChecklistVisibility(
            m_context.adapter, userIdOf(m_context), m_context.organisation.organisationId(),
            m_context.organisation.can(QStringLiteral("dashboard.totals")));
    if (!visibility) {
        qCWarning(lcHelpPage) << "Checklist visibility not read:" << visibility.error().message;
        // After a failed read the row stays hidden, so no Show button is offered for a state that
        // could not be confirmed.
        m_hiddenRow->hide();
        return;
    }
    // Shown only when both hold: the flag is set and the business is still eligible on today's
    // date; a hidden flag on a business that is no longer eligible shows nothing.
    m_hiddenRow->setVisible(visibility->hidden &&
                            core::settings::isChecklistEligible(*visibility, core::Clock::today()));
}

bool HelpPage::showOnDashboard()
{
    // The theme name goes with the write, as in GettingStartedChecklist::hide.
    const core::Status saved = core::settings::showChecklist(
        m_context.adapter, userIdOf(m_context), m_context.organisation.organisationId(), currentThemeName());
    if (!saved) {
        qCWarning(lcHelpPage) << "Checklist not shown again:" << saved.message();
        m_context.toasts.showError(text("settings:help.saveFailed"));
        return false;
    }
    // Reading again, rather than hiding the row directly, keeps the row tied to what was actually
    // stored.
    readVisibility();
    return true;
}

void HelpPage::openLink(const QString& target)
{
    QString error;
    // On failure openWithShell fills error, which is only logged; the member sees a generic toast.
    if (!host::openWithShell(target, &error)) {
        qCWarning(lcHelpPage) << "Link not opened:" << error;
        m_context.toasts.showError(text("settings:help.more.linkFailed"));
    }
}

void HelpPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the side margins follow the width; top 24 and bottom 0 repeat the constructor's values.
    const int side = settingsSideMargin(width());
    layout()->setContentsMargins(side, 24, side, 0);
}

} // namespace ui::settings
