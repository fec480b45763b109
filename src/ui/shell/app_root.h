#pragma once

#include <QWidget>

class QStackedLayout;
template <typename T> class QFutureWatcher;

namespace host {
class Database;
}

namespace ui::shell {

class SplashScreen;

// The whole interface inside the main window. It is built afresh on every start and every Reload, on the
// process's one database connection: it shows the splash, prepares the database off the interface
// thread, and then hands over to the screens.
class AppRoot : public QWidget
{
    Q_OBJECT

public:
    explicit AppRoot(host::Database& database, QWidget* parent = nullptr);
    ~AppRoot() override;

    SplashScreen* splash() const { return m_splash; }
    bool isDatabaseReady() const { return m_databaseReady; }

Q_SIGNALS:
    void databaseReady();
    void startupFailed(const QString& message);

private:
    void onDatabasePrepared(const QString& error);

    host::Database& m_database;
    QStackedLayout* m_stack = nullptr;
    SplashScreen* m_splash = nullptr;
    QFutureWatcher<QString>* m_preparation = nullptr;
    bool m_databaseReady = false;
};

} // namespace ui::shell
