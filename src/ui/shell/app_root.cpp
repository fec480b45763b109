#include "app_root.h"

#include "core/data/adapter.h"
#include "core/data/database_startup.h"
#include "core/data/maintenance_timer.h"
#include "core/i18n/catalog.h"
#include "core/identity/auth_store.h"
#include "core/identity/local_accounts.h"
#include "host/database.h"
#include "signed_in_home.h"
#include "splash_screen.h"
#include "startup_error_page.h"
#include "toast_overlay.h"
#include "ui/auth/setup_page.h"
#include "ui/auth/sign_in_page.h"

#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QStackedLayout>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcShell, "korvane.shell")

namespace ui::shell {

namespace {

QString text(const char* key)
{
    return core::i18n::text(QLatin1String(key));
}

} // namespace

AppRoot::AppRoot(host::Database& database, host::DeviceStore& device, QWidget* parent,
                 core::data::SafetyCopyPath safetyCopyPath)
    : QWidget(parent), m_database(database), m_device(device),
      m_adapter(std::make_unique<core::data::Adapter>(database))
{
    setObjectName(QStringLiteral("appRoot"));
    m_stack = new QStackedLayout(this);
    m_splash = new SplashScreen(this);
    m_stack->addWidget(m_splash);
    m_toasts = new ToastOverlay(this);

    using Report = core::Result<core::data::UpgradeReport>;
    m_preparation = new QFutureWatcher<Report>(this);
    connect(m_preparation, &QFutureWatcher<Report>::finished, this,
            [this] { onDatabasePrepared(m_preparation->result()); });
    if (!safetyCopyPath)
        safetyCopyPath = core::data::safetyCopyInDownloads;
    core::data::Adapter* adapter = m_adapter.get();
    m_preparation->setFuture(QtConcurrent::run(
        [adapter, safetyCopyPath] { return core::data::initializeDatabase(*adapter, safetyCopyPath); }));
}

AppRoot::~AppRoot()
{
    // The preparation uses the connection and the adapter; it must not outlive this interface.
    m_preparation->waitForFinished();
    delete m_auth; // before the adapter it uses
    m_auth = nullptr;
}

QWidget* AppRoot::currentPage() const
{
    return m_page;
}

void AppRoot::onDatabasePrepared(const core::Result<core::data::UpgradeReport>& report)
{
    if (!report) {
        showStartupError(report.error().message);
        return;
    }
    m_databaseReady = true;
    m_maintenance = new core::data::MaintenanceTimer(this);
    m_maintenance->start();
    Q_EMIT databaseReady();

    m_auth = new core::identity::AuthStore(*m_adapter, m_device);
    m_auth->initialize();
    if (m_auth->state().error) {
        showStartupError(m_auth->state().error->message);
        return;
    }
    navigate(QStringLiteral("/"));
}

void AppRoot::showStartupError(const QString& message)
{
    qCWarning(lcShell) << "start-up failed:" << message;
    const bool signedIn = m_auth && m_auth->state().isAuthenticated();
    auto* page = new StartupErrorPage(message, signedIn, this);
    connect(page, &StartupErrorPage::tryAgainRequested, this, &AppRoot::reloadRequested);
    connect(page, &StartupErrorPage::signOutRequested, this, [this] {
        if (m_auth)
            m_auth->signOut();
        Q_EMIT reloadRequested();
    });
    showPage(page, QString());
    Q_EMIT startupFailed(message);
}

void AppRoot::navigate(const QString& requested)
{
    if (!m_auth)
        return;
    const bool signedIn = m_auth->state().isAuthenticated();
    QString path = requested;
    if (path == QLatin1String("/signup"))
        path = QStringLiteral("/setup");
    if (signedIn && (path == QLatin1String("/login") || path == QLatin1String("/setup")))
        path = QStringLiteral("/");
    if (!signedIn && path != QLatin1String("/setup"))
        path = QStringLiteral("/login");
    if (path == QLatin1String("/login")) {
        const core::Result<bool> any = core::identity::local_accounts::hasAnyAccount(*m_adapter);
        if (any && !*any)
            path = QStringLiteral("/setup");
    }

    if (path == QLatin1String("/login")) {
        auto* page = new auth::SignInPage(*m_auth, this);
        connect(page, &auth::SignInPage::signedIn, this, [this] {
            m_toasts->show(text("auth:signIn.welcome"), ToastOverlay::Kind::Success);
            navigate(QStringLiteral("/"));
        });
        showPage(page, path);
    } else if (path == QLatin1String("/setup")) {
        auto* page = new auth::SetupPage(*m_auth, this);
        connect(page, &auth::SetupPage::accountCreated, this, [this] {
            m_toasts->show(text("auth:setup.created"), ToastOverlay::Kind::Success);
            navigate(QStringLiteral("/"));
        });
        showPage(page, path);
    } else {
        auto* page = new SignedInHome(m_auth->state().user->fullName, this);
        connect(page, &SignedInHome::signOutRequested, this, &AppRoot::signOut);
        showPage(page, QStringLiteral("/"));
    }
}

void AppRoot::signOut()
{
    m_auth->signOut();
    m_toasts->show(text("layout:home.signedOut"), ToastOverlay::Kind::Success);
    navigate(QStringLiteral("/login"));
}

void AppRoot::showPage(QWidget* page, const QString& path)
{
    QPointer<QWidget> previous = m_page;
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    m_page = page;
    m_path = path;
    if (previous)
        previous->deleteLater();
    page->setFocus();
    m_toasts->raise();
    Q_EMIT navigated(path);
}

} // namespace ui::shell
