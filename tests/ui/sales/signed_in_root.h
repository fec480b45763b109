#pragma once

#include "core/data/adapter.h"
#include "core/identity/organisation_context.h"
#include "support/test_support.h"
#include "ui/auth/setup_page.h"
#include "ui/shell/app_root.h"
#include "ui/shell/theme.h"
#include "ui/shell/toast_overlay.h"

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// The application on a fresh database with a signed-in owner, for screen tests: open a route, act on the
// modal dialog a screen opens, read toasts, save pictures of a screen.
class SignedInRoot
{
public:
    support::TempDatabase& files() { return m_files; }
    host::Database& db() { return m_files.db(); }
    ui::shell::AppRoot& root() { return *m_root; }
    QString owner() const { return m_root->organisation()->organisationId(); }
    core::data::Adapter& adapter() { return *m_root->adapter(); }

    // The first column of the first row `sql` answers, or an invalid value when it answers none.
    QVariant value(const QString& sql, const QJsonArray& params = {})
    {
        const auto rows = adapter().getAll(sql, params);
        return rows && !rows->isEmpty() ? rows->first().at(0) : QVariant();
    }

    bool start(QSize size = QSize(1280, 860))
    {
        m_root = std::make_unique<ui::shell::AppRoot>(
            db(), m_files.device(), nullptr, [this] { return m_files.file(QStringLiteral("copy.db")); });
        m_root->resize(size);
        m_root->show();
        if (!QTest::qWaitFor([&] { return m_root->currentPath() == QLatin1String("/setup"); }, 20000))
            return false;
        auto* setup = qobject_cast<ui::auth::SetupPage*>(m_root->currentPage());
        setup->nameField()->setText(QStringLiteral("Asha General Store"));
        setup->passwordField()->setText(QStringLiteral("pass1"));
        setup->confirmField()->setText(QStringLiteral("pass1"));
        QTest::keyClick(setup->confirmField(), Qt::Key_Return);
        return QTest::qWaitFor([&] { return m_root->currentPath() == QLatin1String("/"); }, 30000);
    }

    template <typename Page> Page* open(const QString& path)
    {
        m_root->navigate(path);
        return qobject_cast<Page*>(m_root->currentPage());
    }

    bool toasted(const QString& message) const { return m_root->toasts()->messages().contains(message); }

    // Runs `act` on the modal dialog of type D as soon as one is shown (by the call that follows). Looks
    // for at most 10 seconds: then it gives up, and a modal dialog of another kind that is still open
    // (which would hold the test's event loop for ever) is closed and the test fails, naming it.
    template <typename D> static void whenDialog(std::function<void(D*)> act)
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<D*>(modal)) {
                timer->stop();
                timer->deleteLater();
                act(dialog);
                return;
            }
            if (++*tries < 1000)
                return;
            timer->stop();
            timer->deleteLater();
            if (modal) {
                QTest::qFail(
                    qPrintable(QStringLiteral("the expected dialog never opened; %1 was open instead")
                                   .arg(QString::fromLatin1(modal->metaObject()->className()))),
                    __FILE__, __LINE__);
                if (auto* other = qobject_cast<QDialog*>(modal))
                    other->reject();
                else
                    modal->close();
            }
        });
        timer->start();
    }

    // Saves the window as <KORVANE_SHOTS>/<name>-<light|dark>-<width>.png in both themes at 800x600 and
    // 1920x1080, when the environment asks for pictures.
    void shoot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
        if (folder.isEmpty())
            return;
        const QSize before = m_root->size();
        for (auto theme : {ui::shell::Theme::Light, ui::shell::Theme::Dark}) {
            ui::shell::applyTheme(*qApp, theme);
            for (QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
                m_root->resize(size);
                QApplication::processEvents();
                QTest::qWait(50);
                m_root->grab().save(
                    folder + QLatin1Char('/') + name + QLatin1Char('-') +
                    (theme == ui::shell::Theme::Dark ? QStringLiteral("dark") : QStringLiteral("light")) +
                    QLatin1Char('-') + QString::number(size.width()) + QStringLiteral(".png"));
            }
        }
        ui::shell::applyTheme(*qApp);
        m_root->resize(before);
    }

    // Saves one widget (a dialog) as <KORVANE_SHOTS>/<name>.png in the theme in use.
    static void shootWidget(QWidget* widget, const QString& name)
    {
        const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
        if (folder.isEmpty())
            return;
        QApplication::processEvents();
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    void stop() { m_root.reset(); }

private:
    support::TempDatabase m_files;
    std::unique_ptr<ui::shell::AppRoot> m_root;
};
