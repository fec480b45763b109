// The "Due Soon" badge in the cheque list: a pending cheque due today or within the next 7 days wears it
// in its row, beside its status and whole, exactly as its detail shows it; any other cheque does not. A
// second business's cheque due today never shows.

#include "../payments/payment_seed.h"
#include "core/clock.h"
#include "core/money/cheques.h"
#include "ui/money/cheque_detail.h"
#include "ui/money/cheques_page.h"
#include "ui/shell/enter_key_filter.h"
#include "ui/widgets/list_view.h"
#include "ui/widgets/search_box.h"
#include "ui/widgets/windowed_query_model.h"

#include <QHeaderView>
#include <QLabel>

using namespace ui::money;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The list's columns, in the order the page sets them.
enum Column { Party = 0, Status = 4 };

} // namespace

class TestChequeDueSoon : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignedInRoot> m_app;
    std::unique_ptr<PaymentSeed> m_seed;
    ui::shell::EnterKeyFilter m_enterKeys;

private Q_SLOTS:
    void initTestCase()
    {
        ui::shell::applyTheme(*qApp);
        qApp->installEventFilter(&m_enterKeys);
    }
    void init()
    {
        core::Clock::fix(QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start(QSize(1366, 768)));
        m_seed = std::make_unique<PaymentSeed>(*m_app);
        m_seed->otherBusiness(); // its received cheque 777 is pending and due today
    }
    void cleanup()
    {
        m_seed.reset();
        m_app.reset();
        core::Clock::reset();
    }

    void badgeInTheListRow_data()
    {
        QTest::addColumn<int>("dueInDays");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("dueSoon");
        QTest::newRow("pending, due today") << 0 << s("pending") << true;
        QTest::newRow("pending, due in 7 days") << 7 << s("pending") << true;
        QTest::newRow("pending, due in 8 days") << 8 << s("pending") << false;
        QTest::newRow("pending, due yesterday") << -1 << s("pending") << false;
        QTest::newRow("cancelled, due today") << 0 << s("cancelled") << false;
    }
    void badgeInTheListRow()
    {
        QFETCH(int, dueInDays);
        QFETCH(QString, status);
        QFETCH(bool, dueSoon);
        // A long party name, which the list cuts: the badge must not go with it.
        const QString party = s("Meera Stores and Medical Agencies of the Old City Market");
        core::money::ChequeInput input;
        input.chequeNumber = s("5501");
        input.customerId = m_seed->customer(party);
        input.customerName = party;
        input.bankName = s("State Bank");
        input.date = core::Clock::today().toString(Qt::ISODate);
        input.dueDate = core::Clock::today().addDays(dueInDays).toString(Qt::ISODate);
        input.amount = 420;
        const core::Result<QString> id =
            core::money::createCheque(m_seed->adapter(), m_seed->context().ledger(), input);
        QVERIFY(id);
        if (status != QLatin1String("pending"))
            QVERIFY(
                core::money::changeChequeStatus(m_seed->adapter(), m_seed->context().ledger(), *id, status));

        auto* page = m_app->open<ChequesPage>(s("/cash-bank/cheques"));
        QVERIFY(page);
        ui::widgets::ListView* list = page->list();
        // Only this business's cheque is listed, not the other business's 777 due today.
        QTRY_COMPARE(list->listModel()->rowCount(), 1);
        QCOMPARE(list->listModel()->rowAt(0).value(u"cheque_number").toString(), s("5501"));

        const QModelIndex badgeCell = list->model()->index(0, Status);
        const QString badge = badgeCell.data().toString();
        QVERIFY(badge.startsWith(status == QLatin1String("pending") ? s("Pending") : s("Cancelled")));
        QCOMPARE(badge.contains(s("Due Soon")), dueSoon);
        // The party's cell holds the party alone.
        QCOMPARE(list->model()->index(0, Party).data().toString(), party);

        // The badge fits its column whole: the cell's text with its padding is no wider than the column.
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.widget = list;
        option.font = list->font();
        option.rect = list->visualRect(badgeCell);
        const QSize needed = list->itemDelegateForIndex(badgeCell)->sizeHint(option, badgeCell);
        QVERIFY2(needed.width() <= list->horizontalHeader()->sectionSize(Status),
                 qPrintable(QStringLiteral("%1 needs %2 px, the column has %3")
                                .arg(badge)
                                .arg(needed.width())
                                .arg(list->horizontalHeader()->sectionSize(Status))));

        // The same badge, by the same rule, as the detail shows it.
        list->selectRow(0);
        QTRY_VERIFY(page->detail()->record().size() != 0);
        QCOMPARE(page->detail()->statusLabel()->text(), badge);
        if (dueSoon && dueInDays == 0)
            m_app->shoot(s("cheques-due-soon"));
    }
};

QTEST_MAIN(TestChequeDueSoon)
#include "tst_cheque_due_soon.moc"
