/*
 * Runs the registered maintenance jobs in the order they were added, and logs each non-empty text
 * a job returns as a failure. They run once at start() and then on every tick of a repeating timer
 * owned by this object.
 */
#include "maintenance_timer.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcMaintenance, "korvane.data.maintenance")

namespace core::data {

MaintenanceTimer::MaintenanceTimer(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(kIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &MaintenanceTimer::runJobs);
}

void MaintenanceTimer::addJob(QString name, std::function<QString()> job)
{
    m_jobs.push_back(Job{std::move(name), std::move(job)});
}

void MaintenanceTimer::start()
{
    // The first pass runs at once instead of one interval after start().
    runJobs();
    m_timer->start();
}

void MaintenanceTimer::runJobs()
{
    for (const Job& job : m_jobs) {
        const QString problem = job.run();
        if (!problem.isEmpty())
            qCWarning(lcMaintenance) << job.name << "failed:" << problem;
    }
}

} // namespace core::data
