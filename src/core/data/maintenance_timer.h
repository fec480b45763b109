#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QTimer;

namespace core::data {

// Runs the database's housekeeping jobs (such as purging old deleted records) once when started and
// then every 24 hours, for as long as the interface lives.
class MaintenanceTimer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 24 * 60 * 60 * 1000;

    explicit MaintenanceTimer(QObject* parent = nullptr);

    // Adds a job; a job reports what went wrong as a sentence for the log, or an empty string.
    void addJob(QString name, std::function<QString()> job);

    // Runs every job now and starts the daily repetition.
    void start();

    // Runs every job once, in the order added.
    void runJobs();

private:
    struct Job
    {
        QString name;
        std::function<QString()> run;
    };
    std::vector<Job> m_jobs;
    QTimer* m_timer = nullptr;
};

} // namespace core::data
