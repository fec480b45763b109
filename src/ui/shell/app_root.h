#pragma once

#include "core/data/schema_upgrade.h"

#include <QPointer>
#include <QWidget>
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
}

namespace ui::shell {

class SplashScreen;
class ToastOverlay;

// The whole interface inside the main window, built afresh on every start and every Reload on the
// process's one database connection. In order: the splash; the database prepared off the interface
// thread; the session restored; then the first screen. A failure on the way shows the start-up error
// screen instead.
class AppRoot : public QWidget
{
    Q_OBJECT

public:
    // `safetyCopyPath` names the copy taken before an upgrade (the Downloads folder by default).
    AppRoot(host::Database& database, host::DeviceStore& device, QWidget* parent = nullptr,
            core::data::SafetyCopyPath safetyCopyPath = {});
    ~AppRoot() override;

    SplashScreen* splash() const { return m_splash; }
    bool isDatabaseReady() const { return m_databaseReady; }
    // Null until the database is ready.
    core::data::Adapter* adapter() const { return m_adapter.get(); }
    core::identity::AuthStore* auth() const { return m_auth; }
    ToastOverlay* toasts() const { return m_toasts; }

    // The path shown now: /login, /setup, /, or empty while starting or after a failed start.
    const QString& currentPath() const { return m_path; }
    QWidget* currentPage() const;

    // Shows a path, after the sign-in guards: signed-out visitors of / go to /login, signed-in visitors of
    // /login and /setup go to /, and /login with no account at all goes to /setup.
    void navigate(const QString& path);

Q_SIGNALS:
    void databaseReady();
    void startupFailed(const QString& message);
    void navigated(const QString& path);
    // The interface asks to be built again (Try Again on the start-up error screen).
    void reloadRequested();

private:
    void onDatabasePrepared(const core::Result<core::data::UpgradeReport>& report);
    void showStartupError(const QString& message);
    void showPage(QWidget* page, const QString& path);
    void signOut();

    host::Database& m_database;
    host::DeviceStore& m_device;
    std::unique_ptr<core::data::Adapter> m_adapter;
    core::identity::AuthStore* m_auth = nullptr;
    core::data::MaintenanceTimer* m_maintenance = nullptr;
    QStackedLayout* m_stack = nullptr;
    SplashScreen* m_splash = nullptr;
    ToastOverlay* m_toasts = nullptr;
    QPointer<QWidget> m_page;
    QString m_path;
    QFutureWatcher<core::Result<core::data::UpgradeReport>>* m_preparation = nullptr;
    bool m_databaseReady = false;
};

} // namespace ui::shell
