/*
 * Builds test data through the app's real core operations on the signed-in app's data adapter.
 * PaymentSeed keeps only a reference to the SignedInRoot, so it must be destroyed before the app.
 * customer, invoice, account and payment return the new id, or an empty string when the operation
 * fails; invoice and payment also log the error. context() is built anew on each call from the
 * organisation's author stamp, so invoices, accounts and owner payments go to the signed-in
 * business. Receipt numbers count up within each seed object.
 */
#pragma once

#include "../sales/signed_in_root.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/money/bank_accounts.h"
#include "core/sales/customer_operations.h"
#include "core/sales/payments_in.h"
#include "core/sales/sale_invoices.h"

#include <QUuid>

// What the payment and cheque screen tests start from: the signed-in owner's business with a customer
// owed one invoice and a bank account, and a SECOND business with its own customer, payment in and
// received cheque, which the owner's screens must never show.
class PaymentSeed
{
public:
    // A fixed id for the second business, so tests can query its rows by user_id.
    static inline const QString kOther = QStringLiteral("b2b2b2b2-0000-4000-8000-000000000002");

    explicit PaymentSeed(SignedInRoot& app) : m_app(app) {}

    core::data::Adapter& adapter() { return *m_app.root().adapter(); }
    // Only the author is set; every other field keeps its default.
    core::sales::SaleContext context()
    {
        core::sales::SaleContext context;
        context.author = *m_app.root().organisation()->authorStamp();
        return context;
    }

    // An empty business means the signed-in owner's. Every customer gets the same phone number.
    QString customer(const QString& name, const QString& business = {})
    {
        core::sales::NewParty party;
        party.fields.name = name;
        party.fields.type = QStringLiteral("customer");
        party.fields.phone = QStringLiteral("9800011122");
        const auto id =
            core::sales::createCustomer(adapter(), business.isEmpty() ? m_app.owner() : business, party);
        return id ? *id : QString();
    }

    // An unpaid invoice of one free-text line.
    QString invoice(const QString& customerId, const QString& number, double amount)
    {
        core::sales::SaleInvoiceInput input;
        input.invoiceNumber = number;
        input.customerId = customerId;
        input.date = core::Clock::today().toString(Qt::ISODate);
        core::sales::SaleLineInput line;
        line.itemName = QStringLiteral("Service visit");
        line.quantity = 1;
        line.unitPrice = amount;
        input.lines = {line};
        const auto id = core::sales::createInvoice(adapter(), context(), input);
        if (!id)
            qWarning() << id.error().message;
        return id ? *id : QString();
    }

    QString account(const QString& name, double opening)
    {
        // The fields run name, bank, number, type, opening. The bank is always City Bank, which is
        // why the tests expect "Current (City Bank)".
        core::money::AccountInput input{name, QStringLiteral("City Bank"), QStringLiteral("12345678"),
                                        QStringLiteral("checking"), opening};
        const auto id = core::money::createAccount(adapter(), context().ledger(), input);
        return id ? *id : QString();
    }

    // A payment in of the second business (with its received cheque) through the real operation.
    void otherBusiness()
    {
        const QString party = customer(QStringLiteral("Zed Other Shop"), kOther);
        core::sales::SaleContext other;
        // The author triple carries kOther, so this payment is recorded under the second business.
        other.author = {kOther, QStringLiteral("user-2"), QStringLiteral("Other Owner")};
        core::sales::PaymentInInput payment;
        payment.receiptNumber = QStringLiteral("OTHER-1");
        payment.customerId = party;
        payment.date = core::Clock::today().toString(Qt::ISODate);
        // A 999 cheque payment numbered 777 and tied to no invoice. The tests expect its received
        // cheque, pending and due today, and expect it never to appear on the owner's screens.
        payment.amount = 999;
        payment.mode = QStringLiteral("cheque");
        payment.chequeNumber = QStringLiteral("777");
        const auto id = core::sales::createPayment(adapter(), other, payment);
        if (!id)
            qWarning() << id.error().message;
    }

    // A payment in of the owner's business.
    QString payment(const QString& customerId, const QString& invoiceId, double amount, const QString& mode,
                    const QString& chequeNumber = {})
    {
        core::sales::PaymentInInput payment;
        // Receipts come out as REC-1, REC-2, and so on, counting per seed object.
        payment.receiptNumber = QStringLiteral("REC-%1").arg(++m_receipts);
        payment.customerId = customerId;
        payment.invoiceId = invoiceId;
        payment.date = core::Clock::today().toString(Qt::ISODate);
        payment.amount = amount;
        payment.mode = mode;
        payment.chequeNumber = chequeNumber;
        // The bank name State Bank is set only when a cheque number is given.
        payment.bankName = chequeNumber.isEmpty() ? QString() : QStringLiteral("State Bank");
        const auto id = core::sales::createPayment(adapter(), context(), payment);
        if (!id)
            qWarning() << id.error().message;
        return id ? *id : QString();
    }

    QVariant value(const QString& sql, const QJsonArray& params = {})
    {
        const auto rows = adapter().getAll(sql, params);
        // Only the first column of the first row is returned; no row, or a failed query, gives an
        // invalid QVariant.
        return rows && !rows->isEmpty() ? rows->first().at(0) : QVariant();
    }

private:
    SignedInRoot& m_app;
    int m_receipts = 0;
};
