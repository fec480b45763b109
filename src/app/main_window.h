#pragma once

#include "host/window_state.h"
#include "ui/shell/app_root.h"

#include <QMainWindow>
#include <QList>
#include <QPointer>
#include <QRect>
#include <optional>

class QAction;
class QTimer;

namespace host {
class Database;
class DeviceStore;
} // namespace host

namespace app {

// The one window of the program, `main`: title, menu, remembered placement, and the interface inside it.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // `stateFile` is app-state.json; the window's placement is written there on every move, resize and
    // close (moves and resizes are gathered for a moment, a close is written at once).
    MainWindow(host::Database& database, host::DeviceStore& device, QString stateFile,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Applies a remembered placement from the state file when there is a valid one; otherwise the
    // default 800 by 600 placement stays. Call once, before show().
    // Applies the placement remembered in app-state.json when it fits the screens now attached (the
    // available areas of QGuiApplication::screens() unless given); otherwise the window keeps its
    // default place. A remembered maximised state is applied either way.
    void restoreWindowState(std::optional<QList<QRect>> screens = std::nullopt);

    // The record that would be written now.
    host::WindowState currentWindowState() const;

    ui::shell::AppRoot* appRoot() const { return m_root; }

    // How long moves and resizes are gathered before the placement is written.
    static constexpr int kStateSaveDelayMs = 250;

public Q_SLOTS:
    // Tears the interface down and builds it again on the same database connection, on the page the
    // person was on (after asking about unsaved edits there; Cancel keeps everything as it is).
    void reload();
    // Switches full screen on or off, keeping whether the window was maximised.
    void toggleFullScreen();
    // Shows "Korvane Offline v2.3.0" in a message box.
    void showAbout();
    // Un-minimises, shows and focuses the window (a second start of the program asks for this).
    void bringToFront();
    // Writes the placement now.
    void saveWindowState();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenu();
    // `startPath` empty: the start page.
    void buildInterface(const QString& startPath);
    void startAutomaticBackups(ui::shell::AppRoot* root);
    void rememberNormalPlacement();
    void scheduleStateSave();

    host::Database& m_database;
    host::DeviceStore& m_device;
    QString m_stateFile;
    QPointer<ui::shell::AppRoot> m_root;
    QTimer* m_saveTimer = nullptr;
    QPoint m_normalPosition;
    QSize m_normalSize;
};

} // namespace app
