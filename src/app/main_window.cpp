/*
 * Builds the program's main window: a menu bar with translated labels, the interface (an AppRoot)
 * as its central widget, automatic backups once that interface's database is ready, and
 * persistence of the window's placement. Moves, resizes and window-state changes record the
 * un-maximised position and size, then restart a single-shot timer that writes them to the state
 * file. Closing writes at once. Reload and close both ask the current interface whether it may
 * leave its screen first, and reload rebuilds the interface on the location it was showing.
 * restoreWindowState reads the file back and applies the placement only when it fits the screens.
 */
#include "main_window.h"

#include "core/i18n/catalog.h"
#include "core/identity/organisation_context.h"
#include "core/safety/auto_backup.h"
#include "host/app_identity.h"
#include "ui/shell/app_root.h"
#include "ui/shell/toast_overlay.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

namespace app {

namespace {

// Looks up the menu text under the "layout:menu." catalogue prefix, so "quit" is read from
// "layout:menu.quit".
QString label(const char* key)
{
    return core::i18n::text(QStringLiteral("layout:menu.") + QLatin1String(key));
}

// A submenu title with its first letter as the keyboard mnemonic (Alt+F opens File).
QString menuTitle(const char* key)
{
    return QLatin1Char('&') + label(key);
}

// Runs an edit command (undo, copy, ...) on the focused text field, if it has one.
void editFocused(const char* slot)
{
    // A focused editable combo box receives the command through its embedded line edit, which is
    // the widget that has undo, copy and the like.
    QWidget* target = QApplication::focusWidget();
    if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->lineEdit())
        target = combo->lineEdit();
    if (!target)
        return;
    // indexOfMethod needs the full signature, so "undo" is looked up as "undo()". A focused widget
    // without such a method, a button for example, is left alone and nothing happens.
    const QByteArray signature = QByteArray(slot) + "()";
    if (target->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(target, slot);
}

} // namespace

MainWindow::MainWindow(host::Database& database, host::DeviceStore& device, QString stateFile,
                       QWidget* parent)
    : QMainWindow(parent), m_database(database), m_device(device), m_stateFile(std::move(stateFile))
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(host::identity::productName());
    resize(800, 600);
    // Records the 800 by 600 size now, so currentWindowState has a real placement even if no move
    // or resize event ever arrives.
    rememberNormalPlacement();

    m_saveTimer = new QTimer(this);
    // Single-shot and restarted by every scheduleStateSave, so a burst of events leads to one
    // write kStateSaveDelayMs after the last of them.
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kStateSaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &MainWindow::saveWindowState);

    buildMenu();
    buildInterface(QString());
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenu()
{
    QMenu* file = menuBar()->addMenu(menuTitle("file"));
    // closeAllWindows sends each window a close event, so quitting goes through closeEvent and its
    // unsaved-edit guard.
    QAction* quit = file->addAction(label("quit"), qApp, &QApplication::closeAllWindows);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence::Quit);
    // The role lets the platform move the item into its own application menu where it has one. The
    // about item does the same through AboutRole.
    quit->setMenuRole(QAction::QuitRole);

    QMenu* edit = menuBar()->addMenu(menuTitle("edit"));
    struct EditItem
    {
        const char* key;
        const char* slot;
        QKeySequence::StandardKey keys;
    };
    // An entry with a null key becomes a separator. Otherwise the key names the label and the
    // action's object name, and the slot names the method called on the focused widget.
    const EditItem items[] = {{"undo", "undo", QKeySequence::Undo},
                              {"redo", "redo", QKeySequence::Redo},
                              {nullptr, nullptr, QKeySequence::UnknownKey},
                              {"cut", "cut", QKeySequence::Cut},
                              {"copy", "copy", QKeySequence::Copy},
                              {"paste", "paste", QKeySequence::Paste},
                              {"selectAll", "selectAll", QKeySequence::SelectAll}};
    for (const EditItem& item : items) {
        if (!item.key) {
            edit->addSeparator();
            continue;
        }
        const char* slot = item.slot;
        // The window is the connection context, so the lambda is dropped with the window. The slot
        // pointer is captured by value and points at a string literal, which lives for the whole
        // program.
        QAction* action = edit->addAction(label(item.key), this, [slot] { editFocused(slot); });
        action->setObjectName(QLatin1String(item.key));
        action->setShortcut(item.keys);
    }

    QMenu* view = menuBar()->addMenu(menuTitle("view"));
    view->addAction(label("reload"), this, &MainWindow::reload)->setObjectName(QStringLiteral("reload"));
    view->addAction(label("toggleFullscreen"), this, &MainWindow::toggleFullScreen)
        ->setObjectName(QStringLiteral("toggle-fullscreen"));

    QMenu* help = menuBar()->addMenu(menuTitle("help"));
    QAction* about = help->addAction(label("about"), this, &MainWindow::showAbout);
    about->setObjectName(QStringLiteral("about"));
    about->setMenuRole(QAction::AboutRole);
}

void MainWindow::buildInterface(const QString& startPath)
{
    auto* root = new ui::shell::AppRoot(m_database, m_device, this, {}, startPath);
    // Queued, so that reload runs after the emitting root has returned from its signal. Reload
    // destroys that root, and a direct call would delete it while it was still emitting.
    connect(root, &ui::shell::AppRoot::reloadRequested, this, &MainWindow::reload, Qt::QueuedConnection);
    setCentralWidget(root); // deletes the previous interface
    // m_root is a QPointer, so it becomes null if the interface is destroyed elsewhere.
    m_root = root;
    // The root is the connection context, so a replaced interface's late databaseReady starts
    // nothing. Each interface gets its own backups.
    connect(root, &ui::shell::AppRoot::databaseReady, root, [this, root] { startAutomaticBackups(root); });
}

void MainWindow::startAutomaticBackups(ui::shell::AppRoot* root)
{
    // Lives as long as this interface; a Reload builds a new one.
    auto* backups = new core::safety::AutoBackup(*root->adapter(), m_device, root);
    core::identity::OrganisationContext* organisation = root->organisation();
    // The backup user follows the organisation: it is set now through the call at the end and
    // again on every memberChanged.
    auto follow = [backups, organisation] { backups->setUser(organisation->organisationId()); };
    connect(organisation, &core::identity::OrganisationContext::memberChanged, backups, follow);
    // Only failed backups are reported, as an error toast on this interface. A successful one
    // shows nothing.
    connect(backups, &core::safety::AutoBackup::finished, root,
            [root](const core::safety::BackupOutcome& outcome) {
                if (!outcome.ok)
                    root->toasts()->showError(outcome.message);
            });
    follow();
}

void MainWindow::reload()
{
    // The person stays where they were: the new interface opens the same address, through its guards.
    QString path;
    if (m_root) {
        // If the interface refuses to leave its screen, the reload is abandoned and the current
        // interface stays untouched.
        if (!m_root->mayLeaveScreen())
            return;
        path = m_root->currentLocation();
    }
    buildInterface(path);
}

void MainWindow::toggleFullScreen()
{
    // XOR flips only the full-screen bit, so a maximised window comes back maximised when full
    // screen is left.
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

void MainWindow::showAbout()
{
    auto* box = new QMessageBox(QMessageBox::Information, host::identity::productName(),
                                host::identity::aboutText(), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("aboutBox"));
    // open() shows the box window-modal without blocking. WA_DeleteOnClose frees it once it is
    // dismissed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MainWindow::bringToFront()
{
    // Clears only the minimised bit, so a maximised or full-screen window keeps that state.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::restoreWindowState(std::optional<QList<QRect>> screens)
{
    const std::optional<host::WindowState> state = host::loadWindowState(m_stateFile);
    // With no readable state the window keeps its defaults, including not being maximised.
    if (!state)
        return;
    if (!screens) {
        // availableGeometry leaves out areas the system reserves, such as task bars.
        screens.emplace();
        for (const QScreen* screen : QGuiApplication::screens())
            screens->append(screen->availableGeometry());
    }
    const QRect placement = state->geometry();
    if (host::fitsScreens(placement, *screens)) {
        move(placement.topLeft());
        resize(placement.size());
        // Captures the restored placement directly rather than waiting for the move and resize
        // events.
        rememberNormalPlacement();
    }
    // Applied even when the placement did not fit, so the window can open maximised at its default
    // normal size.
    if (state->maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

host::WindowState MainWindow::currentWindowState() const
{
    // Writes the remembered normal placement rather than the current geometry, plus a maximised
    // flag. For example, a window placed at 100,80 with size 800 by 600 and then maximised is
    // saved as {100, 80, 800, 600, true}.
    return host::WindowState{double(m_normalPosition.x()), double(m_normalPosition.y()),
                             double(m_normalSize.width()), double(m_normalSize.height()), isMaximized()};
}

void MainWindow::saveWindowState()
{
    // Stops a pending timer so that a scheduled save does not write the same record again.
    m_saveTimer->stop();
    host::saveWindowState(m_stateFile, currentWindowState()); // a failed write is not worth a message
}

void MainWindow::rememberNormalPlacement()
{
    // A maximised or full-screen window keeps the placement it returns to.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    // Skipped while maximised, full screen or minimised, so the saved record keeps the placement
    // the window returns to.
    m_normalPosition = pos();
    m_normalSize = size();
}

void MainWindow::scheduleStateSave()
{
    // Captures the placement when the event happens; the timer only delays the write.
    rememberNormalPlacement();
    m_saveTimer->start();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    scheduleStateSave();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    scheduleStateSave();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Only window-state changes count here, so maximising and restoring are saved like moves.
    if (event->type() == QEvent::WindowStateChange)
        scheduleStateSave();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_root && !m_root->mayLeaveScreen()) {
        // An ignored close keeps the window open and writes nothing.
        event->ignore();
        return;
    }
    // The last move or resize may still be waiting on the timer, so the placement is taken and
    // written here directly.
    rememberNormalPlacement();
    saveWindowState();
    QMainWindow::closeEvent(event);
}

} // namespace app
