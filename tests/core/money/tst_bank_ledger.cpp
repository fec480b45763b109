/*
 * Exercises the bank ledger: postings under the overdraft rule, removals that give amounts back,
 * transfers written as a source and a destination row, account updates and deletions, and
 * account-number checks. init fixes the clock and builds a fresh TrashFixture before each slot,
 * and cleanup destroys it, so every slot starts from an empty database. The helpers create
 * accounts through createAccount, and post single entries inside adapter().write so that a refused
 * posting rolls back. Balances are read from the stored current_balance column. Calls made under a
 * second business check that accounts and rows are only found within their own business.
 */
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/money/account_number_check.h"
#include "core/money/bank_accounts.h"
#include "core/money/bank_book.h"
#include "core/money/bank_ledger.h"
#include "core/safety/trash_fixture.h"

#include <QTest>

using core::Error;
using core::Result;
using core::Status;
using core::data::Executor;
using namespace core::money;

namespace {

// Literals are read as UTF-8 so that any non-ASCII text compares correctly.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A second business: its accounts and rows must never be found by, or changed through, calls made
// for the fixture's business.
const QString kOtherBusiness = s("9c9c9c9c-1111-4222-8333-444455556666");

// Every call builds the same user for the given business; the optional second member is left
// empty.
LedgerContext context(const QString& business = TrashFixture::kBusiness)
{
    return {{business, s("user-1"), s("Asha Rao")}, std::nullopt};
}

} // namespace

// Bank accounts: postings with the overdraft rule, removals, transfers as pairs, and the account
// operations with their refusals.
class TestBankLedger : public QObject
{
    Q_OBJECT

private:
    // Replaced in init and reset in cleanup, so each slot works on its own database.
    std::unique_ptr<TrashFixture> m_f;

    // Credit accounts get a 16-digit card number and every other type gets eight digits; each of
    // these passes its type's rules in accountNumberCheck. When creation fails, the error is
    // logged and an empty id is returned instead of stopping the test.
    QString account(const char* name, const char* type, double opening,
                    const QString& business = TrashFixture::kBusiness)
    {
        AccountInput input;
        input.name = s(name);
        input.bankName = s("City Bank");
        input.accountType = s(type);
        input.accountNumber =
            QString::fromLatin1(type) == QLatin1String("credit") ? s("4111 1111 1111 1111") : s("12345678");
        input.openingBalance = opening;
        const Result<QString> id = createAccount(m_f->adapter(), context(business), input);
        if (!id)
            qWarning() << id.error().message;
        return id ? *id : QString();
    }

    // Reads the balance the ledger keeps on the account row, not a sum of transactions, so each
    // test checks the running figure that writes maintain.
    double balanceOf(const QString& accountId)
    {
        return m_f->query(s("SELECT current_balance FROM bank_accounts WHERE id = ?"), {accountId})
            .first()
            .value(u"current_balance")
            .toDouble();
    }

    // postBankTransaction needs an Executor, so it runs inside a write. If the posting fails, its
    // error is returned from the lambda, which makes the write fail and roll back. posted starts
    // as an empty Error, so it holds a failure if the lambda never runs. A failed write returns
    // the write's error; otherwise the posted id is returned.
    Result<QString> post(const QString& accountId, BankType type, double amount, const QString& id = {},
                         const QString& invoiceId = {})
    {
        BankEntry e;
        e.id = id;
        e.accountId = accountId;
        e.date = s("2024-06-01");
        e.type = type;
        e.amount = amount;
        e.description = s("Counter");
        e.relatedInvoiceId = invoiceId;
        Result<QString> posted = Error{};
        const Status status = m_f->adapter().write([&](Executor& tx) -> Status {
            posted = postBankTransaction(tx, context(), e);
            return posted ? Status() : Status(posted.error());
        });
        if (!status)
            return status.error();
        return posted;
    }

    // The destination is used only when the type is Transfer; other entries leave it empty.
    ManualBankEntry manual(const QString& from, BankType type, double amount, const QString& to = {})
    {
        ManualBankEntry e;
        e.accountId = from;
        e.date = s("2024-06-01");
        e.type = type;
        e.amount = amount;
        e.description = s("Move");
        e.transferToAccountId = to;
        return e;
    }

private Q_SLOTS:
    void init()
    {
        // The clock is fixed before the fixture is built, so every write in the slot sees the same
        // time. An empty schemaError means the schema was set up.
        core::Clock::fix(QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC));
        m_f = std::make_unique<TrashFixture>();
        QCOMPARE(m_f->schemaError(), QString());
    }
    void cleanup()
    {
        m_f.reset();
        core::Clock::reset();
    }

    // Only credit and loan accounts may go below zero; the check is in cents.
    void overdraftRule_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("opening");
        QTest::addColumn<double>("withdrawn");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("after");
        QTest::newRow("savings, exactly the balance") << s("savings") << 100.0 << 100.0 << true << 0.0;
        QTest::newRow("savings, one cent more") << s("savings") << 100.0 << 100.01 << false << 100.0;
        QTest::newRow("checking, float noise") << s("checking") << 0.3 << 0.3 << true << 0.0;
        QTest::newRow("checking at zero") << s("checking") << 0.0 << 0.01 << false << 0.0;
        QTest::newRow("credit card below zero") << s("credit") << -500.0 << 100.0 << true << -600.0;
        QTest::newRow("loan below zero") << s("loan") << 0.0 << 250.0 << true << -250.0;
        QTest::newRow("other may not") << s("other") << 10.0 << 20.0 << false << 10.0;
    }
    void overdraftRule()
    {
        QFETCH(QString, type);
        QFETCH(double, opening);
        QFETCH(double, withdrawn);
        QFETCH(bool, accepted);
        QFETCH(double, after);
        AccountInput input;
        input.name = s("Main");
        input.bankName = s("City Bank");
        input.accountType = type;
        // Each type needs a number that passes its own check: credit gets a card number, checking
        // and savings get a hyphenated number, and loan and other keep the prefixed text.
        input.accountNumber = type == QLatin1String("credit") ? s("4111111111111111") : s("ACCT-12345678");
        if (type == QLatin1String("checking") || type == QLatin1String("savings"))
            input.accountNumber = s("1234-5678-90");
        input.openingBalance = opening;
        const Result<QString> id = createAccount(m_f->adapter(), context(), input);
        QVERIFY2(id, qPrintable(id ? QString() : id.error().message));

        const Result<QString> posted = post(*id, BankType::Withdrawal, withdrawn);
        QCOMPARE(bool(posted), accepted);
        // A refused withdrawal leaves the balance at the opening value.
        QCOMPARE(balanceOf(*id), after);
        if (accepted) {
            // The transaction row stores the balance after posting. The history text formats the
            // amount with QString::arg, so 100.01 appears as "100.01" and 100 as "100".
            QCOMPARE(
                m_f->query(s("SELECT balance FROM bank_transactions")).first().value(u"balance").toDouble(),
                after);
            QCOMPARE(m_f->query(s("SELECT description FROM transaction_history"))
                         .first()
                         .value(u"description")
                         .toString(),
                     s("withdrawal of %1 - Counter").arg(withdrawn));
        } else {
            QVERIFY(isInsufficientBalance(posted.error()));
            // The refusal names the available balance with two decimals, for example "available
            // 100.00" for an opening of 100.
            QCOMPARE(posted.error().message, s("Insufficient balance: available %1").arg(opening, 0, 'f', 2));
            QCOMPARE(m_f->count(s("bank_transactions")), 0);
            QCOMPARE(m_f->count(s("transaction_history")), 0);
        }
    }

    // Removing a row gives its amount back to the account; the balances written on other rows stay.
    void removalGivesTheAmountBack()
    {
        // The balance runs 100 + 40 - 30 + 5 = 115; both deposits name the same invoice.
        const QString a = account("Main", "checking", 100);
        QVERIFY(post(a, BankType::Deposit, 40, s("pin-1"), s("inv-1")));
        QVERIFY(post(a, BankType::Withdrawal, 30, s("pout-1")));
        QVERIFY(post(a, BankType::Deposit, 5, s("pin-2"), s("inv-1")));
        QCOMPARE(balanceOf(a), 115.0);

        int removed = -1;
        QVERIFY(m_f->adapter().write([&](Executor& tx) -> Status {
            const Result<int> r =
                removeBankTransactions(tx, TrashFixture::kBusiness, BankColumn::Id, s("pout-1"));
            removed = r ? *r : -1;
            return r ? Status() : Status(r.error());
        }));
        QCOMPARE(removed, 1);
        // Removing the 30 withdrawal gives 115 + 30 = 145, yet the balance already stored on pin-2
        // stays at 115.
        QCOMPARE(balanceOf(a), 145.0);
        QCOMPARE(m_f->query(s("SELECT balance FROM bank_transactions WHERE id = 'pin-2'"))
                     .first()
                     .value(u"balance")
                     .toDouble(),
                 115.0);

        // Every row of an invoice at once; another business naming the same invoice removes nothing.
        QVERIFY(m_f->adapter().write([&](Executor& tx) -> Status {
            // Returning an error here fails the write, so the QVERIFY catches any row that the
            // other business's call removes.
            const Result<int> r =
                removeBankTransactions(tx, kOtherBusiness, BankColumn::RelatedInvoiceId, s("inv-1"));
            return r && *r == 0 ? Status() : Status(Error{s("removed another business's rows")});
        }));
        QVERIFY(m_f->adapter().write([&](Executor& tx) -> Status {
            const Result<int> r =
                removeBankTransactions(tx, TrashFixture::kBusiness, BankColumn::RelatedInvoiceId, s("inv-1"));
            return r && *r == 2 ? Status() : Status(Error{s("expected two rows")});
        }));
        // Removing the two invoice deposits takes 40 + 5 away from 145, leaving 100, and no rows
        // remain.
        QCOMPARE(balanceOf(a), 100.0);
        QCOMPARE(m_f->count(s("bank_transactions")), 0);
    }

    // A posting to an account of another business finds nothing and writes nothing.
    void postingNeedsAnAccountOfTheBusiness()
    {
        // The account belongs to the other business, while post uses the default context, so the
        // account is not found and nothing is written.
        const QString theirs = account("Theirs", "checking", 100, kOtherBusiness);
        const Result<QString> posted = post(theirs, BankType::Deposit, 10);
        QVERIFY(!posted);
        QVERIFY(posted.error().is(core::ErrorCode::NotFound));
        QCOMPARE(balanceOf(theirs), 100.0);
        QCOMPARE(m_f->count(s("bank_transactions")), 0);
    }

    // A transfer is a pair with one reference; a failing half cancels both.
    void transfersArePairs()
    {
        const QString a = account("Savings A", "savings", 100);
        const QString b = account("Checking B", "checking", 10);

        // A transfer of 30 moves a from 100 to 70 and b from 10 to 40. ORDER BY type DESC puts the
        // "transfer" row on the source before the "deposit" row on the destination.
        const Result<QString> source =
            createBankTransaction(m_f->adapter(), context(), manual(a, BankType::Transfer, 30, b));
        QVERIFY(source);
        QCOMPARE(balanceOf(a), 70.0);
        QCOMPARE(balanceOf(b), 40.0);
        const host::Rows rows = m_f->query(s("SELECT * FROM bank_transactions ORDER BY type DESC"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value(u"type").toString(), s("transfer"));
        QCOMPARE(rows[0].value(u"id").toString(), *source);
        QCOMPARE(rows[0].value(u"account_id").toString(), a);
        QCOMPARE(rows[1].value(u"type").toString(), s("deposit"));
        QCOMPARE(rows[1].value(u"account_id").toString(), b);
        const QString reference = rows[0].value(u"reference_number").toString();
        // With no reference given, both rows get "TRF-" followed by the first eight characters of
        // the source id, upper-cased.
        QCOMPARE(reference, s("TRF-") + source->left(8).toUpper());
        QCOMPARE(rows[1].value(u"reference_number").toString(), reference);
        QCOMPARE(rows[1].value(u"date").toString(), rows[0].value(u"date").toString());
        QCOMPARE(rows[1].value(u"amount").toDouble(), 30.0);

        // 50 from an account holding 40 fails and posts nothing on either side.
        const Result<QString> refused =
            createBankTransaction(m_f->adapter(), context(), manual(b, BankType::Transfer, 50, a));
        QVERIFY(!refused);
        // The source b holds 40, so a transfer of 50 is refused. Neither half is written and both
        // balances stay as they were.
        QCOMPARE(refused.error().message, s("Insufficient balance: available 40.00"));
        QCOMPARE(m_f->count(s("bank_transactions")), 2);
        QCOMPARE(balanceOf(a), 70.0);
        QCOMPARE(balanceOf(b), 40.0);

        // A given reference is kept on both rows.
        ManualBankEntry named = manual(b, BankType::Transfer, 5, a);
        // The given reference is trimmed before it is stored on both rows.
        named.referenceNumber = s(" TRF-001 ");
        QVERIFY(createBankTransaction(m_f->adapter(), context(), named));
        QCOMPARE(
            m_f->query(s("SELECT COUNT(*) AS n FROM bank_transactions WHERE reference_number = 'TRF-001'"))
                .first()
                .value(u"n")
                .toInt(),
            2);

        // A destination of another business cancels the source half too.
        const QString theirs = account("Theirs", "checking", 0, kOtherBusiness);
        // A destination in another business fails the whole transfer. a stays at 75, which is 70
        // plus the 5 from the named transfer.
        QVERIFY(!createBankTransaction(m_f->adapter(), context(), manual(a, BankType::Transfer, 1, theirs)));
        QCOMPARE(balanceOf(a), 75.0);
    }

    // Neither half of a transfer stays without the other: deleting either deletes both, so the business's
    // money neither grows nor shrinks. A look-alike deposit (same reference, another day) and another
    // business's identical transfer stay.
    void deletingEitherHalfOfATransfer_data()
    {
        QTest::addColumn<bool>("sourceHalf");
        QTest::newRow("the transfer row") << true;
        QTest::newRow("the deposit row") << false;
    }

    void deletingEitherHalfOfATransfer()
    {
        QFETCH(bool, sourceHalf);
        // After setup, a = 300 - 100 = 200 and b = 200 + 100 + the 100 look-alike deposit = 400,
        // so the two add up to 600. The other business holds the same transfer under the same
        // reference.
        const QString a = account("A", "checking", 300);
        const QString b = account("B", "checking", 200);
        const QString theirA = account("Their A", "checking", 300, kOtherBusiness);
        const QString theirB = account("Their B", "checking", 200, kOtherBusiness);
        ManualBankEntry move = manual(a, BankType::Transfer, 100, b);
        move.referenceNumber = s("TRF-SHOP");
        QVERIFY(createBankTransaction(m_f->adapter(), context(), move));
        ManualBankEntry theirs = manual(theirA, BankType::Transfer, 100, theirB);
        theirs.referenceNumber = s("TRF-SHOP");
        QVERIFY(createBankTransaction(m_f->adapter(), context(kOtherBusiness), theirs));
        ManualBankEntry lookalike = manual(b, BankType::Deposit, 100);
        lookalike.referenceNumber = s("TRF-SHOP");
        lookalike.date = s("2024-06-02");
        const Result<QString> kept = createBankTransaction(m_f->adapter(), context(), lookalike);
        QVERIFY(kept);
        QCOMPARE(balanceOf(a) + balanceOf(b), 600.0);

        // Filtering by business, type and the transfer's date leaves out the look-alike deposit,
        // which is dated a day later.
        const QString half = m_f->query(s("SELECT id FROM bank_transactions WHERE user_id = ? AND type = ? "
                                          "AND date = '2024-06-01'"),
                                        {TrashFixture::kBusiness, sourceHalf ? s("transfer") : s("deposit")})
                                 .first()
                                 .value(u"id")
                                 .toString();
        QVERIFY(deleteBankTransaction(m_f->adapter(), context(), half));
        // Both halves are undone: a goes back to 300 and b to 200 + 100 = 300. Only the look-alike
        // row remains for this business.
        QCOMPARE(balanceOf(a), 300.0);
        QCOMPARE(balanceOf(b), 300.0); // the opening 200 and the look-alike deposit
        QCOMPARE(m_f->ids(s("SELECT id FROM bank_transactions WHERE user_id = ?"), {TrashFixture::kBusiness}),
                 QStringList{*kept});
        // One trash entry holds both rows; each row has its history.
        const host::Rows trash = m_f->trash();
        QCOMPARE(trash.size(), 1);
        QCOMPARE(trash.first().value(u"record_id").toString(), half);
        QCOMPARE(
            TrashFixture::snapshotIds(TrashFixture::snapshotOf(trash.first()), s("bank_transactions")).size(),
            2);
        QCOMPARE(m_f->query(s("SELECT COUNT(*) AS n FROM transaction_history WHERE action = 'deleted'"))
                     .first()
                     .value(u"n")
                     .toInt(),
                 2);
        // The other business's transfer is whole.
        QCOMPARE(balanceOf(theirA), 200.0);
        QCOMPARE(balanceOf(theirB), 300.0);
        QCOMPARE(m_f->ids(s("SELECT id FROM bank_transactions WHERE user_id = ?"), {kOtherBusiness}).size(),
                 2);
    }

    void manualEntryChecks_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("transferToSelf");
        QTest::addColumn<QString>("message");
        // Each row breaks one rule and expects that rule's message. A description of only spaces
        // counts as missing, and a transfer back to its own account asks for a destination.
        QTest::newRow("no date") << QString() << 5.0 << s("x") << false << s("Date is required");
        QTest::newRow("zero amount") << s("2024-06-01") << 0.0 << s("x") << false
                                     << s("Amount must be greater than 0");
        QTest::newRow("no description")
            << s("2024-06-01") << 5.0 << s("  ") << false << s("Description is required");
        QTest::newRow("transfer to itself")
            << s("2024-06-01") << 5.0 << s("x") << true << s("Select destination account");
    }
    void manualEntryChecks()
    {
        QFETCH(QString, date);
        QFETCH(double, amount);
        QFETCH(QString, description);
        QFETCH(bool, transferToSelf);
        QFETCH(QString, message);
        const QString a = account("Main", "checking", 100);
        ManualBankEntry e = manual(a, transferToSelf ? BankType::Transfer : BankType::Withdrawal, amount,
                                   transferToSelf ? a : QString());
        e.date = date;
        e.description = description;
        const Result<QString> id = createBankTransaction(m_f->adapter(), context(), e);
        QVERIFY(!id);
        QCOMPARE(id.error().message, message);
        // No refused entry writes a row.
        QCOMPARE(m_f->count(s("bank_transactions")), 0);
    }

    void openingBalanceEditMovesTheCurrentBalance()
    {
        // 100 - 30 leaves 70. Raising the opening balance to 150 moves the current balance by the
        // same 50, to 120, and fields not in the changes, such as bank_name, keep their values.
        const QString a = account("Main", "checking", 100);
        QVERIFY(post(a, BankType::Withdrawal, 30));
        AccountChanges changes;
        changes.openingBalance = 150;
        changes.name = s("Main account");
        QVERIFY(updateAccount(m_f->adapter(), context(), a, changes));
        QCOMPARE(balanceOf(a), 120.0);
        const host::Row row = m_f->query(s("SELECT * FROM bank_accounts")).first();
        QCOMPARE(row.value(u"opening_balance").toDouble(), 150.0);
        QCOMPARE(row.value(u"name").toString(), s("Main account"));
        QCOMPARE(row.value(u"bank_name").toString(), s("City Bank"));

        // A type change is checked against the stored number; another business's account is not found.
        AccountChanges toCard;
        // The stored eight-digit number fails the card rule, so switching the type to credit is
        // refused with the card-length message.
        toCard.accountType = s("credit");
        QCOMPARE(updateAccount(m_f->adapter(), context(), a, toCard).message(),
                 s("Card number should be 13-19 digits"));
        QVERIFY(updateAccount(m_f->adapter(), context(kOtherBusiness), a, changes)
                    .error()
                    .is(core::ErrorCode::NotFound));
        QVERIFY(toggleAccountActive(m_f->adapter(), context(kOtherBusiness), a, false)
                    .error()
                    .is(core::ErrorCode::NotFound));
        // Deactivating stores is_active as 0.
        QVERIFY(toggleAccountActive(m_f->adapter(), context(), a, false));
        QCOMPARE(m_f->query(s("SELECT is_active FROM bank_accounts")).first().value(u"is_active").toInt(), 0);
    }

    // An account in use is refused with what uses it; an unused one goes to the trash with its rows.
    void deletingAnAccount()
    {
        const QString used = account("Used", "checking", 500);
        // The payment row is inserted first so that the withdrawal's related id names a stored
        // payment, which makes the account count as in use.
        m_f->insert(s("payment_outs"), {{"id", "pout-1"}, {"payment_number", "PO-1"}});
        QVERIFY(post(used, BankType::Withdrawal, 20, s("pout-1")));
        const Status refused = deleteAccount(m_f->adapter(), context(), used);
        QVERIFY(refused.error().is(core::ErrorCode::Refused));
        QCOMPARE(refused.message(),
                 s("Used is used by payments, expenses, cheques or loans. Deactivate it instead."));

        const QString a = account("A", "checking", 100);
        const QString b = account("B", "checking", 0);
        // The account on the receiving side of a transfer is refused too, with a message that
        // names transfers.
        QVERIFY(createBankTransaction(m_f->adapter(), context(), manual(a, BankType::Transfer, 10, b)));
        QCOMPARE(deleteAccount(m_f->adapter(), context(), b).message(),
                 s("B is used by transfers. Deactivate it instead."));

        const QString plain = account("Plain", "checking", 0);
        QVERIFY(post(plain, BankType::Deposit, 7));
        QVERIFY(deleteAccount(m_f->adapter(), context(kOtherBusiness), plain)
                    .error()
                    .is(core::ErrorCode::NotFound));
        // An unused account is deleted together with its one transaction, and its trash snapshot
        // holds that transaction. Used, A and B remain, three accounts in all.
        QVERIFY(deleteAccount(m_f->adapter(), context(), plain));
        QCOMPARE(m_f->query(s("SELECT COUNT(*) AS n FROM bank_accounts WHERE id = ?"), {plain})
                     .first()
                     .value(u"n")
                     .toInt(),
                 0);
        QCOMPARE(m_f->query(s("SELECT COUNT(*) AS n FROM bank_transactions WHERE account_id = ?"), {plain})
                     .first()
                     .value(u"n")
                     .toInt(),
                 0);
        const host::Rows trash = m_f->trash();
        QCOMPARE(trash.size(), 1);
        QCOMPARE(trash.first().value(u"entity_type").toString(), s("bank_account"));
        QCOMPARE(
            TrashFixture::snapshotIds(TrashFixture::snapshotOf(trash.first()), s("bank_transactions")).size(),
            1);
        QCOMPARE(m_f->count(s("bank_accounts")), 3);
    }

    void deletingAnEntry()
    {
        const QString a = account("Main", "checking", 100);
        // The withdrawal's related id names a stored expense, so deleting it here is refused with
        // that expense's number.
        m_f->insert(s("expenses"), {{"id", "exp-1"}, {"expense_number", "EXP-9"}});
        QVERIFY(post(a, BankType::Withdrawal, 10, s("exp-1")));
        const Result<QString> manualId = post(a, BankType::Withdrawal, 25);
        QVERIFY(manualId);
        QCOMPARE(deleteBankTransaction(m_f->adapter(), context(), s("exp-1")).message(),
                 s("This entry belongs to Expense EXP-9. Delete it there."));
        // The refused deletion leaves 100 - 10 - 25 = 65. Deleting the manual withdrawal gives its
        // 25 back, making 90, and writes "Deleted withdrawal of 25".
        QCOMPARE(balanceOf(a), 65.0);
        QVERIFY(deleteBankTransaction(m_f->adapter(), context(kOtherBusiness), *manualId)
                    .error()
                    .is(core::ErrorCode::NotFound));
        QVERIFY(deleteBankTransaction(m_f->adapter(), context(), *manualId));
        QCOMPARE(balanceOf(a), 90.0);
        QCOMPARE(m_f->trash().first().value(u"entity_type").toString(), s("bank_transaction"));
        QCOMPARE(m_f->query(s("SELECT description FROM transaction_history WHERE action = 'deleted'"))
                     .first()
                     .value(u"description")
                     .toString(),
                 s("Deleted withdrawal of 25"));
    }

    void accountNumberCheck_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem");
        // Valid values give an empty problem. Spaces and hyphens are accepted in account and card
        // numbers. Seven digits are too short, and a letter is rejected. The card row ending in 2
        // differs from the valid card only in its last digit and is reported as cardInvalid.
        QTest::newRow("account number") << s("checking") << s("1234 5678") << QString();
        QTest::newRow("account number, hyphens") << s("savings") << s("1234-5678-9012") << QString();
        QTest::newRow("account number, short") << s("checking") << s("1234567") << s("accountLength");
        QTest::newRow("account number, letters") << s("checking") << s("1234567X") << s("accountDigits");
        QTest::newRow("iban") << s("savings") << s("DE89 3704 0044 0532 0130 00") << QString();
        QTest::newRow("iban, short") << s("savings") << s("DE8937040044") << s("ibanLength");
        QTest::newRow("iban, symbol") << s("checking") << s("DE89370400440532013_00") << s("ibanFormat");
        QTest::newRow("card") << s("credit") << s("4111-1111-1111-1111") << QString();
        QTest::newRow("card, luhn") << s("credit") << s("4111111111111112") << s("cardInvalid");
        QTest::newRow("card, length") << s("credit") << s("411111111111") << s("cardLength");
        QTest::newRow("loan") << s("loan") << s("LN-12") << QString();
        QTest::newRow("loan, short") << s("loan") << s("LN1") << s("loanTooShort");
        QTest::newRow("other, phone") << s("other") << s("+919876543210") << QString();
        QTest::newRow("other, wallet") << s("other") << s("shop@upi") << QString();
        QTest::newRow("other, short") << s("other") << s("ab") << s("identifierTooShort");
        QTest::newRow("other, symbols") << s("other") << s("a#b!c") << s("otherInvalid");
    }
    void accountNumberCheck()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        // checkAccountNumber returns an empty string for a valid number, or else the problem as a
        // key prefixed with "cashbank:accountNumber.".
        QCOMPARE(checkAccountNumber(type, value),
                 problem.isEmpty() ? QString() : s("cashbank:accountNumber.") + problem);
    }
};

// Runs the slots without creating a GUI application object.
QTEST_GUILESS_MAIN(TestBankLedger)
#include "tst_bank_ledger.moc"
