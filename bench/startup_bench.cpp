// Start-up: the time from starting a program to the first picture of its first window, for the application
// (korvane-offline) against a bare Qt window of the same size (bench_bare_window), started one after the
// other. Both print the steady clock at their first paint when KORVANE_FIRST_PAINT_MARK is set; the time
// counted runs from just before the program is started to that mark (loading the program and its libraries,
// creating the application object, building the window, the first paint). The program is then stopped.
//
// The application is measured twice: on a first start (an empty data folder, the database created behind the
// splash) and on a later start (a data folder whose database the application has already prepared, copied
// afresh for every run). Every run gets its own data folder (KORVANE_DATA_DIR). Runs on the platform named by
// QT_QPA_PLATFORM, offscreen when it is not set (QT_QPA_PLATFORM=xcb with a DISPLAY measures a real screen).
// KORVANE_BENCH_APPLICATION names another build of the application to measure (an older one, to compare).
// Each case runs 21 times, the runs of all cases interleaved in random order, and the medians are compared;
// the goal is the application within 1.2 times the bare window. Prints the ratios.

#include "core/data/adapter.h"
#include "core/data/database_startup.h"
#include "host/database.h"
#include "interleaved.h"
#include "time_collector.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 21;
constexpr int kTimeoutMs = 20000;

enum class Folder { Empty, Prepared };

enum class Program { BareWindow, Application };

struct Case
{
    const char* name;
    Program program;
    Folder folder;
};
constexpr Case kCases[] = {
    {"bare Qt window", Program::BareWindow, Folder::Empty},
    {"application, first start (empty data folder)", Program::Application, Folder::Empty},
    {"application, later start (prepared data folder)", Program::Application, Folder::Prepared},
};

const char* pathOf(Program program)
{
    if (program == Program::BareWindow)
        return KORVANE_BENCH_BARE_WINDOW;
    const char* other = std::getenv("KORVANE_BENCH_APPLICATION");
    return other && *other ? other : KORVANE_BENCH_APPLICATION;
}

// A data folder the application has prepared: its database created by the application's own start-up step.
QTemporaryDir* g_prepared = nullptr;

bool prepareFolder(const QString& folder)
{
    host::Database database([folder](QString*) { return folder; });
    core::data::Adapter adapter(database);
    const auto report = core::data::initializeDatabase(
        adapter, [folder] { return folder + QStringLiteral("/safety-copy.db"); });
    if (!report)
        std::fprintf(stderr, "preparing the data folder failed: %s\n", qPrintable(report.error().message));
    return bool(report);
}

bool copyFolder(const QString& from, const QString& to)
{
    const QDir source(from);
    for (const QString& name : source.entryList(QDir::Files)) {
        if (!QFile::copy(source.filePath(name), QDir(to).filePath(name)))
            return false;
    }
    return true;
}

// The environment of the started program: this one's, with the data folder, the downloads folder, the mark
// switched on and a platform.
std::vector<std::string> environmentFor(const QString& dataFolder)
{
    const char* ours[] = {"KORVANE_DATA_DIR=", "KORVANE_DOWNLOADS_DIR=", "KORVANE_FIRST_PAINT_MARK="};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        bool replaced = false;
        for (const char* name : ours)
            replaced = replaced || std::strncmp(*entry, name, std::strlen(name)) == 0;
        if (!replaced)
            environment.emplace_back(*entry);
    }
    const std::string folder = dataFolder.toStdString();
    environment.push_back("KORVANE_DATA_DIR=" + folder);
    environment.push_back("KORVANE_DOWNLOADS_DIR=" + folder);
    environment.push_back("KORVANE_FIRST_PAINT_MARK=1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        environment.push_back("QT_QPA_PLATFORM=offscreen");
    return environment;
}

// Starts `program`, waits for its first-paint mark on its standard error and stops it. The milliseconds from
// the start to the mark, or nothing (with the reason in `error`).
std::optional<double> timeFirstPaint(const char* program, const QString& dataFolder, std::string* error)
{
    std::vector<std::string> environment = environmentFor(dataFolder);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string programPath(program);
    char* argv[] = {programPath.data(), nullptr};

    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        *error = std::strerror(errno);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, channel[1], 2);

    pid_t child = 0;
    const auto started = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    if (spawned != 0) {
        close(channel[0]);
        *error = std::string("cannot start ") + program + ": " + std::strerror(spawned);
        return std::nullopt;
    }

    std::optional<double> millis;
    std::string output;
    const std::string mark = "first-paint ";
    while (!millis) {
        pollfd wait{channel[0], POLLIN, 0};
        if (poll(&wait, 1, kTimeoutMs) <= 0) {
            *error = "no first paint within the time allowed; output: " + output;
            break;
        }
        char buffer[4096];
        const ssize_t count = read(channel[0], buffer, sizeof buffer);
        if (count <= 0) {
            *error = "the program ended before its first paint; output: " + output;
            break;
        }
        output.append(buffer, size_t(count));
        const size_t at = output.find(mark);
        const size_t end = at == std::string::npos ? at : output.find('\n', at);
        if (end != std::string::npos) {
            const long long painted = std::stoll(output.substr(at + mark.size(), end - at - mark.size()));
            const long long from = std::chrono::nanoseconds(started.time_since_epoch()).count();
            millis = double(painted - from) / 1e6;
        }
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(channel[0]);
    return millis;
}

void BM_FirstPaint(benchmark::State& state)
{
    const Case& measured = kCases[state.range(0)];
    for (auto _ : state) {
        QTemporaryDir folder;
        if (measured.folder == Folder::Prepared && !copyFolder(g_prepared->path(), folder.path())) {
            state.SkipWithError("copying the prepared data folder failed");
            break;
        }
        std::string error;
        const std::optional<double> millis = timeFirstPaint(pathOf(measured.program), folder.path(), &error);
        if (!millis) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(*millis / 1000.0);
    }
    state.SetLabel(measured.name);
}
BENCHMARK(BM_FirstPaint)
    ->DenseRange(0, int(std::size(kCases)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Apply(bench::medianOf<kRuns>);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir prepared;
    g_prepared = &prepared;
    if (!prepareFolder(prepared.path()))
        return 1;
    // One untimed start of each program first: the files are read from disk once, and a program that does
    // not start or never paints is reported before anything is measured.
    for (const Program program : {Program::BareWindow, Program::Application}) {
        QTemporaryDir folder;
        std::string error;
        if (!timeFirstPaint(pathOf(program), folder.path(), &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }

    bench::initializeInterleaved(argc, argv);
    bench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto bare = reporter.timesByArgs.find("0");
    if (bare == reporter.timesByArgs.end() || bare->second <= 0)
        return 0;
    std::printf(
        "first paint of %s, median of %d starts each (platform %s):\n", pathOf(Program::Application), kRuns,
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? "offscreen"
                                                       : qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM")));
    std::printf("  %-48s %7.1f ms\n", kCases[0].name, bare->second);
    for (int index = 1; index < int(std::size(kCases)); ++index) {
        const auto found = reporter.timesByArgs.find(std::to_string(index));
        if (found == reporter.timesByArgs.end())
            continue;
        std::printf("  %-48s %7.1f ms, ratio %.2f (goal <= 1.20)\n", kCases[index].name, found->second,
                    found->second / bare->second);
    }
    std::fflush(stdout);
    return 0;
}
