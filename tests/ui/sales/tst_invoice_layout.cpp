// The sale invoice detail and the document dialogs on the screens a shop really has: the detail's figures
// are whole at 1366x768 and reachable by scrolling at 800x600, item names keep whole words, a long customer
// name is cut with an ellipsis (the whole name on hover), and the new-invoice and new-purchase dialogs keep
// their buttons on an 800x600 screen.

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/inventory/inventory_context.h"
#include "core/inventory/item_operations.h"
#include "core/purchases/purchase_operations.h"
#include "core/sales/customer_operations.h"
#include "core/sales/sale_invoices.h"
#include "signed_in_root.h"
#include "ui/purchases/purchase_detail.h"
#include "ui/purchases/purchase_form_dialog.h"
#include "ui/purchases/purchases_page.h"
#include "ui/sales/invoice_detail.h"
#include "ui/sales/invoice_form.h"
#include "ui/sales/invoices_page.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/stat_cell.h"

#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolTip>

using namespace ui::sales;
using ui::widgets::ElidedLabel;

namespace {

const QString kLongCustomer =
    QStringLiteral("Shree Ganesh Medical and General Stores Private Limited Karachi");
const QString kLongItem = QStringLiteral("Amoxicillin Clavulanate Potassium 625mg Tablets Strip of Ten");

// `widget`'s rectangle in `ancestor`'s coordinates.
QRect rectIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// Saves `widget` as <KORVANE_SHOTS>/<name>-<light|dark>.png in both themes when pictures are asked for.
void shootBothThemes(QWidget* widget, const QString& name)
{
    if (qEnvironmentVariable("KORVANE_SHOTS").isEmpty())
        return;
    for (auto theme : {ui::shell::Theme::Light, ui::shell::Theme::Dark}) {
        ui::shell::applyTheme(*qApp, theme);
        QApplication::processEvents();
        QTest::qWait(50);
        SignedInRoot::shootWidget(
            widget,
            name + (theme == ui::shell::Theme::Dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
    }
    ui::shell::applyTheme(*qApp);
}

} // namespace

class TestInvoiceLayout : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignedInRoot> m_app;
    QString m_customer;
    QString m_item;
    QString m_invoice;

    core::data::Adapter& adapter() { return m_app->adapter(); }

    // The detail's labels that must never be cut: the cards' labels and values and the summary figures.
    static QList<QLabel*> figureLabels(InvoiceDetail* detail)
    {
        QList<QLabel*> labels;
        for (auto* cell : detail->findChildren<ui::widgets::StatCell*>())
            for (const char* name : {"statLabel", "statValue"})
                labels << cell->findChild<QLabel*>(QLatin1String(name));
        for (auto* label : detail->findChildren<QLabel*>(QStringLiteral("summaryFigure")))
            labels << label;
        return labels;
    }

    InvoicesPage* openDetail(QSize size)
    {
        m_app->root().resize(size);
        auto* page = m_app->open<InvoicesPage>(QStringLiteral("/sale/invoices?invoiceId=") + m_invoice);
        if (!page)
            return nullptr;
        if (!QTest::qWaitFor(
                [&] { return page->detail()->invoiceId() == m_invoice && page->detail()->lineCount() == 2; }))
            return nullptr;
        QApplication::processEvents();
        QTest::qWait(50);
        return page;
    }

private Q_SLOTS:
    void initTestCase() { ui::shell::applyTheme(*qApp); }

    void init()
    {
        core::Clock::fix(QDateTime(QDate(2026, 9, 15), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start(QSize(1366, 768)));
        const QString owner = m_app->owner();
        core::sales::NewParty party;
        party.fields.name = kLongCustomer;
        party.fields.type = QStringLiteral("both");
        m_customer = *core::sales::createCustomer(adapter(), owner, party);
        const core::inventory::InventoryContext inventory{
            {owner, QStringLiteral("u"), QStringLiteral("Owner")}, {}};
        m_item = *core::inventory::createItem(adapter(), inventory,
                                              {{QStringLiteral("name"), kLongItem},
                                               {QStringLiteral("salePrice"), 1575.5},
                                               {QStringLiteral("purchasePrice"), 1200},
                                               {QStringLiteral("openingStock"), 40}},
                                              false);
        const QString tea = *core::inventory::createItem(adapter(), inventory,
                                                         {{QStringLiteral("name"), QStringLiteral("Tea")},
                                                          {QStringLiteral("salePrice"), 12.25},
                                                          {QStringLiteral("openingStock"), 40}},
                                                         false);

        core::sales::SaleInvoiceInput input;
        input.invoiceNumber = QStringLiteral("INV-1001");
        input.customerId = m_customer;
        input.date = QStringLiteral("2026-09-15");
        input.dueDate = QStringLiteral("2026-10-15");
        for (const auto& [id, price] : {std::pair{m_item, 1575.5}, {tea, 12.25}}) {
            core::sales::SaleLineInput line;
            line.itemId = id;
            line.quantity = 2;
            line.unitPrice = price;
            line.taxPercent = 5;
            input.lines << line;
        }
        input.payment.status = QStringLiteral("partial");
        input.payment.amount = 1000;
        const auto created = core::sales::createInvoice(
            adapter(), {{owner, QStringLiteral("u"), QStringLiteral("Owner")}}, input);
        QVERIFY2(created.ok(), created ? "" : qPrintable(created.error().message));
        m_invoice = *created;
    }

    void cleanup()
    {
        m_app.reset();
        core::Clock::reset();
    }

    void detailShowsItsFiguresWhole_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("800x600") << QSize(800, 600);
    }

    // Every card and summary figure reads whole (nothing cut to "Total Amou…" or "$31…"); on a small
    // screen the pane scrolls to them rather than squeezing them.
    void detailShowsItsFiguresWhole()
    {
        QFETCH(QSize, window);
        InvoicesPage* page = openDetail(window);
        QVERIFY(page);
        InvoiceDetail* detail = page->detail();
        auto* scroll = detail->findChild<QScrollArea*>();
        QVERIFY(scroll);
        const QList<QLabel*> figures = figureLabels(detail);
        QCOMPARE(figures.size(), 3 * 2 + 3); // three cards' labels and values; subtotal, total and tax
        QVERIFY(detail->balanceCell()->value().startsWith(QLatin1Char('$')));
        for (QLabel* label : figures) {
            scroll->ensureWidgetVisible(label, 0, 0);
            QApplication::processEvents();
            const QString whole = label->text();
            if (auto* elided = qobject_cast<ElidedLabel*>(label))
                QVERIFY2(!elided->isElided(),
                         qPrintable(whole + QStringLiteral(" shown as ") + elided->shownText()));
            QVERIFY2(label->fontMetrics().horizontalAdvance(whole) <= label->contentsRect().width(),
                     qPrintable(whole));
            // On screen: inside the scroll area's viewport once scrolled to.
            QVERIFY2(scroll->viewport()->rect().contains(rectIn(label, scroll->viewport())),
                     qPrintable(whole));
            QVERIFY2(label->isVisibleTo(detail), qPrintable(whole));
        }
        // The pane never scrolls sideways: it fits its width.
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());

        // The items keep whole words of their names: the name's cell is as wide as its longest word.
        QTableWidget* items = detail->itemsTable();
        const QFontMetrics metrics = items->fontMetrics();
        int longestWord = 0;
        for (const QString& word : kLongItem.split(QLatin1Char(' ')))
            longestWord = std::max(longestWord, metrics.horizontalAdvance(word));
        const QList<QTableWidgetItem*> named = items->findItems(kLongItem, Qt::MatchExactly);
        QCOMPARE(named.size(), 1);
        const QRect nameCell = items->visualItemRect(named.first());
        QVERIFY2(nameCell.width() >= longestWord + 8, qPrintable(QString::number(nameCell.width())));
        // Its row is as high as the wrapped name needs, not a letter a line.
        QVERIFY2(nameCell.height() <= 4 * metrics.lineSpacing() + 12,
                 qPrintable(QString::number(nameCell.height())));
        QVERIFY(nameCell.height() >=
                metrics.boundingRect(nameCell.adjusted(4, 0, -4, 0), Qt::TextWordWrap, kLongItem).height());
        // And every column reads whole: the table is not wider than what it is shown in.
        QStringList widths;
        for (int column = 0; column < items->columnCount(); ++column)
            widths << (items->isColumnHidden(column) ? QStringLiteral("-")
                                                     : QString::number(items->columnWidth(column)));
        if (window.width() == 1366)
            shootBothThemes(&m_app->root(), QStringLiteral("layout-invoice-detail-1366"));
        QVERIFY2(items->horizontalHeader()->length() <= items->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2: ")
                                .arg(items->horizontalHeader()->length())
                                .arg(items->viewport()->width()) +
                            widths.join(QLatin1Char(' '))));
        QVERIFY2(!items->horizontalScrollBar()->isVisible(), qPrintable(widths.join(QLatin1Char(' '))));
        for (int column = 1; column < items->columnCount(); ++column) {
            if (items->isColumnHidden(column))
                continue;
            const QString header = items->horizontalHeaderItem(column)->text();
            QVERIFY2(items->columnWidth(column) >= metrics.horizontalAdvance(header), qPrintable(header));
        }

        if (window.width() == 1366) {
            shootBothThemes(&m_app->root(), QStringLiteral("layout-invoice-detail-1366"));
        } else {
            scroll->verticalScrollBar()->setValue(0);
            shootBothThemes(&m_app->root(), QStringLiteral("layout-invoice-detail-800"));
            scroll->ensureWidgetVisible(figures.last());
            shootBothThemes(&m_app->root(), QStringLiteral("layout-invoice-detail-800-scrolled"));
        }
    }

    // A customer name too long for the pane is cut with an ellipsis, and the whole name is its tooltip.
    void longCustomerNameIsElidedWithItsWholeNameOnHover()
    {
        InvoicesPage* page = openDetail(QSize(1366, 768));
        QVERIFY(page);
        auto* name = page->detail()->findChild<ElidedLabel*>(QStringLiteral("detailParty"));
        QVERIFY(name);
        QCOMPARE(name->text(), kLongCustomer);
        QVERIFY(name->isElided());
        QVERIFY(name->shownText().endsWith(QChar(0x2026)));
        QVERIFY(name->width() <= page->detail()->width());
        // What the tooltip shows, as a person hovering sees it.
        QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), name->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(name, &hover);
        QTRY_COMPARE(QToolTip::text(), kLongCustomer);
    }

    void emptyListOffersItsActionWhole_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("800x600") << QSize(800, 600);
    }

    // A list with nothing in it, on the window sizes a shop has: the empty state's button shows its whole
    // text, clear of the picture and the title.
    void emptyListOffersItsActionWhole()
    {
        QFETCH(QSize, window);
        m_app->root().resize(window);
        auto* page = m_app->open<ui::purchases::PurchasesPage>(QStringLiteral("/purchase/invoices"));
        QVERIFY(page);
        ui::widgets::EmptyState* empty = page->emptyState();
        QTRY_VERIFY(empty->isVisible());
        QApplication::processEvents();
        QPushButton* button = empty->actionButton();
        QVERIFY(button->isVisible());
        QVERIFY(!button->text().isEmpty());
        QVERIFY2(button->height() >= button->sizeHint().height(),
                 qPrintable(QString::number(button->height())));
        QVERIFY(button->width() >= button->sizeHint().width());
        QVERIFY(empty->rect().contains(rectIn(button, empty)));
        for (const char* name : {"emptyStateIcon", "emptyStateTitle", "emptyStateText"}) {
            auto* part = empty->findChild<QLabel*>(QLatin1String(name));
            QVERIFY2(!part->isVisible() || !rectIn(part, empty).intersects(rectIn(button, empty)), name);
        }
        auto* picture = empty->findChild<QLabel*>(QStringLiteral("emptyStateIcon"));
        auto* title = empty->findChild<QLabel*>(QStringLiteral("emptyStateTitle"));
        QVERIFY(!picture->isVisible() || !title->isVisible() ||
                !rectIn(picture, empty).intersects(rectIn(title, empty)));
        shootBothThemes(&m_app->root(), QStringLiteral("layout-purchases-empty-%1").arg(window.width()));
    }

    void newDocumentDialogKeepsItsButtonsOnTheScreen_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("sale invoice") << QStringLiteral("/sale/invoices");
        QTest::newRow("purchase") << QStringLiteral("/purchase/invoices");
    }

    // On an 800x600 screen the dialog fits what the screen has; its body scrolls and its buttons stay on
    // the screen, whole.
    void newDocumentDialogKeepsItsButtonsOnTheScreen()
    {
        QFETCH(QString, route);
        QScreen* screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->availableGeometry().size(), QSize(800, 600)); // the offscreen platform's screen
        m_app->root().resize(800, 600);
        QWidget* page = m_app->open<QWidget>(route);
        QVERIFY(page);
        QPushButton* create = page->findChild<QPushButton*>(route.startsWith(QLatin1String("/sale"))
                                                                ? QStringLiteral("newInvoice")
                                                                : QStringLiteral("newPurchase"));
        QVERIFY(create);
        bool checked = false;
        bool closed = false;
        SignedInRoot::whenDialog<QDialog>([&](QDialog* dialog) {
            // Closed however the checks end, so a failing one does not leave the dialog waiting.
            const auto close = qScopeGuard([&] {
                dialog->reject();
                closed = true;
            });
            QApplication::processEvents();
            const QRect available = screen->availableGeometry();
            QVERIFY2(available.contains(dialog->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(dialog->frameGeometry().x())
                                    .arg(dialog->frameGeometry().y())
                                    .arg(dialog->frameGeometry().width())
                                    .arg(dialog->frameGeometry().height())));
            const auto buttons = dialog->findChildren<QPushButton*>();
            int onRow = 0;
            for (QPushButton* button : buttons) {
                if (!button->isVisibleTo(dialog) || button->parentWidget() != dialog)
                    continue; // the body's own buttons scroll with it
                ++onRow;
                const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
                QVERIFY2(available.contains(global), qPrintable(button->text()));
                QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
            }
            QVERIFY(onRow >= 2); // cancel and save at least
            QVERIFY(dialog->findChild<QScrollArea*>());
            shootBothThemes(dialog, route.startsWith(QLatin1String("/sale"))
                                        ? QStringLiteral("layout-invoice-form-800")
                                        : QStringLiteral("layout-purchase-form-800"));
            checked = true;
        });
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_VERIFY(closed);
        QVERIFY(checked);
    }
};

// On an 800 x 600 screen, the smallest a shop is expected to have (the offscreen platform's own is 800 x
// 800).
int main(int argc, char** argv)
{
    QTemporaryDir folder;
    QFile config(folder.filePath(QStringLiteral("screen.json")));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 800, "height": 600,
                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    QApplication application(argc, argv);
    TestInvoiceLayout test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_invoice_layout.moc"
