#include "core/identity/branches.h"
#include "core/purchases/purchase_operations.h"
#include "ui/payments/payment_seed.h"
#include "ui/settings/business_setup_page.h"
#include "ui/shell/main_layout.h"
#include "ui/shell/route_table.h"
#include "ui/shell/router.h"
#include "ui/shell/sidebar.h"
#include "ui/widgets/real_wheel.h"
#include "ui/widgets/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>

namespace {

// What a person sees of a value control: the text it shows and the value it holds.
QString shownValue(QWidget* control)
{
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return QString::number(combo->currentIndex()) + QLatin1Char('|') + combo->currentText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        return spin->text();
    if (auto* slider = qobject_cast<QAbstractSlider*>(control))
        return QString::number(slider->value());
    return {};
}

QString describe(QWidget* control)
{
    return QString::fromLatin1(control->metaObject()->className()) + QLatin1Char(' ') +
           (control->objectName().isEmpty() ? QStringLiteral("(unnamed)") : control->objectName());
}

} // namespace

// The mouse wheel over a drop-down or a number field that does not have the focus never changes it, on
// any screen the router leads to: it neither takes the focus, nor changes the value, nor sets off what a
// change would do (switching the branch, moving a purchase to "received").
class TestWheelOnPages : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignedInRoot> m_app;
    std::unique_ptr<PaymentSeed> m_seed;
    QString m_purchase;
    QString m_invoice;
    QStringList m_dialogsOpened; // modal dialogs that appeared during a wheel turn

    // Every location with value controls on it: each route with a screen, and the lists with a record open.
    QStringList locations()
    {
        QStringList paths;
        ui::shell::Router& router = m_app->root().router();
        for (const ui::shell::Route& route : ui::shell::routeTable()) {
            if (route.guard != ui::shell::Guard::SignedIn || route.pattern.contains(QLatin1Char('$')) ||
                route.pattern.endsWith(QLatin1String("/new")) || !router.screenFor(&route))
                continue;
            paths << route.pattern;
        }
        paths << QStringLiteral("/purchase/invoices?invoiceId=") + m_purchase
              << QStringLiteral("/sale/invoices?invoiceId=") + m_invoice;
        return paths;
    }

private Q_SLOTS:
    void initTestCase() { ui::widgets::WheelGuard::install(); }

    void init()
    {
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start(QSize(1366, 768)));
        // The first-run business questions, answered "Skip for now".
        if (auto* setup = qobject_cast<ui::settings::BusinessSetupPage*>(m_app->root().currentPage())) {
            QTest::mouseClick(setup->skipButton(), Qt::LeftButton);
            QTRY_VERIFY(m_app->root().mainLayout());
        }
        m_seed = std::make_unique<PaymentSeed>(*m_app);
        const QString customer = m_seed->customer(QStringLiteral("Bilal Traders"));
        m_invoice = m_seed->invoice(customer, QStringLiteral("INV-1"), 500);
        m_seed->account(QStringLiteral("Current account"), 1000);
        m_seed->payment(customer, m_invoice, 100, QStringLiteral("cheque"), QStringLiteral("555001"));
        m_seed->otherBusiness();
        QVERIFY(!m_invoice.isEmpty());

        core::sales::NewParty supplier;
        supplier.fields.name = QStringLiteral("Medline Distributors");
        supplier.fields.type = QStringLiteral("supplier");
        const QString supplierId = *core::sales::createCustomer(m_seed->adapter(), m_app->owner(), supplier);
        core::purchases::PurchaseHeaderInput header;
        header.supplierId = supplierId;
        header.date = core::Clock::today().toString(Qt::ISODate);
        header.status = QStringLiteral("ordered");
        core::purchases::PurchaseLineInput line;
        line.itemName = QStringLiteral("Gloves");
        line.quantity = 10;
        line.unitPrice = 3;
        const auto order = core::purchases::createOrder(
            m_seed->adapter(), {*m_app->root().organisation()->authorStamp()}, header, {line});
        QVERIFY2(order, order ? "" : qPrintable(order.error().message));
        m_purchase = order->id;

        // A second branch, so that the sidebar shows the branch selector.
        QVERIFY(core::identity::branches::create(m_seed->adapter(), m_app->owner(), QStringLiteral("North"),
                                                 QStringLiteral("N1"))
                    .ok());
    }

    void cleanup()
    {
        m_seed.reset();
        m_app.reset();
    }

    void theWheelOverAnUnfocusedControlChangesNothing()
    {
        ui::shell::AppRoot& root = m_app->root();
        // A dialog set off by a wheel turn (as "Receive" was by the purchase status) is noted and closed.
        QTimer watchdog;
        watchdog.setInterval(20);
        connect(&watchdog, &QTimer::timeout, this, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                m_dialogsOpened << QString::fromLatin1(dialog->metaObject()->className());
                dialog->done(QDialog::Rejected);
            }
        });

        QSet<QString> checked; // the named controls met on the walk
        int controls = 0;
        for (const QString& location : locations()) {
            root.navigate(location);
            QTRY_VERIFY(root.mainLayout());
            QTest::qWait(150); // the screen's first rows
            const QString path = root.currentPath();
            const QString branch = root.organisation()->activeBranchId();
            QList<QWidget*> found;
            for (QWidget* widget : root.findChildren<QWidget*>()) {
                if (ui::widgets::WheelGuard::guards(widget) && widget->isVisible() && widget->isEnabled())
                    found << widget;
            }
            for (QWidget* control : found) {
                if (QWidget* focused = QApplication::focusWidget())
                    focused->clearFocus();
                const QString before = shownValue(control);
                watchdog.start();
                turnWheel(control);
                turnWheel(control, -1);
                turnWheel(control, 2);
                QApplication::processEvents();
                watchdog.stop();
                const QString where = location + QStringLiteral(": ") + describe(control);
                QVERIFY2(m_dialogsOpened.isEmpty(), qPrintable(where + QStringLiteral(" opened ") +
                                                               m_dialogsOpened.join(QLatin1Char(','))));
                QVERIFY2(!control->hasFocus(), qPrintable(where + QStringLiteral(" took the focus")));
                QVERIFY2(shownValue(control) == before,
                         qPrintable(where + QStringLiteral(": ") + before + QStringLiteral(" became ") +
                                    shownValue(control)));
                QVERIFY2(root.currentPath() == path, qPrintable(where + QStringLiteral(" left the page")));
                QCOMPARE(root.organisation()->activeBranchId(), branch);
                checked << control->objectName();
                ++controls;
            }
        }
        // The walk met the controls a person reported moving by themselves.
        QVERIFY2(controls > 20, qPrintable(QString::number(controls)));
        const QComboBox* branches = root.mainLayout()->sidebar()->branchSelector();
        QVERIFY(!branches->objectName().isEmpty());
        QVERIFY(checked.contains(branches->objectName()));
        QVERIFY(checked.contains(QStringLiteral("statusSelector")));
    }
};

QTEST_MAIN(TestWheelOnPages)
#include "tst_wheel_on_pages.moc"
