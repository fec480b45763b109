#include "app_root.h"

#include "app_context.h"
#include "core/data/adapter.h"
#include "core/data/database_startup.h"
#include "core/data/maintenance_timer.h"
#include "core/i18n/catalog.h"
#include "core/identity/auth_store.h"
#include "core/identity/branches.h"
#include "core/identity/local_accounts.h"
#include "core/identity/organisation_context.h"
#include "core/safety/database_copy.h"
#include "core/safety/trash_reaper.h"
#include "display_settings.h"
#include "host/database.h"
#include "main_layout.h"
#include "message_page.h"
#include "screen_frame.h"
#include "screen_registry.h"
#include "shell_text.h"
#include "sidebar.h"
#include "sidebar_entries.h"
#include "splash_screen.h"
#include "startup_error_page.h"
#include "toast_overlay.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/settings/business_setup_page.h"
#include "ui/widgets/screen_format.h"
#include "ui/widgets/unsaved_changes.h"
#include "ui_state.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcShell, "korvane.shell")

namespace ui::shell {

namespace {

// The sidebar's name for a path: its own entry's, else the entry of the nearest path above it
// (/reports/sales/summary is part of Reports). Empty when no entry leads there.
QString sidebarName(const QString& path)
{
    std::function<QString(const QList<SidebarEntry>&, const QString&)> find =
        [&find](const QList<SidebarEntry>& entries, const QString& wanted) -> QString {
        for (const SidebarEntry& entry : entries) {
            if (!entry.path.isEmpty() && entry.path == wanted)
                return core::i18n::text(entry.labelKey);
            const QString child = find(entry.children, wanted);
            if (!child.isEmpty())
                return child;
        }
        return {};
    };
    for (QString wanted = path; wanted.size() > 1; wanted = wanted.section(QLatin1Char('/'), 0, -2)) {
        for (const QList<SidebarEntry>* entries : {&mainSidebarEntries(), &footerSidebarEntries()}) {
            const QString name = find(*entries, wanted);
            if (!name.isEmpty())
                return name;
        }
    }
    return {};
}

} // namespace

AppRoot::AppRoot(host::Database& database, host::DeviceStore& device, QWidget* parent,
                 core::data::SafetyCopyPath safetyCopyPath, QString startPath)
    : QWidget(parent), m_database(database), m_device(device),
      m_adapter(std::make_unique<core::data::Adapter>(database)),
      m_uiState(std::make_unique<UiState>(device)),
      m_startPath(startPath.isEmpty() ? QStringLiteral("/") : std::move(startPath))
{
    setObjectName(QStringLiteral("appRoot"));
    m_stack = new QStackedLayout(this);
    m_splash = new SplashScreen(this);
    m_stack->addWidget(m_splash);
    m_toasts = new ToastOverlay(this);

    using Report = core::Result<core::data::UpgradeReport>;
    m_preparation = new QFutureWatcher<Report>(this);
    connect(m_preparation, &QFutureWatcher<Report>::finished, this,
            [this] { afterSplashShown([this] { onDatabasePrepared(m_preparation->result()); }); });
    if (!safetyCopyPath)
        safetyCopyPath = core::data::safetyCopyInDownloads;
    core::data::Adapter* adapter = m_adapter.get();
    m_preparation->setFuture(QtConcurrent::run(
        [adapter, safetyCopyPath] { return core::data::initializeDatabase(*adapter, safetyCopyPath); }));

    m_router.setVisitor([this] { return visitor(); });
    m_router.setLeaveCheck([this] { return mayLeaveScreen(); });
    connect(&m_router, &Router::navigated, this, &AppRoot::present);
}

QString AppRoot::currentLocation() const
{
    return m_path.isEmpty() ? QString() : m_router.current().toString();
}

bool AppRoot::mayLeaveScreen()
{
    // Already answered for this departure (signing out asks before it signs out).
    if (std::exchange(m_leaveAnswered, false))
        return true;
    return widgets::mayLeave(m_screen);
}

AppRoot::~AppRoot()
{
    // The preparation uses the connection and the adapter; it must not outlive this interface.
    m_preparation->waitForFinished();
    // Screens hold references to the services below; they go first.
    delete m_mainLayout;
    delete m_fullPage;
    m_organisation.reset();
    m_auth.reset();
}

Visitor AppRoot::visitor() const
{
    Visitor visitor;
    visitor.signedIn = m_auth && m_auth->state().isAuthenticated();
    if (!visitor.signedIn && m_adapter) {
        const core::Result<bool> any = core::identity::local_accounts::hasAnyAccount(*m_adapter);
        visitor.hasAccount = !any || *any;
    }
    core::identity::OrganisationContext* organisation = m_organisation.get();
    visitor.can = [organisation](const QString& key) { return !organisation || organisation->can(key); };
    return visitor;
}

void AppRoot::afterSplashShown(std::function<void()> next)
{
    // The window's first picture comes before the first screen is built: the session and the first page
    // take longer than the splash, and a database that is ready early would otherwise hold the window blank.
    if (!m_splash->isVisible() || m_splash->hasBeenPainted()) {
        next();
        return;
    }
    auto done = std::make_shared<bool>(false);
    auto once = [done, next = std::move(next)] {
        if (!std::exchange(*done, true))
            next();
    };
    connect(m_splash, &SplashScreen::firstPainted, this, once, Qt::SingleShotConnection);
    // A window that is shown but never drawn (hidden behind others on some desktops) does not wait for ever.
    QTimer::singleShot(kSplashWaitMs, this, once);
}

void AppRoot::onDatabasePrepared(const core::Result<core::data::UpgradeReport>& report)
{
    if (!report) {
        showStartupError(report.error().message);
        return;
    }
    m_databaseReady = true;
    m_maintenance = new core::data::MaintenanceTimer(this);
    core::safety::registerTrashReaper(*m_maintenance, *m_adapter);
    m_maintenance->start();

    m_auth = std::make_unique<core::identity::AuthStore>(*m_adapter, m_device);
    m_auth->initialize();
    m_organisation = std::make_unique<core::identity::OrganisationContext>(*m_auth);
    m_context = std::make_unique<AppContext>(
        AppContext{*m_adapter, *m_auth, *m_organisation, m_router, *m_toasts, m_device, *m_uiState});
    // Lives with the session it reads for: deleted with the organisation context.
    m_context->profile =
        new settings::BusinessProfileProvider(*m_adapter, *m_organisation, m_organisation.get());
    m_context->display =
        new DisplaySettings(*m_adapter, *m_auth, *m_organisation, *m_uiState, m_organisation.get());
    // Another language: the frame and the open screen are built again in it (a new format only redraws
    // what screens show). A screen never goes away under an open dialog; the rebuild waits until the
    // dialog is closed.
    connect(&ui::widgets::ScreenFormatNotifier::instance(), &ui::widgets::ScreenFormatNotifier::languageChanged,
            this, &AppRoot::rebuildScreens);
    registerScreens(m_router, *m_context);
    connect(m_organisation.get(), &core::identity::OrganisationContext::changed, this,
            &AppRoot::refreshBranches);
    // Another member sees other entries and may not stay where they are: rebuild the frame and go again.
    connect(m_organisation.get(), &core::identity::OrganisationContext::memberChanged, this, [this] {
        if (!m_mainLayout)
            return;
        dropMainLayout();
        if (m_auth->state().isAuthenticated())
            m_router.reload();
    });
    // Many writes in one turn of the event loop read the branches once.
    connect(m_adapter.get(), &core::data::Adapter::changed, this, [this] {
        if (m_branchesRefreshPending)
            return;
        m_branchesRefreshPending = true;
        QMetaObject::invokeMethod(this, &AppRoot::refreshBranches, Qt::QueuedConnection);
    });

    // Listeners get the adapter and the organisation context together, both ready.
    Q_EMIT databaseReady();

    // A failed account check leaves the person signed out; the sign-in page shows its message.
    m_router.navigate(m_auth->state().error ? QStringLiteral("/login") : m_startPath);
}

void AppRoot::rebuildScreens()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(this, &AppRoot::rebuildWhenFree, Qt::QueuedConnection);
}

void AppRoot::rebuildWhenFree()
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        QTimer::singleShot(200, this, &AppRoot::rebuildWhenFree);
        return;
    }
    m_rebuildPending = false;
    if (!m_mainLayout || !m_auth || !m_auth->state().isAuthenticated())
        return;
    dropMainLayout();
    m_router.reload();
}

void AppRoot::showStartupError(const QString& message)
{
    qCWarning(lcShell) << "start-up failed:" << message;
    const bool signedIn = m_auth && m_auth->state().isAuthenticated();
    // The data can be copied out whenever the file itself opens, whatever else went wrong.
    StartupErrorPage::Exporter exporter;
    if (m_database.isOpen()) {
        host::Database* database = &m_database;
        exporter = [database](const QString& file) { return core::safety::copyDatabaseTo(*database, file); };
    }
    auto* page = new StartupErrorPage(message, signedIn, std::move(exporter), this);
    connect(page, &StartupErrorPage::tryAgainRequested, this, &AppRoot::reloadRequested);
    connect(page, &StartupErrorPage::signOutRequested, this, [this] {
        if (m_auth)
            m_auth->signOut();
        Q_EMIT reloadRequested();
    });
    m_path.clear();
    showFull(page);
    m_screen = page;
    Q_EMIT startupFailed(message);
}

QWidget* AppRoot::buildScreen(const Resolution& resolution)
{
    const Router::ScreenFactory factory = m_router.screenFor(resolution.route);
    const QString comingName = resolution.route ? sidebarName(resolution.route->pattern) : QString();
    if (!factory && !comingName.isEmpty()) {
        // A known place whose screen is not built yet: a calm page, not an error.
        MessagePage* page = makeComingPage(comingName);
        connect(page->findChild<QPushButton*>(QStringLiteral("home")), &QPushButton::clicked, this,
                [this] { m_router.navigate(QStringLiteral("/")); });
        return page;
    }
    if (!factory) {
        MessagePage* page = makeNotFoundPage();
        connect(page->findChild<QPushButton*>(QStringLiteral("home")), &QPushButton::clicked, this,
                [this] { m_router.navigate(QStringLiteral("/")); });
        return page;
    }
    try {
        return factory(resolution.location);
    } catch (const std::exception& failure) {
        qCWarning(lcShell) << "screen failed:" << resolution.location.toString() << failure.what();
        MessagePage* page = makeScreenErrorPage(QString::fromUtf8(failure.what()));
        connect(page->findChild<QPushButton*>(QStringLiteral("back")), &QPushButton::clicked, &m_router,
                &Router::back);
        connect(page->findChild<QPushButton*>(QStringLiteral("tryAgain")), &QPushButton::clicked, &m_router,
                &Router::reload);
        return page;
    }
}

void AppRoot::present(const Resolution& resolution)
{
    m_path = resolution.location.path;
    const bool signedIn = m_auth && m_auth->state().isAuthenticated();
    Layout layout = resolution.route ? resolution.route->layout : (signedIn ? Layout::Main : Layout::Bare);
    // A full-window screen that is not built yet waits inside the main layout, so the sidebar leads on.
    if (layout == Layout::Pos && !m_router.screenFor(resolution.route))
        layout = Layout::Main;
    // While the first-run business set-up is pending, it stands in for every signed-in screen, the
    // full-window point of sale included.
    const bool signedInArea = signedIn && (layout == Layout::Main || layout == Layout::Pos);
    QWidget* setup = signedInArea ? settings::BusinessSetupPage::ifPending(*m_context) : nullptr;
    QWidget* screen = setup ? setup : buildScreen(resolution);
    if (setup) {
        showFull(screen);
    } else if (layout == Layout::Main && signedIn) {
        showInMain(screen, resolution.location.path);
    } else {
        if (!signedIn)
            dropMainLayout();
        showFull(screen);
    }
    m_screen = screen;
    screen->setFocus();
    Q_EMIT navigated(m_path);
}

void AppRoot::showFull(QWidget* page)
{
    QPointer<QWidget> previous = m_fullPage;
    auto* frame = new ScreenFrame(page);
    m_stack->addWidget(frame);
    m_stack->setCurrentWidget(frame);
    m_fullPage = frame;
    if (previous) {
        m_stack->removeWidget(previous);
        previous->hide();
        previous->deleteLater();
    }
    m_toasts->raise();
}

void AppRoot::ensureMainLayout()
{
    if (m_mainLayout)
        return;
    core::identity::OrganisationContext* organisation = m_organisation.get();
    auto* sidebar = new Sidebar([organisation](const QString& key) { return organisation->can(key); },
                                m_uiState->expandedIds());
    const auto& user = m_auth->state().user;
    sidebar->setUser(user ? user->fullName : QString(), user ? user->email : QString());
    m_mainLayout = new MainLayout(sidebar, this);
    // As the person left it. The narrow-window rule is the layout's, applied once it is shown in its
    // window: this interface may not have its size yet (a reload builds it before its first layout pass).
    sidebar->setCollapsed(m_uiState->sidebarCollapsed());
    connect(sidebar, &Sidebar::navigateRequested, &m_router,
            [this](const QString& path) { m_router.navigate(path); });
    connect(sidebar, &Sidebar::expandedChanged, this,
            [this](const QString& id, bool open) { m_uiState->setExpanded(id, open); });
    connect(sidebar, &Sidebar::collapseToggled, this,
            [this](bool collapsed) { m_uiState->setSidebarCollapsed(collapsed); });
    connect(m_mainLayout, &MainLayout::collapsedChanged, this,
            [this](bool collapsed) { m_uiState->setSidebarCollapsed(collapsed); });
    connect(sidebar, &Sidebar::signOutRequested, this, &AppRoot::signOut);
    connect(sidebar, &Sidebar::profileRequested, this,
            [this] { m_router.navigate(QStringLiteral("/settings/profile")); });
    connect(sidebar, &Sidebar::branchChosen, this,
            [this](const QString& branchId) { m_organisation->setActiveBranchId(branchId); });
    m_stack->addWidget(m_mainLayout);
    refreshBranches();
}

void AppRoot::dropMainLayout()
{
    if (!m_mainLayout)
        return;
    m_mainLayout->hide();
    m_mainLayout->deleteLater();
    m_mainLayout = nullptr;
}

void AppRoot::showInMain(QWidget* screen, const QString& path)
{
    ensureMainLayout();
    m_mainLayout->setContent(screen, path);
    m_stack->setCurrentWidget(m_mainLayout);
    if (m_fullPage) {
        m_fullPage->deleteLater();
        m_fullPage = nullptr;
    }
    m_toasts->raise();
}

void AppRoot::refreshBranches()
{
    m_branchesRefreshPending = false;
    if (!m_mainLayout || !m_organisation || !m_organisation->member())
        return;
    const auto listed = core::identity::branches::list(*m_adapter, m_organisation->organisationId());
    if (!listed)
        return;
    const auto& member = *m_organisation->member();
    m_mainLayout->sidebar()->setBranches(*listed, m_organisation->activeBranchId(),
                                         member.branchId.value_or(QString()));
}

void AppRoot::signOut()
{
    // Asked before the session ends, not after: Cancel keeps the person signed in with their edits.
    if (!mayLeaveScreen())
        return;
    m_leaveAnswered = true;
    m_auth->signOut();
    m_toasts->show(text("layout:home.signedOut"), ToastOverlay::Kind::Success);
    m_router.navigate(QStringLiteral("/login"));
}

} // namespace ui::shell
