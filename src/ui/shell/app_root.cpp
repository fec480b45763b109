#include "app_root.h"

#include "core/data/schema.h"
#include "core/i18n/catalog.h"
#include "host/database.h"
#include "splash_screen.h"

#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QStackedLayout>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcShell, "korvane.shell")

namespace ui::shell {

AppRoot::AppRoot(host::Database& database, QWidget* parent) : QWidget(parent), m_database(database)
{
    setObjectName(QStringLiteral("appRoot"));
    m_stack = new QStackedLayout(this);
    m_splash = new SplashScreen(this);
    m_stack->addWidget(m_splash);

    auto* watcher = new QFutureWatcher<QString>(this);
    m_preparation = watcher;
    connect(watcher, &QFutureWatcher<QString>::finished, this,
            [this, watcher] { onDatabasePrepared(watcher->result()); });
    host::Database* db = &m_database;
    watcher->setFuture(QtConcurrent::run([db] {
        // The connection outlives the interface: end any transaction a previous one left open.
        db->query(QStringLiteral("ROLLBACK"));
        return core::data::createSchema(*db);
    }));
}

AppRoot::~AppRoot()
{
    // The preparation uses the connection; it must not outlive this interface.
    m_preparation->waitForFinished();
}

void AppRoot::onDatabasePrepared(const QString& error)
{
    if (!error.isEmpty()) {
        qCWarning(lcShell) << "database preparation failed:" << error;
        const QString message = core::i18n::text(QStringLiteral("layout:startup.databaseFailed"),
                                                 {{QStringLiteral("message"), error}});
        m_splash->showMessage(message);
        Q_EMIT startupFailed(message);
        return;
    }
    m_databaseReady = true;
    Q_EMIT databaseReady();
}

} // namespace ui::shell
