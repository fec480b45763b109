#include "command_line.h"
#include "core/i18n/catalog.h"
#include "first_paint_mark.h"
#include "host/app_identity.h"
#include "host/data_dir.h"
#include "host/database.h"
#include "host/device_store.h"
#include "host/single_instance.h"
#include "main_window.h"
#include "ui/shell/enter_key_filter.h"
#include "ui/shell/language_switch.h"
#include "ui/shell/theme.h"
#include "ui/shell/ui_state.h"
#include "ui/widgets/wheel_guard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

namespace {

bool wantsVersion(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0)
            return true;
    }
    return false;
}

// On Linux a window needs an X11 or Wayland display, unless a platform was chosen outright
// (QT_QPA_PLATFORM=offscreen, for example).
bool hasDisplay()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// The sentence shown when the data folder cannot be used, from the catalog.
QString dataFolderMessage(const host::SingleInstance& instance)
{
    using Failure = host::SingleInstance::Failure;
    const char* key = "layout:startup.dataFolder.noFolder";
    switch (instance.failure()) {
    case Failure::CannotCreate:
        key = "layout:startup.dataFolder.cannotCreate";
        break;
    case Failure::CannotLock:
        key = "layout:startup.dataFolder.cannotLock";
        break;
    case Failure::NotAnswering:
        key = "layout:startup.dataFolder.notAnswering";
        break;
    case Failure::None:
    case Failure::NoFolder:
        break;
    }
    const QString reason = instance.systemReason().isEmpty()
                               ? core::i18n::text(QStringLiteral("layout:startup.dataFolder.noReason"))
                               : instance.systemReason();
    return core::i18n::text(QLatin1String(key), {{QStringLiteral("folder"), instance.failureFolder()},
                                                 {QStringLiteral("reason"), reason}});
}

} // namespace

int main(int argc, char** argv)
{
    if (wantsVersion(argc, argv)) {
        std::printf("%s\n", qPrintable(host::identity::versionLine()));
        return 0;
    }
    // backup, restore and verify run without a window (and without a display).
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (app::command_line::isCommand(arguments)) {
        QCoreApplication::setApplicationName(host::identity::executableName());
        QCoreApplication::setApplicationVersion(host::identity::version());
        // A document is drawn with fonts, which need Qt's GUI side: on the offscreen platform unless
        // another is asked for, so that it too runs without a display.
        if (arguments.first() == QLatin1String("document")) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            QGuiApplication application(argc, argv);
            return app::command_line::run(arguments);
        }
        QCoreApplication application(argc, argv);
        return app::command_line::run(arguments);
    }
    if (!hasDisplay()) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(core::i18n::text(QStringLiteral("layout:startup.noDisplay"))));
        return 2;
    }

    QApplication::setApplicationName(host::identity::executableName());
    QApplication::setApplicationDisplayName(host::identity::productName());
    QApplication::setApplicationVersion(host::identity::version());
    QApplication::setDesktopFileName(host::identity::identifier());
    QApplication application(argc, argv);

    const QString dataFolder = host::dataDirectory();
    host::SingleInstance instance(dataFolder);
    switch (instance.claim()) {
    case host::SingleInstance::Outcome::Primary:
        break;
    case host::SingleInstance::Outcome::AlreadyRunning:
        return 0; // the running copy has been asked to show itself
    case host::SingleInstance::Outcome::Failed: {
        const QString message = dataFolderMessage(instance);
        std::fprintf(stderr, "%s\n", qPrintable(message));
        QMessageBox::critical(nullptr, host::identity::productName(), message);
        return 1;
    }
    }

    // The one connection of the process; it opens on the first query and outlives every Reload.
    host::Database database;
    host::DeviceStore device;
    // The interface language chosen on this device, before anything is drawn.
    ui::shell::applyStoredLanguage(device);
    ui::shell::applyTheme(application, ui::shell::themeFor(ui::shell::UiState(device).theme()));
    application.installEventFilter(new ui::shell::EnterKeyFilter(&application));
    ui::widgets::WheelGuard::install();

    app::MainWindow window(database, device, host::dataFilePath(QStringLiteral("app-state.json")));
    QObject::connect(&instance, &host::SingleInstance::activationRequested, &window,
                     &app::MainWindow::bringToFront);
    window.restoreWindowState();
    app::FirstPaintMark::watch(&window);
    window.show();
    return application.exec();
}
