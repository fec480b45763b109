/*
 * Drives the signed-in application through its real pages and forms to check when the
 * unsaved-changes question appears and what each of its answers does. Before each test slot,
 * init() builds a fresh SignedInRoot with a fixed clock, skips business setup, and adds one
 * untracked item with stock 7 and one supplier; cleanup() tears it all down. Answerer polls for
 * the modal question and clicks a named button. whenForm waits for a given form to become the
 * active modal and acts on it. record builds the hand-made rows that directly built forms need.
 * Each data-driven slot compares how many questions were asked, where navigation ended, which
 * inputs survived and what the database holds.
 */
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/inventory/batch_stock.h"
#include "core/inventory/item_operations.h"
#include "core/money/bank_book.h"
#include "core/safety/backup_settings.h"
#include "core/sales/customer_operations.h"
#include "core/settings/business_profile_operations.h"
#include "core/settings/expired_stock.h"
#include "host/result_row.h"
#include "ui/inventory/batch_action_dialog.h"
#include "ui/inventory/batch_correct_dialog.h"
#include "ui/inventory/category_dialog.h"
#include "ui/inventory/item_detail.h"
#include "ui/inventory/items_page.h"
#include "ui/inventory/stock_count_page.h"
#include "ui/money/bank_accounts_page.h"
#include "ui/money/bank_entry_dialog.h"
#include "ui/money/cash_in_hand_page.h"
#include "ui/money/cheque_clear_dialog.h"
#include "ui/money/cheques_page.h"
#include "ui/payments/payment_in_page.h"
#include "ui/purchases/purchase_payment_dialog.h"
#include "ui/purchases/purchase_receipt_dialog.h"
#include "ui/purchases/purchases_page.h"
#include "ui/sales/customers_page.h"
#include "ui/sales/invoice_payment_dialog.h"
#include "ui/sales/invoice_return_dialog.h"
#include "ui/sales/invoices_page.h"
#include "ui/sales/signed_in_root.h"
#include "ui/settings/batch_tracking_dialog.h"
#include "ui/settings/business_setup_page.h"
#include "ui/settings/business_type_page.h"
#include "ui/settings/own_fields_card.h"
#include "ui/shell/main_layout.h"
#include "ui/shell/sidebar.h"
#include "ui/widgets/unsaved_changes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using ui::inventory::StockCountPage;
using ui::widgets::UnsavedChangesDialog;

namespace {

// Answers the next "Unsaved changes" question with the button named `button` ("unsavedSave",
// "unsavedDiscard", "unsavedCancel") and counts the questions asked. Stops looking after five seconds.
class Answerer : public QObject
{
public:
    // The question blocks inside the click or key press that raised it, so this timer fires from
    // the question's own modal event loop, and asked is already final when that click returns. The
    // answerer must therefore be built before the triggering event.
    explicit Answerer(const QString& button) : m_button(button)
    {
        // Polls every 10 ms; together with the 500-tick limit below, it gives up after about five
        // seconds with no question.
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // activeModalWidget is the topmost modal, so the cast fails for any other form, and
            // such ticks only count toward the give-up limit.
            if (auto* question = qobject_cast<UnsavedChangesDialog*>(QApplication::activeModalWidget())) {
                ++asked;
                // With an empty name, Qt's findChild matches any button. An unexpected question is
                // then still closed and counted, so the asked comparison fails instead of the test
                // hanging.
                question->findChild<QPushButton*>(m_button)->click();
            } else if (++m_tries > 500) {
                m_timer.stop();
            }
        });
        m_timer.start();
    }
    // Number of questions answered while this answerer lived; the tests expect 0 with nothing
    // typed and 1 otherwise.
    int asked = 0;

private:
    QString m_button;
    // A member timer stops when the answerer goes out of scope at the end of the test or the
    // lambda that built it.
    QTimer m_timer;
    int m_tries = 0;
};

// Maps a test's answer column to a button object name, e.g. "Save" becomes "unsavedSave". An empty
// answer gives an empty name, which is used where no question is expected.
QString answerButton(const QString& answer)
{
    return answer.isEmpty() ? QString() : QStringLiteral("unsaved") + answer;
}

// Runs `act` on the modal form of class `className` as soon as it is shown (by the call that follows).
// Looks for ten seconds; then a modal of another kind that is still open is closed, so that a wrong form
// cannot hold the test.
void whenForm(const QString& className, std::function<void(QDialog*)> act)
{
    // The timer lives on the heap because whenForm returns before the form opens. deleteLater on
    // either outcome frees it once control is back in the event loop.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The lambda is not mutable, so its captures cannot change; a shared counter lets the tick
    // count grow across calls.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries, className] {
        // inherits compares meta-object class names, so className must be the fully qualified
        // name, e.g. "ui::inventory::ItemFormDialog"; a subclass of it also matches.
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal && modal->inherits(qPrintable(className))) {
            // The timer stops before act runs because act starts nested event loops (key clicks,
            // the question), and a running timer would call act again on the same form.
            timer->stop();
            timer->deleteLater();
            act(modal);
            return;
        }
        // 1000 ticks of 10 ms make the ten-second limit.
        if (++*tries < 1000)
            return;
        timer->stop();
        timer->deleteLater();
        // Rejecting the wrong modal lets the exec that opened it return, so the test fails on its
        // own wait for the form rather than hanging.
        if (modal)
            modal->done(QDialog::Rejected);
    });
    timer->start();
}

// A stored record as a screen hands it to a form, built by hand.
host::Row record(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    // Names go into one shared shape and values into a list in the same order, so the nth name
    // labels the nth value.
    auto shape = std::make_shared<host::RowShape>();
    QList<QVariant> list;
    for (const auto& [name, value] : values) {
        shape->names << QLatin1String(name);
        list << value;
    }
    return host::Row(shape, list);
}

} // namespace

// Typed input is never lost without asking: a page left with input not saved (the stock count's counts, a
// branch name, the backup schedule or destination, batch day options), and every form closed with Esc
// after something was typed or chosen, ask "Save", "Discard" or "Cancel" — and nothing else asks.
class TestUnsavedEdits : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init() and destroyed by cleanup(), so no test sees another's data or open pages.
    std::unique_ptr<SignedInRoot> m_app;

    core::data::Adapter& adapter() { return *m_app->root().adapter(); }
    // Binds the owner as the only parameter and returns the first column of the first row. It
    // returns -1 when the query fails or yields no row, which no expected count equals.
    int count(const QString& sql)
    {
        const auto rows = adapter().getAll(sql, {m_app->owner()});
        return rows && !rows->isEmpty() ? rows->first().at(0).toInt() : -1;
    }
    // Returns -999 when the query fails or no item has that name, so a missing item never matches
    // an expected stock.
    double stockOf(const QString& name)
    {
        const auto row =
            adapter().get(QStringLiteral("SELECT stock_quantity FROM items WHERE user_id = ? AND name = ?"),
                          {m_app->owner(), name});
        return row && *row ? (*row)->value(u"stock_quantity").toDouble() : -999;
    }

    // Turns on what a page shows its input for: "batches" (the batch day options), "automatic backups"
    // (the schedule and its destination).
    void prepare(const QString& setUp)
    {
        // Batch tracking makes the batch day options, such as nearExpiryDays, appear on the
        // business type page. Enabling automatic backups shows the destination path. Any other
        // text, including empty, changes nothing.
        if (setUp == QLatin1String("batches")) {
            const core::Status on = core::settings::setBatchTracking(adapter(), m_app->owner(), true,
                                                                     QStringLiteral("Asha General Store"));
            QVERIFY2(on.ok(), qPrintable(on.message()));
        } else if (setUp == QLatin1String("automatic backups")) {
            core::Result<core::safety::BackupSettings> settings =
                core::safety::loadBackupSettings(adapter(), m_app->owner());
            QVERIFY(settings);
            settings->autoBackupEnabled = true;
            QVERIFY(core::safety::updateBackupSettings(adapter(), m_app->owner(), *settings).ok());
        }
    }

    // Opens the form a table row names as the application does: through its page, or, for a form about one
    // stored record, built over the items page with the application's own context. Returns once it closed.
    void openForm(const QString& form)
    {
        using namespace ui;
        // The id of the item made in init(); it is looked up first because several branches below
        // pass it into URLs and rows.
        const QString cotton =
            adapter()
                .getAll(QStringLiteral("SELECT id FROM items WHERE user_id = ? AND name = 'Cotton'"),
                        {m_app->owner()})
                ->first()
                .at(0)
                .toString();
        if (form == QLatin1String("item")) {
            auto* page = m_app->open<inventory::ItemsPage>(QStringLiteral("/items"));
            QVERIFY(page);
            page->openForm(false);
        } else if (form == QLatin1String("purchase")) {
            auto* page = m_app->open<purchases::PurchasesPage>(QStringLiteral("/purchase/invoices"));
            QVERIFY(page);
            QTest::mouseClick(page->newButton(), Qt::LeftButton);
        } else if (form == QLatin1String("stock adjustment")) {
            auto* page = m_app->open<inventory::ItemsPage>(QStringLiteral("/items?id=") + cotton);
            QVERIFY(page);
            // Waits until the detail panel has loaded this item and its record before opening the
            // adjustment, which acts on that loaded item.
            QTRY_COMPARE(page->detail()->itemId(), cotton);
            QTRY_VERIFY(page->detail()->record().size() > 0);
            page->detail()->openAdjustment();
        } else if (form == QLatin1String("own field") || form == QLatin1String("business type preset")) {
            auto* page = m_app->open<settings::BusinessTypePage>(QStringLiteral("/settings/business-type"));
            QVERIFY(page);
            (form == QLatin1String("own field") ? page->ownFieldsCard()->addButton()
                                                : page->chooseTypeButton())
                ->click();
        } else if (form == QLatin1String("party")) {
            auto* page = m_app->open<sales::CustomersPage>(QStringLiteral("/customers"));
            QVERIFY(page);
            page->openForm(false);
        } else if (form == QLatin1String("bank account")) {
            auto* page = m_app->open<money::BankAccountsPage>(QStringLiteral("/cash-bank/accounts"));
            QVERIFY(page);
            page->openAccountForm(false);
        } else if (form == QLatin1String("adjust cash")) {
            auto* page = m_app->open<money::CashInHandPage>(QStringLiteral("/cash-bank/cash"));
            QVERIFY(page);
            page->openAdjustDialog();
        } else if (form == QLatin1String("cheque")) {
            auto* page = m_app->open<money::ChequesPage>(QStringLiteral("/cash-bank/cheques"));
            QVERIFY(page);
            page->openForm(false);
        } else if (form == QLatin1String("payment in")) {
            auto* page = m_app->open<payments::PaymentInPage>(QStringLiteral("/sale/payment-in"));
            QVERIFY(page);
            page->openForm(false);
        } else if (form == QLatin1String("sale invoice")) {
            auto* page = m_app->open<sales::InvoicesPage>(QStringLiteral("/sale/invoices"));
            QVERIFY(page);
            page->openForm(false);
        } else {
            // Forms about one stored record are built here over the items page, using its context
            // as parent and hand-made rows. An unknown form name leaves dialog null, which the
            // check below reports.
            auto* page = m_app->open<inventory::ItemsPage>(QStringLiteral("/items"));
            QVERIFY(page);
            shell::AppContext& context = page->context();
            core::inventory::BatchStockRow noBatch;
            noBatch.itemId = cotton;
            noBatch.itemName = QStringLiteral("Cotton");
            noBatch.trackingMode = QStringLiteral("none");
            // 7 matches the opening stock given to this item in init().
            noBatch.onHand = 7;
            // A copy of the untracked row that also carries a batch id and number, for the
            // correction form.
            core::inventory::BatchStockRow batch = noBatch;
            batch.batchId = QStringLiteral("batch-a1");
            batch.batchNumber = QStringLiteral("A1");
            // One invoice row, 20 due and nothing paid, shared by the payment, return and receipt
            // forms.
            const host::Row invoice = record({{"id", QStringLiteral("invoice-1")},
                                              {"invoice_number", QStringLiteral("INV-1001")},
                                              {"customer_id", QString()},
                                              {"customer_name", QStringLiteral("Walk-in")},
                                              {"amount_due", 20.0},
                                              {"amount_paid", 0.0}});
            // The unique_ptr deletes the dialog when openForm returns; in Qt, deleting a child
            // also removes it from its parent, the page.
            std::unique_ptr<QDialog> dialog;
            if (form == QLatin1String("batch tracking")) {
                // An item still holding stock past its expiry date, listed for a new date.
                const core::identity::AuthorStamp author = *m_app->root().organisation()->authorStamp();
                // Creates an item with stock 5 and an expiry of 2026-01-31. That is before the
                // clock fixed in init(), 2026-06-01, so the item is past expiry while still
                // holding stock.
                const core::Result<QString> syrup =
                    core::inventory::createItem(adapter(), {author, {}},
                                                {{QStringLiteral("name"), QStringLiteral("Cough Syrup")},
                                                 {QStringLiteral("openingStock"), 5}},
                                                false);
                QVERIFY(syrup);
                QVERIFY(core::settings::setItemExpiryDate(adapter(), author, QString(), *syrup,
                                                          QStringLiteral("2026-01-31"))
                            .ok());
                dialog = std::make_unique<settings::BatchTrackingDialog>(context, false, page);
            } else if (form == QLatin1String("category"))
                dialog = std::make_unique<inventory::CategoryDialog>(context, page);
            else if (form == QLatin1String("batch adjustment"))
                dialog = std::make_unique<inventory::BatchActionDialog>(
                    context, record({{"id", cotton}, {"name", QStringLiteral("Cotton")}}),
                    QList<core::inventory::BatchStockRow>{noBatch}, noBatch,
                    inventory::BatchActionDialog::Mode::Adjust, page);
            else if (form == QLatin1String("batch correction"))
                dialog = std::make_unique<inventory::BatchCorrectDialog>(context, batch, page);
            else if (form == QLatin1String("bank entry"))
                dialog = std::make_unique<money::BankEntryDialog>(
                    context,
                    record({{"id", QStringLiteral("account-1")},
                            {"name", QStringLiteral("Current")},
                            {"account_type", QStringLiteral("current")},
                            {"current_balance", 100.0}}),
                    core::money::BankType::Deposit, page);
            else if (form == QLatin1String("cheque clearing"))
                dialog = std::make_unique<money::ChequeClearDialog>(
                    context,
                    record({{"id", QStringLiteral("cheque-1")},
                            {"type", QStringLiteral("received")},
                            {"cheque_number", QStringLiteral("100200")},
                            {"customer_name", QStringLiteral("Walk-in")},
                            {"amount", 20.0}}),
                    page);
            else if (form == QLatin1String("invoice payment"))
                dialog = std::make_unique<sales::InvoicePaymentDialog>(context, invoice, page);
            else if (form == QLatin1String("sale return"))
                dialog = std::make_unique<sales::InvoiceReturnDialog>(context, invoice, 1, page);
            else if (form == QLatin1String("purchase payment"))
                dialog = std::make_unique<purchases::PurchasePaymentDialog>(context, invoice, page);
            else if (form == QLatin1String("purchase receipt"))
                dialog = std::make_unique<purchases::PurchaseReceiptDialog>(
                    context, invoice,
                    host::Rows{record({{"item_id", cotton},
                                       {"item_name", QStringLiteral("Cotton")},
                                       {"quantity", 10.0},
                                       {"received_quantity", QVariant()},
                                       {"unit", QStringLiteral("pcs")}})},
                    QSet<QString>(), page);
            QVERIFY2(dialog, qPrintable(QStringLiteral("no way to open ") + form));
            // exec blocks until the form closes; whenForm's timer acts on it from inside this
            // loop.
            dialog->exec();
        }
    }

private Q_SLOTS:
    // The theme is applied once for the whole run.
    void initTestCase() { ui::shell::applyTheme(*qApp); }

    void init()
    {
        // A fixed time, 2026-06-01 09:00 UTC, keeps expiry checks and default dates the same on
        // every run.
        core::Clock::fix(QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start(QSize(1366, 768)));
        // A new business may land on the setup page first. Skipping it and waiting for the main
        // layout is needed because the tests click its sidebar.
        if (auto* setup = qobject_cast<ui::settings::BusinessSetupPage*>(m_app->root().currentPage())) {
            QTest::mouseClick(setup->skipButton(), Qt::LeftButton);
            QTRY_VERIFY(m_app->root().mainLayout());
        }
        // Cotton with 7 in stock and no tracking is the single row the stock count test waits for.
        const core::inventory::InventoryContext inventory{*m_app->root().organisation()->authorStamp(), {}};
        QVERIFY(core::inventory::createItem(adapter(), inventory,
                                            {{QStringLiteral("name"), QStringLiteral("Cotton")},
                                             {QStringLiteral("openingStock"), 7},
                                             {QStringLiteral("trackingMode"), QStringLiteral("none")}},
                                            false));
        core::sales::NewParty supplier;
        supplier.fields.name = QStringLiteral("Medline Distributors");
        supplier.fields.type = QStringLiteral("supplier");
        QVERIFY(core::sales::createCustomer(adapter(), m_app->owner(), supplier));
    }

    void cleanup()
    {
        // The application is destroyed first, while the fixed clock is still in place.
        m_app.reset();
        core::Clock::reset();
    }

    // The stock count left through the sidebar with a count typed in the table.
    void leavingTheStockCountWithCountsAsks_data()
    {
        // path is where the app must be after the sidebar click, and stock is Cotton's stored
        // quantity afterwards.
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("stock");
        QTest::newRow("nothing typed: no question") << false << ""
                                                    << "/items" << 7.0;
        QTest::newRow("cancel: stays with the count") << true << "Cancel"
                                                      << "/inventory/count" << 7.0;
        QTest::newRow("discard: leaves, nothing saved") << true << "Discard"
                                                        << "/items" << 7.0;
        // Counting 4 against the 7 on hand and saving stores 4; the other answers leave 7.
        QTest::newRow("save: the count is saved, then leaves") << true << "Save"
                                                               << "/items" << 4.0;
    }
    void leavingTheStockCountWithCountsAsks()
    {
        QFETCH(bool, typed);
        QFETCH(QString, answer);
        QFETCH(QString, path);
        QFETCH(double, stock);
        auto* page = m_app->open<StockCountPage>(QStringLiteral("/inventory/count"));
        QVERIFY(page);
        // Waits for the page to load its single row, Cotton.
        QTRY_COMPARE(page->table()->rowCount(), 1);
        if (typed) {
            // Typed into the "Counted" cell, as a person does.
            QTableWidgetItem* cell = page->table()->item(0, StockCountPage::CountedColumn);
            // editItem opens the cell's editor; the QTRY waits until that line edit holds focus
            // before keys are sent.
            page->table()->setCurrentItem(cell);
            page->table()->editItem(cell);
            QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
            // Tab commits the editor to the cell, which is what records the one correction checked
            // next.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(page->corrections().size(), 1);
        }
        // Built before the click, since the question appears inside it.
        Answerer answerer(answerButton(answer));
        QTest::mouseClick(m_app->root().mainLayout()->sidebar()->entryButton(QStringLiteral("items")),
                          Qt::LeftButton);
        QCOMPARE(answerer.asked, typed ? 1 : 0);
        QCOMPARE(m_app->root().currentPath(), path);
        QCOMPARE(stockOf(QStringLiteral("Cotton")), stock);
        // With Cancel, the same page object remains, with the typed 4 and its correction intact.
        if (path == QLatin1String("/inventory/count")) {
            QCOMPARE(m_app->root().currentPage(), page);
            QCOMPARE(page->table()->item(0, StockCountPage::CountedColumn)->text(), QStringLiteral("4"));
            QCOMPARE(page->corrections().size(), 1);
        }
    }

    // Pages whose input waits for a button, left through the sidebar: with nothing changed they are left
    // without a question; with one field changed they ask, "Cancel" stays with the edit, "Discard" leaves,
    // and "Save" saves as the page's own button does, then leaves.
    void leavingAPageWithEditsAsks_data()
    {
        // setUp, route, field and keys describe the page. typed and answer drive the question,
        // stays is whether the route is kept, and saved is a count query or empty.
        QTest::addColumn<QString>("setUp"); // what the business has on first: see prepare()
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("field"); // the input changed, by object name
        QTest::addColumn<QString>("keys");  // typed into it; "click" clicks it
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<QString>("saved"); // what must not have been written, counted
        struct Page
        {
            const char* name;
            const char* setUp;
            const char* route;
            const char* field;
            const char* keys;
        };
        // Each page gets three rows: unchanged, changed then Cancel, and changed then Discard.
        const QList<Page> pages{
            {"team, branch form", "", "/settings/team", "branchName", "Uptown"},
            {"backup, schedule", "", "/settings/backup", "autoBackupEnabled", "click"},
            {"backup, destination", "automatic backups", "/settings/backup", "path", "/srv/backups"},
            {"business type, batch days", "batches", "/settings/business-type", "nearExpiryDays", "5"},
        };
        // An empty string means no answer is expected, or no count is checked.
        const QString none;
        for (const Page& page : pages) {
            // Returns a pointer to the new test row so that the answer columns can be streamed
            // onto it with *row(...). The row is named "page, case".
            const auto row = [&](const char* name) {
                return &(QTest::addRow("%s, %s", page.name, name)
                         << QString::fromLatin1(page.setUp) << QString::fromLatin1(page.route)
                         << QString::fromLatin1(page.field) << QString::fromLatin1(page.keys));
            };
            *row("nothing changed: leaves") << false << none << false << none;
            *row("changed, cancel: stays with the edit") << true << QStringLiteral("Cancel") << true << none;
            *row("changed, discard: leaves") << true << QStringLiteral("Discard") << false << none;
        }
        // Counts branches named as typed in the branch form; 0 is expected afterwards.
        const QString uptown =
            QStringLiteral("SELECT count(*) FROM branches WHERE user_id = ? AND name = 'Uptown'");
        QTest::addRow("team, branch form, discard: nothing added")
            << ""
            << "/settings/team"
            << "branchName"
            << "Uptown" << true << "Discard" << false << uptown;
        // A branch needs a code too: its Save is refused, so the page stays with the name.
        QTest::addRow("team, branch form, save without a code: stays, nothing added")
            << ""
            << "/settings/team"
            << "branchName"
            << "Uptown" << true << "Save" << true << uptown;
    }
    void leavingAPageWithEditsAsks()
    {
        QFETCH(QString, setUp);
        QFETCH(QString, route);
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(bool, typed);
        QFETCH(QString, answer);
        QFETCH(bool, stays);
        QFETCH(QString, saved);
        // Runs before navigating, so the page is built with the field it needs already shown.
        prepare(setUp);
        m_app->root().navigate(route);
        QTRY_COMPARE(m_app->root().currentPath(), route);
        QWidget* page = m_app->root().currentPage();
        QVERIFY(page);
        QWidget* target = page->findChild<QWidget*>(field);
        QVERIFY2(target, qPrintable(field));
        // The field must be visible, not just present, or typing into it proves nothing about what
        // a person could do.
        QVERIFY2(target->isVisibleTo(page), qPrintable(field));
        QString before;
        if (typed) {
            // Comparing snapshots before and after typing ensures the keys changed some input;
            // otherwise a row could pass with no question for the wrong reason.
            const QString untouched = ui::widgets::inputSnapshot(page);
            target->setFocus();
            if (keys == QLatin1String("click"))
                QTest::mouseClick(target, Qt::LeftButton);
            else
                QTest::keyClicks(target, keys);
            // Kept so that, after Cancel, the page's inputs can be shown to be exactly as typed.
            before = ui::widgets::inputSnapshot(page);
            QVERIFY2(before != untouched, "the keys changed nothing");
        }
        Answerer answerer(answerButton(answer));
        QTest::mouseClick(m_app->root().mainLayout()->sidebar()->entryButton(QStringLiteral("items")),
                          Qt::LeftButton);
        QCOMPARE(answerer.asked, typed ? 1 : 0);
        // QTRY, because navigation may settle after the click returns.
        QTRY_COMPARE(m_app->root().currentPath(), stays ? route : QStringLiteral("/items"));
        if (stays) {
            QCOMPARE(m_app->root().currentPage(), page);
            QCOMPARE(ui::widgets::inputSnapshot(page), before);
        }
        // Only the branch rows carry a count query.
        if (!saved.isEmpty())
            QCOMPARE(count(saved), 0);
    }

    // Every form that takes input, closed with Esc: with nothing typed it closes without a question; with
    // one field edited it asks, "Cancel" keeps the form open with the edit, "Discard" closes it with nothing
    // saved, and "Save" saves exactly as the form's own save button does.
    void escOnAFormAsksOnlyWithEdits_data()
    {
        // form picks the branch in openForm(), and dialog is the class name whenForm waits for.
        // saved is a count that "Save" must raise to 1 and any other answer leave at 0.
        QTest::addColumn<QString>("form");   // how it is opened: see openForm()
        QTest::addColumn<QString>("dialog"); // the class of the form that opens
        QTest::addColumn<QString>("field"); // the field edited: its object name, or empty for the focused one
        QTest::addColumn<QString>("keys");  // typed into it; "Up" or "Down" step a drop-down, number or date
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<QString>("saved"); // what "Save" writes, counted: 1 once saved, else 0
        struct Form
        {
            const char* form;
            const char* dialog;
            const char* field;
            const char* keys;
        };
        const QList<Form> forms{
            {"item", "ui::inventory::ItemFormDialog", "", "Medline"},
            {"purchase", "ui::purchases::PurchaseFormDialog", "supplierReference", "Medline"},
            {"stock adjustment", "ui::inventory::StockAdjustmentDialog", "", "3"},
            {"category", "ui::inventory::CategoryDialog", "categoryName", "Medline"},
            {"batch adjustment", "ui::inventory::BatchActionDialog", "quantityField", "2"},
            {"batch correction", "ui::inventory::BatchCorrectDialog", "batchNumberField", "7"},
            {"own field", "ui::settings::OwnFieldDialog", "ownFieldName", "Shelf"},
            {"business type preset", "ui::settings::PresetDialog", "presetType", "Down"},
            {"batch tracking", "ui::settings::BatchTrackingDialog", "newExpiryDate", "06/2027"},
            {"party", "ui::sales::CustomerFormDialog", "", "Medline"},
            {"bank account", "ui::money::BankAccountFormDialog", "nameField", "Savings"},
            {"bank entry", "ui::money::BankEntryDialog", "amountField", "50"},
            {"adjust cash", "ui::money::AdjustCashDialog", "amountField", "50"},
            {"cheque", "ui::money::ChequeFormDialog", "chequeNumber", "100200"},
            {"cheque clearing", "ui::money::ChequeClearDialog", "clearDate", "Up"},
            {"payment in", "ui::payments::PaymentInFormDialog", "paymentNotes", "Paid at the counter"},
            {"sale invoice", "ui::sales::InvoiceForm", "notes", "Deliver on Monday"},
            {"invoice payment", "ui::sales::InvoicePaymentDialog", "paymentAmount", "Down"},
            {"sale return", "ui::sales::InvoiceReturnDialog", "returnReason", "Damaged"},
            {"purchase payment", "ui::purchases::PurchasePaymentDialog", "paymentAmount", "Down"},
            {"purchase receipt", "ui::purchases::PurchaseReceiptDialog", "quantity", "3"},
        };
        const QString none;
        // Each form gets the untouched and Cancel rows; Discard and Save rows follow only for
        // forms with a count to check.
        for (const Form& form : forms) {
            const auto row = [&](const char* name) {
                return &(QTest::addRow("%s, %s", form.form, name)
                         << QString::fromLatin1(form.form) << QString::fromLatin1(form.dialog)
                         << QString::fromLatin1(form.field) << QString::fromUtf8(form.keys));
            };
            *row("nothing typed: closes") << false << none << false << none;
            *row("edited, cancel: stays open with the edit")
                << true << QStringLiteral("Cancel") << true << none;
        }
        const QString medlineItems =
            QStringLiteral("SELECT count(*) FROM items WHERE user_id = ? AND name = 'Medline'");
        const QString medlineCategories =
            QStringLiteral("SELECT count(*) FROM categories WHERE user_id = ? AND name = 'Medline'");
        // Typing 3 into the adjustment and saving takes Cotton from 7 to 10, so this count is 1
        // only after Save.
        const QString cottonAdjusted = QStringLiteral(
            "SELECT count(*) FROM items WHERE user_id = ? AND name = 'Cotton' AND stock_quantity = 10");
        QTest::addRow("item, discard: closes, nothing saved")
            << "item"
            << "ui::inventory::ItemFormDialog"
            << ""
            << "Medline" << true << "Discard" << false << medlineItems;
        // Counts every purchase invoice of the owner; none exist in init(), so 0 proves nothing
        // was stored.
        QTest::addRow("purchase, discard: closes, nothing saved")
            << "purchase"
            << "ui::purchases::PurchaseFormDialog"
            << "supplierReference"
            << "Medline" << true << "Discard" << false
            << QStringLiteral("SELECT count(*) FROM purchase_invoices WHERE user_id = ?");
        QTest::addRow("category, discard: closes, nothing saved")
            << "category"
            << "ui::inventory::CategoryDialog"
            << "categoryName"
            << "Medline" << true << "Discard" << false << medlineCategories;
        QTest::addRow("stock adjustment, discard: closes, stock unchanged")
            << "stock adjustment"
            << "ui::inventory::StockAdjustmentDialog"
            << ""
            << "3" << true << "Discard" << false << cottonAdjusted;
        // Save rows expect the form to close and the count query to return 1.
        QTest::addRow("item, save: saved and closed") << "item"
                                                      << "ui::inventory::ItemFormDialog"
                                                      << ""
                                                      << "Medline" << true << "Save" << false << medlineItems;
        QTest::addRow("category, save: saved and closed")
            << "category"
            << "ui::inventory::CategoryDialog"
            << "categoryName"
            << "Medline" << true << "Save" << false << medlineCategories;
        QTest::addRow("stock adjustment, save: adjusted and closed")
            << "stock adjustment"
            << "ui::inventory::StockAdjustmentDialog"
            << ""
            << "3" << true << "Save" << false << cottonAdjusted;
        // Its dates save row by row: Save stores the typed one and the question stays on the list.
        QTest::addRow("batch tracking, save: the date is stored, the list stays open")
            << "batch tracking"
            << "ui::settings::BatchTrackingDialog"
            << "newExpiryDate"
            << "06/2027" << true << "Save" << true
            << QStringLiteral("SELECT count(*) FROM items WHERE user_id = ? AND name = 'Cough Syrup' "
                              "AND expiry_date LIKE '2027-06-30%'");
    }
    void escOnAFormAsksOnlyWithEdits()
    {
        QFETCH(QString, form);
        QFETCH(QString, dialog);
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(bool, typed);
        QFETCH(QString, answer);
        QFETCH(bool, staysOpen);
        QFETCH(QString, saved);
        // These locals are captured by reference because the lambda runs later, inside openForm's
        // exec. They are read only after the waits below.
        bool reached = false;
        bool finished = false;
        int asked = -1;
        bool openAfterEsc = false;
        QString before;
        QString after;
        whenForm(dialog, [&](QDialog* shown) {
            reached = true;
            // Makes the form the active window so that key clicks and focus reach its fields.
            QApplication::setActiveWindow(shown);
            if (typed) {
                // An empty field name edits whatever the form focused on opening.
                QWidget* target = field.isEmpty() ? shown->focusWidget() : shown->findChild<QWidget*>(field);
                QVERIFY2(target, qPrintable(field));
                const QString untouched = ui::widgets::inputSnapshot(shown);
                target->setFocus();
                // "Up" and "Down" step drop-downs, numbers and dates by one key press instead of
                // typing text.
                if (keys == QLatin1String("Up") || keys == QLatin1String("Down"))
                    QTest::keyClick(target, keys == QLatin1String("Up") ? Qt::Key_Up : Qt::Key_Down);
                else
                    QTest::keyClicks(target, keys);
                QVERIFY2(ui::widgets::inputSnapshot(shown) != untouched, "the keys changed nothing");
            }
            before = ui::widgets::inputSnapshot(shown);
            // Lives only during the Esc press, which is when the question can appear.
            Answerer answerer(answerButton(answer));
            // Esc goes to the focused field when there is one, as it would for a person, and
            // otherwise to the form itself.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shown,
                            Qt::Key_Escape);
            asked = answerer.asked;
            // Visibility and inputs are read right after Esc, before the test closes the form
            // itself.
            openAfterEsc = shown->isVisible();
            after = ui::widgets::inputSnapshot(shown);
            if (shown->isVisible())
                shown->done(QDialog::Rejected); // closed by the test, without the question
            finished = true;
        });
        // For directly built forms this blocks until the form closes; page-opened forms may return
        // earlier.
        openForm(form);
        // Some pages open their form once the call that asked for it has returned.
        QTRY_VERIFY2_WITH_TIMEOUT(reached, qPrintable(dialog + QStringLiteral(" never opened")), 15000);
        // Waits until the lambda has finished its checks and closed the form.
        QTRY_VERIFY(finished);
        QCOMPARE(asked, typed ? 1 : 0);
        QCOMPARE(openAfterEsc, staysOpen);
        // Cancel must leave every input exactly as it was before Esc.
        if (answer == QLatin1String("Cancel"))
            QCOMPARE(after, before);
        // A Save row expects 1; Discard rows expect 0.
        if (!saved.isEmpty())
            QCOMPARE(count(saved), answer == QLatin1String("Save") ? 1 : 0);
    }
};

// Generates main(), which creates the application and runs every private slot with its data rows.
QTEST_MAIN(TestUnsavedEdits)
#include "tst_unsaved_edits.moc"
