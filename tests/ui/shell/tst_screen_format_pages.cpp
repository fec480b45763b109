/*
 * Walks the main list pages of a signed-in app whose screen format is set to euros with comma
 * decimals and day-month-name dates, and checks the text each page shows. initTestCase fixes the
 * clock and starts the app, skipping business setup if it appears. It seeds invoices, payments, an
 * account, a purchase, an item and another business's data, then switches the screen format and
 * waits for open screens to follow. Each data row opens a path and waits for the expected amounts
 * and date to appear in shownTexts. It rejects dollar signs, other date formats and the other
 * business's payment. cleanupTestCase restores the default format and the real clock.
 */
#include "core/clock.h"
#include "core/i18n/format_settings.h"
#include "core/inventory/item_operations.h"
#include "core/purchases/purchase_operations.h"
#include "ui/payments/payment_seed.h"
#include "ui/settings/business_setup_page.h"
#include "ui/widgets/screen_format.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Every text the screen shows of `root`'s visible widgets: labels, buttons, fields, drop-down entries,
// tooltips, and the cells, cell tooltips and headers of every list and table.
QString shownTexts(QWidget* root)
{
    QStringList texts;
    // findChildren searches all descendants, and invisible ones are skipped so pages hidden in a
    // stack add nothing.
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        texts << widget->toolTip();
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            texts << edit->text() << edit->placeholderText();
        else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        // Views are read through their models rather than painted cells. Header views are skipped
        // because they are item views whose model is the table's own, which would repeat every
        // cell.
        auto* view = qobject_cast<QAbstractItemView*>(widget);
        if (!view || !view->model() || qobject_cast<QHeaderView*>(widget))
            continue;
        const QAbstractItemModel* model = view->model();
        for (int column = 0; column < model->columnCount(); ++column)
            texts << model->headerData(column, Qt::Horizontal).toString();
        // At most 200 rows per model, which keeps the cost bounded while QTRY macros call this
        // repeatedly.
        for (int row = 0; row < std::min(model->rowCount(), 200); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                texts << index.data(Qt::DisplayRole).toString() << index.data(Qt::ToolTipRole).toString();
            }
        }
    }
    return texts.join(QLatin1Char('\n'));
}

// Literals pass through UTF-8, so the euro sign in expected texts is read correctly.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// A business that keeps its books in euros, for a user who writes "1.234,50" and "25-Dec-2024": every
// main list page shows its amounts and dates that way, with no dollar sign anywhere, and nothing of the
// second business in the same file.
class TestScreenFormatPages : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignedInRoot> m_app;
    std::unique_ptr<PaymentSeed> m_seed;
    QString m_invoice;
    QString m_purchase;
    QString m_payment;
    QString m_item;

    // The separators are set explicitly: 1234.5 is expected as "1.234,50" although the locale
    // field stays en-US.
    static core::i18n::FormatSettings euros()
    {
        core::i18n::FormatSettings settings;
        settings.currency = QStringLiteral("EUR");
        settings.locale = QStringLiteral("en-US");
        settings.decimalSeparator = QStringLiteral(",");
        settings.thousandsSeparator = QStringLiteral(".");
        settings.dateFormat = core::i18n::DateFormat::DayMonthNameYear;
        return settings;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A fixed clock makes "today" a known value that the data rows can match.
        core::Clock::fix(QDateTime(QDate(2024, 12, 25), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start(QSize(1366, 768)));
        // A new app may open on business setup. Skipping it and waiting for the main layout puts
        // the shell in its normal state.
        if (auto* setup = qobject_cast<ui::settings::BusinessSetupPage*>(m_app->root().currentPage())) {
            QTest::mouseClick(setup->skipButton(), Qt::LeftButton);
            QTRY_VERIFY(m_app->root().mainLayout());
        }

        // The owner's books: an invoice of 1,234.50 paid 234.50 in cash, a cheque of 100 on a second invoice
        // of 400, a bank account, a purchase of 3,215 and an item sold at 1,999.90.
        m_seed = std::make_unique<PaymentSeed>(*m_app);
        const QString customer = m_seed->customer(QStringLiteral("Bilal Traders"));
        m_invoice = m_seed->invoice(customer, QStringLiteral("INV-1"), 1234.5);
        const QString second = m_seed->invoice(customer, QStringLiteral("INV-2"), 400);
        QVERIFY(!m_invoice.isEmpty() && !second.isEmpty());
        m_payment = m_seed->payment(customer, m_invoice, 234.5, QStringLiteral("cash"));
        QVERIFY(!m_payment.isEmpty());
        QVERIFY(!m_seed->payment(customer, second, 100, QStringLiteral("cheque"), QStringLiteral("555001"))
                     .isEmpty());
        QVERIFY(!m_seed->account(QStringLiteral("Current account"), 5000.75).isEmpty());
        m_seed->otherBusiness(); // a payment of 999 with its cheque, in another business

        core::sales::NewParty supplier;
        supplier.fields.name = QStringLiteral("Medline Distributors");
        supplier.fields.type = QStringLiteral("supplier");
        const auto supplierId = core::sales::createCustomer(m_seed->adapter(), m_app->owner(), supplier);
        QVERIFY(supplierId);
        core::purchases::PurchaseHeaderInput header;
        header.supplierId = *supplierId;
        header.date = core::Clock::today().toString(Qt::ISODate);
        header.status = QStringLiteral("ordered");
        core::purchases::PurchaseLineInput line;
        line.itemName = QStringLiteral("Gloves");
        line.quantity = 10;
        line.unitPrice = 321.5;
        // Ten units at 321.5 make 3215, expected as "€3.215,00" on the purchases page.
        const auto order = core::purchases::createOrder(
            m_seed->adapter(), {*m_app->root().organisation()->authorStamp()}, header, {line});
        QVERIFY2(order, order ? "" : qPrintable(order.error().message));
        m_purchase = order->id;

        const auto item = core::inventory::createItem(
            m_seed->adapter(), {*m_app->root().organisation()->authorStamp(), QString()},
            {{QStringLiteral("name"), QStringLiteral("Paracetamol")},
             {QStringLiteral("salePrice"), 1999.9},
             {QStringLiteral("purchasePrice"), 1500}},
            false);
        QVERIFY2(item, item ? "" : qPrintable(item.error().message));
        m_item = *item;

        QTest::qWait(200); // the screens' live queries settle on the seeded rows
        // Set only after the seeded rows have loaded, so the test sees screens change an existing
        // display rather than build it fresh.
        ui::widgets::ScreenFormatNotifier::instance().setFormat(euros());
        QTest::qWait(200); // open screens follow the change before the pages are walked
    }

    void cleanupTestCase()
    {
        m_seed.reset();
        m_app.reset();
        // The notifier is a single process-wide instance, so the default format is put back along
        // with the clock.
        ui::widgets::ScreenFormatNotifier::instance().setFormat(core::i18n::FormatSettings());
        core::Clock::reset();
    }

    void pagesWriteTheScreenFormat_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("shown");

        // The expected figures line up with the seed arithmetic. 1.000,00 and 300,00 are each
        // invoice less its payment, 1.300,00 is their sum, and 499,90 is the item's sale price
        // less its purchase price.
        const QString today = s("25-Dec-2024");
        QTest::newRow("sale invoices") << QStringLiteral("/sale/invoices?invoiceId=%1").arg(m_invoice)
                                       << QStringList{s("€1.234,50"), s("€1.000,00"), s("€300,00"), today};
        QTest::newRow("purchases") << QStringLiteral("/purchase/invoices?invoiceId=%1").arg(m_purchase)
                                   << QStringList{s("€3.215,00"), today};
        QTest::newRow("payments in") << QStringLiteral("/sale/payment-in?id=%1").arg(m_payment)
                                     << QStringList{s("€234,50"), s("€100,00"), today};
        QTest::newRow("cash in hand")
            << QStringLiteral("/cash-bank/cash") << QStringList{s("€234,50"), today};
        QTest::newRow("bank accounts")
            << QStringLiteral("/cash-bank/accounts") << QStringList{s("€5.000,75")};
        QTest::newRow("cheques") << QStringLiteral("/cash-bank/cheques") << QStringList{s("€100,00"), today};
        QTest::newRow("customers") << QStringLiteral("/customers") << QStringList{s("€1.300,00")};
        QTest::newRow("items") << QStringLiteral("/items?id=%1").arg(m_item)
                               << QStringList{s("€1.999,90"), s("€499,90")};
    }

    void pagesWriteTheScreenFormat()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, shown);
        // First confirms that the format set in initTestCase is still in force for this row.
        QCOMPARE(ui::widgets::screenFormat(), euros());

        m_app->root().navigate(path);
        QTRY_VERIFY(m_app->root().mainLayout());
        QWidget* page = m_app->root().currentPage();
        QVERIFY(page);
        for (const QString& text : shown) {
            // Polls for up to five seconds, because live queries fill the lists after navigation.
            // On failure, the message carries everything shown on the page.
            QTRY_VERIFY2_WITH_TIMEOUT(shownTexts(page).contains(text),
                                      qPrintable(text + QStringLiteral(" is not shown on ") + path +
                                                 QStringLiteral(":\n") + shownTexts(page)),
                                      5000);
        }
        const QString texts = shownTexts(page);
        QVERIFY2(!texts.contains(QLatin1Char('$')),
                 qPrintable(path + QStringLiteral(" shows a dollar:\n") + texts));
        QVERIFY2(!texts.contains(QStringLiteral("25/12/2024")) &&
                     !texts.contains(QStringLiteral("2024-12-25")),
                 qPrintable(path + QStringLiteral(" shows a date in another format:\n") + texts));
        // Looks for "€999" rather than a full amount, so any formatting of the other business's
        // payment is caught.
        QVERIFY2(!texts.contains(s("€999")) && !texts.contains(QStringLiteral("Zed Other Shop")),
                 qPrintable(path + QStringLiteral(" shows the other business's payment:\n") + texts));
        // The name comes from the data tag with spaces turned into dashes, so "sale invoices"
        // becomes "euro-sale-invoices".
        m_app->shoot(QStringLiteral("euro-") +
                     QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }
};

QTEST_MAIN(TestScreenFormatPages)
#include "tst_screen_format_pages.moc"
