#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/inventory/item_operations.h"
#include "core/sales/customer_operations.h"
#include "ui/inventory/item_form_dialog.h"
#include "ui/inventory/items_page.h"
#include "ui/inventory/stock_count_page.h"
#include "ui/purchases/purchase_form_dialog.h"
#include "ui/purchases/purchases_page.h"
#include "ui/sales/signed_in_root.h"
#include "ui/settings/business_setup_page.h"
#include "ui/shell/main_layout.h"
#include "ui/shell/sidebar.h"
#include "ui/widgets/unsaved_changes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using ui::inventory::ItemFormDialog;
using ui::inventory::StockCountPage;
using ui::purchases::PurchaseFormDialog;
using ui::widgets::UnsavedChangesDialog;

namespace {

// Answers the next "Unsaved changes" question with the button named `button` ("unsavedSave",
// "unsavedDiscard", "unsavedCancel") and counts the questions asked. Stops looking after five seconds.
class Answerer : public QObject
{
public:
    explicit Answerer(const QString& button) : m_button(button)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* question = qobject_cast<UnsavedChangesDialog*>(QApplication::activeModalWidget())) {
                ++asked;
                question->findChild<QPushButton*>(m_button)->click();
            } else if (++m_tries > 500) {
                m_timer.stop();
            }
        });
        m_timer.start();
    }
    int asked = 0;

private:
    QString m_button;
    QTimer m_timer;
    int m_tries = 0;
};

QString answerButton(const QString& answer)
{
    return answer.isEmpty() ? QString() : QStringLiteral("unsaved") + answer;
}

} // namespace

// Typed input is never lost without asking: a page left with counts not saved, and a form closed with Esc
// after something was typed, ask "Save", "Discard" or "Cancel" — and nothing else asks.
class TestUnsavedEdits : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignedInRoot> m_app;

    core::data::Adapter& adapter() { return *m_app->root().adapter(); }
    int count(const QString& sql)
    {
        const auto rows = adapter().getAll(sql, {m_app->owner()});
        return rows && !rows->isEmpty() ? rows->first().at(0).toInt() : -1;
    }
    double stockOf(const QString& name)
    {
        const auto row =
            adapter().get(QStringLiteral("SELECT stock_quantity FROM items WHERE user_id = ? AND name = ?"),
                          {m_app->owner(), name});
        return row && *row ? (*row)->value(u"stock_quantity").toDouble() : -999;
    }

private Q_SLOTS:
    void initTestCase() { ui::shell::applyTheme(*qApp); }

    void init()
    {
        core::Clock::fix(QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start(QSize(1366, 768)));
        if (auto* setup = qobject_cast<ui::settings::BusinessSetupPage*>(m_app->root().currentPage())) {
            QTest::mouseClick(setup->skipButton(), Qt::LeftButton);
            QTRY_VERIFY(m_app->root().mainLayout());
        }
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
        m_app.reset();
        core::Clock::reset();
    }

    // The stock count left through the sidebar with a count typed in the table.
    void leavingTheStockCountWithCountsAsks_data()
    {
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
        QTRY_COMPARE(page->table()->rowCount(), 1);
        if (typed) {
            // Typed into the "Counted" cell, as a person does.
            QTableWidgetItem* cell = page->table()->item(0, StockCountPage::CountedColumn);
            page->table()->setCurrentItem(cell);
            page->table()->editItem(cell);
            QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(page->corrections().size(), 1);
        }
        Answerer answerer(answerButton(answer));
        QTest::mouseClick(m_app->root().mainLayout()->sidebar()->entryButton(QStringLiteral("items")),
                          Qt::LeftButton);
        QCOMPARE(answerer.asked, typed ? 1 : 0);
        QCOMPARE(m_app->root().currentPath(), path);
        QCOMPARE(stockOf(QStringLiteral("Cotton")), stock);
        if (path == QLatin1String("/inventory/count")) {
            QCOMPARE(m_app->root().currentPage(), page);
            QCOMPARE(page->table()->item(0, StockCountPage::CountedColumn)->text(), QStringLiteral("4"));
            QCOMPARE(page->corrections().size(), 1);
        }
    }

    // The item form and the purchase form closed with Esc.
    void escOnAFormWithInputAsks_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<int>("saved");
        for (const char* form : {"item", "purchase"}) {
            const QString name = QLatin1String(form);
            QTest::addRow("%s, nothing typed: closes", form) << name << false << "" << false << 0;
            QTest::addRow("%s, cancel: stays open", form) << name << true << "Cancel" << true << 0;
            QTest::addRow("%s, discard: closes, nothing saved", form)
                << name << true << "Discard" << false << 0;
        }
        QTest::addRow("item, save: saved and closed") << "item" << true << "Save" << false << 1;
    }
    void escOnAFormWithInputAsks()
    {
        QFETCH(QString, form);
        QFETCH(bool, typed);
        QFETCH(QString, answer);
        QFETCH(bool, staysOpen);
        QFETCH(int, saved);
        int asked = -1;
        bool openAfterEsc = false;
        QString kept;
        const auto escape = [&](QDialog* dialog, QLineEdit* field) {
            QApplication::setActiveWindow(dialog);
            if (typed) {
                field->setFocus();
                QTest::keyClicks(field, QStringLiteral("Medline"));
            }
            Answerer answerer(answerButton(answer));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                            Qt::Key_Escape);
            asked = answerer.asked;
            openAfterEsc = dialog->isVisible();
            kept = field->text();
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected); // closed by the test, without the question
        };
        if (form == QLatin1String("item")) {
            auto* page = m_app->open<ui::inventory::ItemsPage>(QStringLiteral("/items"));
            QVERIFY(page);
            SignedInRoot::whenDialog<ItemFormDialog>(
                [&](ItemFormDialog* dialog) { escape(dialog, dialog->lineField(QStringLiteral("name"))); });
            page->openForm(false);
        } else {
            auto* page = m_app->open<ui::purchases::PurchasesPage>(QStringLiteral("/purchase/invoices"));
            QVERIFY(page);
            SignedInRoot::whenDialog<PurchaseFormDialog>([&](PurchaseFormDialog* dialog) {
                escape(dialog, dialog->findChild<QLineEdit*>(QStringLiteral("supplierReference")));
            });
            QTest::mouseClick(page->newButton(), Qt::LeftButton);
        }
        QCOMPARE(asked, typed ? 1 : 0);
        QCOMPARE(openAfterEsc, staysOpen);
        if (staysOpen)
            QCOMPARE(kept, QStringLiteral("Medline"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM items WHERE user_id = ? AND name = 'Medline'")),
                 saved);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM purchase_invoices WHERE user_id = ?")), 0);
    }
};

QTEST_MAIN(TestUnsavedEdits)
#include "tst_unsaved_edits.moc"
