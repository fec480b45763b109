#pragma once

#include "core/data/schema_upgrade.h"
#include "main_layout.h"
#include "router.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QStackedLayout;
template <typename T> class QFutureWatcher;

namespace host {
class Database;
class DeviceStore;
} // namespace host

namespace core::data {
class Adapter;
class MaintenanceTimer;
} // namespace core::data

namespace core::identity {
class AuthStore;
class OrganisationContext;
} // namespace core::identity

namespace ui::shell {

class SplashScreen;
class ToastOverlay;
class UiState;
struct AppContext;

// The whole interface inside the main window, built afresh on every start and every Reload on the
// process's one database connection. In order: the splash; the database prepared off the interface
// thread; the session restored; then the router shows the first screen through its guards, in the
// layout its route asks for. A failure on the way shows the start-up error screen instead.
class AppRoot : public QWidget
{
    Q_OBJECT

public:
    // `safetyCopyPath` names the copy taken before an upgrade (the Downloads folder by default).
    // `startPath` is the address shown first, through the guards ("/" on a fresh start; the page the
    // person was on when the interface is built again by Reload).
    AppRoot(host::Database& database, host::DeviceStore& device, QWidget* parent = nullptr,
            core::data::SafetyCopyPath safetyCopyPath = {}, QString startPath = QStringLiteral("/"));
    ~AppRoot() override;

    SplashScreen* splash() const { return m_splash; }
    bool isDatabaseReady() const { return m_databaseReady; }
    // Null until the database is ready.
    core::data::Adapter* adapter() const { return m_adapter.get(); }
    core::identity::AuthStore* auth() const { return m_auth.get(); }
    core::identity::OrganisationContext* organisation() const { return m_organisation.get(); }
    Router& router() { return m_router; }
    ToastOverlay* toasts() const { return m_toasts; }
    MainLayout* mainLayout() const { return m_mainLayout; }

    // The address shown now, or empty while starting and after a failed start.
    QString currentPath() const { return m_path; }
    // The address shown now with its search parameters ("/items?stock=out-of-stock"), or empty.
    QString currentLocation() const;

    // Whether the current screen may be taken away: asks "Save", "Discard" or "Cancel" when it holds
    // unsaved edits (see widgets::UnsavedChanges). Every navigation asks through this; so do Reload
    // and closing the window.
    bool mayLeaveScreen();
    // The screen shown now (inside the main layout when there is one).
    QWidget* currentPage() const { return m_screen; }

    void navigate(const QString& path) { m_router.navigate(path); }

    // How long a splash that is on screen but not yet drawn holds back the first screen at most.
    static constexpr int kSplashWaitMs = 500;

Q_SIGNALS:
    // The database is ready and the session objects (authentication, organisation context) exist.
    void databaseReady();
    void startupFailed(const QString& message);
    void navigated(const QString& path);
    // The interface asks to be built again (Try Again on the start-up error screen).
    void reloadRequested();

private:
    // Runs `next` once the splash is on screen; at once when it is not shown or already drawn.
    void afterSplashShown(std::function<void()> next);
    void onDatabasePrepared(const core::Result<core::data::UpgradeReport>& report);
    void showStartupError(const QString& message);
    void present(const Resolution& resolution);
    QWidget* buildScreen(const Resolution& resolution);
    void showInMain(QWidget* screen, const QString& path);
    void showFull(QWidget* page);
    void ensureMainLayout();
    void dropMainLayout();
    // Builds the frame and the current screen again in another language, once no dialog is open.
    void rebuildScreens();
    void rebuildWhenFree();
    void refreshBranches();
    void signOut();
    Visitor visitor() const;

    host::Database& m_database;
    host::DeviceStore& m_device;
    std::unique_ptr<core::data::Adapter> m_adapter;
    std::unique_ptr<UiState> m_uiState;
    std::unique_ptr<core::identity::AuthStore> m_auth;
    std::unique_ptr<core::identity::OrganisationContext> m_organisation;
    std::unique_ptr<AppContext> m_context;
    Router m_router;
    core::data::MaintenanceTimer* m_maintenance = nullptr;
    QStackedLayout* m_stack = nullptr;
    SplashScreen* m_splash = nullptr;
    ToastOverlay* m_toasts = nullptr;
    QPointer<MainLayout> m_mainLayout;
    QPointer<QWidget> m_fullPage;
    QPointer<QWidget> m_screen;
    QString m_path;
    QString m_startPath;
    QFutureWatcher<core::Result<core::data::UpgradeReport>>* m_preparation = nullptr;
    bool m_databaseReady = false;
    bool m_branchesRefreshPending = false;
    bool m_rebuildPending = false;
    bool m_leaveAnswered = false; // the next leave check was already asked and answered
};

} // namespace ui::shell
