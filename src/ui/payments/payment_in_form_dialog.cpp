/*
 * Collects a payment in from a customer and saves it either as a new receipt or over an existing
 * one. The constructor builds the fields and the summary and loads the deposit accounts. It then
 * prefills from the stored payment, an invoice or a customer, while m_loading keeps these
 * programmatic changes from marking the form dirty. Choosing a customer loads that customer's
 * payable invoices; choosing an invoice shows its totals and may fill the amount; the mode decides
 * which cheque, bank or card rows show. Each edit runs update, which recomputes the summary, the
 * over-due warning and whether Save is enabled, and save checks again before it creates or updates
 * the payment.
 */
#include "payment_in_form_dialog.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/document_numbering.h"
#include "core/documents/document_totals.h"
#include "core/identity/organisation_context.h"
#include "core/money/bank_accounts.h"
#include "core/sales/payment_in_queries.h"
#include "core/sales/payments_in.h"
#include "payment_ui.h"
#include "ui/money/ledger_session.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/party_picker.h"
#include "ui/widgets/screen_date_edit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::payments {

using core::money::fromMinor;
using core::money::toMinor;

namespace {

// Gives a heading label the sectionTitle object name so the stylesheet styles it.
QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("sectionTitle"));
    return label;
}

} // namespace

PaymentInFormDialog::PaymentInFormDialog(shell::AppContext& context, const Options& options, QWidget* parent)
    : QDialog(parent), m_context(context), m_options(options)
{
    setObjectName(QStringLiteral("paymentInFormDialog"));
    setModal(true);
    // This organisation's count of money decimals. Every conversion below between typed amounts
    // and minor units goes through m_unit.
    m_unit.digits = widgets::moneyDecimals(m_context.adapter, m_context.organisation.organisationId());
    // One dialog serves both create and edit; isEditing decides the title, the subtitle, what gets
    // loaded and which save path runs.
    setWindowTitle(isEditing() ? paytext("form.editTitle") : paytext("form.title"));

    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    auto* subtitle = new QLabel(paytext("form.subtitle"), this);
    subtitle->setObjectName(QStringLiteral("mutedText"));
    subtitle->setVisible(!isEditing());

    auto* body = new QHBoxLayout;
    body->setSpacing(20);
    body->addWidget(buildFields(), 3);
    body->addWidget(buildSummary(), 2);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("errorMessage"));
    m_problem->setWordWrap(true);
    m_problem->hide();
    auto* cancel = new QPushButton(paytext("form.cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelPayment"));
    cancel->setAutoDefault(false);
    m_save = new QPushButton(paytext("form.save"), this);
    m_save->setObjectName(QStringLiteral("savePayment"));
    m_save->setProperty("primary", true);
    // Save is the default button so Enter triggers it, while Cancel opts out of auto-default.
    m_save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &PaymentInFormDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &PaymentInFormDialog::save);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addLayout(body, 1);
    layout->addWidget(m_problem);
    layout->addLayout(buttons);
    setMinimumWidth(720);

    // Everything from here to m_loading = false fills widgets from code, and the guard keeps those
    // changes from counting as user edits.
    m_loading = true;
    // Accounts are loaded first so that loadPayment can select a stored bank_account_id.
    loadAccounts();
    if (isEditing()) {
        loadPayment();
    } else if (!m_options.invoiceId.isEmpty()) {
        // Starting from an invoice: look up the invoice's customer, then choose that customer with
        // the invoice preselected. If either lookup finds nothing, the form starts blank.
        const auto query =
            core::sales::invoiceForPaymentQuery(m_context.organisation.organisationId(), m_options.invoiceId);
        const auto rows = m_context.adapter.getAll(query.sql, query.params);
        if (rows && !rows->isEmpty()) {
            const auto party = core::sales::paymentPartyQuery(m_context.organisation.organisationId(),
                                                              rows->first().value(u"customer_id").toString());
            const auto parties = m_context.adapter.getAll(party.sql, party.params);
            if (parties && !parties->isEmpty())
                chooseCustomer(parties->first(), m_options.invoiceId);
        }
    } else if (!m_options.customerId.isEmpty()) {
        const auto party =
            core::sales::paymentPartyQuery(m_context.organisation.organisationId(), m_options.customerId);
        const auto parties = m_context.adapter.getAll(party.sql, party.params);
        if (parties && !parties->isEmpty())
            chooseCustomer(parties->first());
    }
    // A preset amount for a new payment replaces any amount filled in from the invoice. It counts
    // as typed, so later invoice changes leave it alone.
    if (!isEditing() && m_options.amount) {
        m_amount->setText(widgets::fixedInputText(*m_options.amount, m_unit.digits));
        m_amountTyped = true;
    }
    m_loading = false;
    // Called directly because loading may leave the mode index unchanged, yet the rows must still
    // match the current mode.
    modeChanged();
    update();
    // modeChanged and invoiceChosen run after m_loading is cleared and set m_dirty, so it is reset
    // here to start the form clean.
    m_dirty = false;
    (m_customer->current().size() == 0 ? static_cast<QWidget*>(m_customer) : m_amount)->setFocus();
}

QWidget* PaymentInFormDialog::buildFields()
{
    auto* fields = new QWidget(this);
    const QString business = m_context.organisation.organisationId();
    // The picker searches this organisation's parties of the customer kind.
    m_customer = new widgets::PartyPicker(m_context.adapter, business, QStringLiteral("customer"), fields);
    m_customer->setObjectName(QStringLiteral("paymentCustomer"));
    m_customer->setPlaceholderText(paytext("form.customerPlaceholder"));
    m_customerInfo = new QLabel(fields);
    m_customerInfo->setObjectName(QStringLiteral("mutedText"));
    m_customerInfo->hide();
    // Both date fields start at today; loadPayment overwrites them for a stored payment.
    m_date = new QDateEdit(core::Clock::today(), fields);
    widgets::followScreenDateFormat(m_date);
    m_date->setObjectName(QStringLiteral("paymentDate"));
    m_date->setCalendarPopup(true);
    m_amount = new QLineEdit(fields);
    widgets::makeAmountInput(m_amount);
    m_amount->setObjectName(QStringLiteral("paymentAmount"));
    m_amount->setPlaceholderText(QStringLiteral("0.00"));
    m_mode = new QComboBox(fields);
    m_mode->setObjectName(QStringLiteral("paymentMode"));
    for (const QString& mode : paymentModes())
        m_mode->addItem(modeText(mode), mode);
    m_reference = new QLineEdit(fields);
    m_reference->setObjectName(QStringLiteral("paymentReference"));
    m_reference->setPlaceholderText(paytext("form.referencePlaceholder"));
    m_invoice = new QComboBox(fields);
    m_invoice->setObjectName(QStringLiteral("paymentInvoice"));
    m_invoice->addItem(paytext("form.noInvoice"), QString());
    m_invoice->setEnabled(false);
    m_invoiceSummary = new QLabel(fields);
    m_invoiceSummary->setObjectName(QStringLiteral("mutedText"));
    m_invoiceSummary->hide();

    m_chequeNumber = new QLineEdit(fields);
    m_chequeNumber->setObjectName(QStringLiteral("chequeNumber"));
    m_chequeDate = new QDateEdit(core::Clock::today(), fields);
    widgets::followScreenDateFormat(m_chequeDate);
    m_chequeDate->setObjectName(QStringLiteral("chequeDate"));
    m_chequeDate->setCalendarPopup(true);
    m_issuingBank = new QLineEdit(fields);
    m_issuingBank->setObjectName(QStringLiteral("issuingBank"));
    m_account = new QComboBox(fields);
    m_account->setObjectName(QStringLiteral("depositAccount"));
    m_bankName = new QLineEdit(fields);
    m_bankName->setObjectName(QStringLiteral("payerBank"));
    m_accountNumber = new QLineEdit(fields);
    m_accountNumber->setObjectName(QStringLiteral("payerAccount"));
    m_cardNumber = new QLineEdit(fields);
    m_cardNumber->setObjectName(QStringLiteral("cardNumber"));
    // The card number field accepts at most four characters.
    m_cardNumber->setMaxLength(4);
    m_provider = new QLineEdit(fields);
    m_provider->setObjectName(QStringLiteral("cardProvider"));
    m_notes = new QPlainTextEdit(fields);
    m_notes->setObjectName(QStringLiteral("paymentNotes"));
    // Tab moves on to the next field instead of inserting a tab into the notes.
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(64);

    m_form = new QFormLayout;
    m_form->setSpacing(8);
    m_form->addRow(paytext("form.customer"), m_customer);
    m_form->addRow(QString(), m_customerInfo);
    m_form->addRow(paytext("form.date"), m_date);
    m_form->addRow(paytext("form.amount"), m_amount);
    m_form->addRow(paytext("form.mode"), m_mode);
    m_form->addRow(paytext("form.reference"), m_reference);
    m_form->addRow(paytext("form.invoice"), m_invoice);
    m_form->addRow(QString(), m_invoiceSummary);
    m_form->addRow(paytext("form.chequeNumber"), m_chequeNumber);
    m_form->addRow(paytext("form.chequeDate"), m_chequeDate);
    m_form->addRow(paytext("form.issuingBank"), m_issuingBank);
    m_form->addRow(paytext("form.depositTo"), m_account);
    m_form->addRow(paytext("form.bankName"), m_bankName);
    m_form->addRow(paytext("form.accountNumber"), m_accountNumber);
    m_form->addRow(paytext("form.cardNumber"), m_cardNumber);
    m_form->addRow(paytext("form.provider"), m_provider);
    m_form->addRow(paytext("form.notes"), m_notes);

    auto* layout = new QVBoxLayout(fields);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sectionTitle(paytext("form.details"), fields));
    layout->addLayout(m_form);
    layout->addStretch(1);

    // Choosing a customer from the list loads that customer's invoices, then refreshes the
    // summary.
    connect(m_customer, &widgets::PartyPicker::chosen, this, [this](const host::Row& row) {
        chooseCustomer(row);
        update();
    });
    connect(m_customer, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Erasing the customer text drops the choice and empties the invoice list. Typing over a
        // chosen name keeps the choice until the field is blank.
        if (text.trimmed().isEmpty() && m_customer->current().size() != 0) {
            m_customer->clearChoice();
            chooseCustomer(host::Row());
        }
        m_dirty = true;
        update();
    });
    connect(m_amount, &QLineEdit::textEdited, this, [this] {
        // Once the user has typed an amount, choosing another invoice no longer replaces it.
        m_amountTyped = true;
        m_dirty = true;
        update();
    });
    connect(m_mode, &QComboBox::currentIndexChanged, this, &PaymentInFormDialog::modeChanged);
    connect(m_invoice, &QComboBox::currentIndexChanged, this, &PaymentInFormDialog::invoiceChosen);
    // textEdited fires only for user edits, so these plain fields need no m_loading check.
    for (QLineEdit* edit :
         {m_reference, m_chequeNumber, m_issuingBank, m_bankName, m_accountNumber, m_cardNumber, m_provider})
        connect(edit, &QLineEdit::textEdited, this, [this] {
            m_dirty = true;
            update();
        });
    connect(m_account, &QComboBox::currentIndexChanged, this, [this] {
        // currentIndexChanged also fires when code fills the box, so while loading the flag is
        // left as it was instead of being set.
        m_dirty = !m_loading || m_dirty;
        update();
    });
    // textChanged and dateChanged also fire for programmatic changes, hence the same loading
    // guard.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_dirty = !m_loading || m_dirty; });
    for (QDateEdit* date : {m_date, m_chequeDate})
        connect(date, &QDateEdit::dateChanged, this, [this] { m_dirty = !m_loading || m_dirty; });
    return fields;
}

QWidget* PaymentInFormDialog::buildSummary()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("card"));
    panel->setFrameShape(QFrame::StyledPanel);
    // Each summary label wraps and gets an object name the stylesheet can target.
    auto make = [panel](const QString& name) {
        auto* label = new QLabel(panel);
        label->setObjectName(name);
        label->setWordWrap(true);
        return label;
    };
    m_summaryCustomer = make(QStringLiteral("summaryCustomer"));
    m_summaryInvoice = make(QStringLiteral("summaryInvoice"));
    m_summaryAmount = make(QStringLiteral("detailTotal"));
    QFont big = m_summaryAmount->font();
    // The summary amount is 1.5 times the label's default size.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    m_summaryAmount->setFont(big);
    m_summaryRemaining = make(QStringLiteral("summaryRemaining"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(6);
    layout->addWidget(sectionTitle(paytext("form.summary"), panel));
    layout->addWidget(m_summaryAmount);
    layout->addWidget(m_summaryCustomer);
    layout->addWidget(m_summaryInvoice);
    layout->addWidget(m_summaryRemaining);
    layout->addStretch(1);
    return panel;
}

void PaymentInFormDialog::loadPayment()
{
    const QString business = m_context.organisation.organisationId();
    const auto query = core::sales::paymentInQuery(business, m_options.paymentId);
    const auto rows = m_context.adapter.getAll(query.sql, query.params);
    // If the payment can't be read, the form stays empty with a not-found message, and Save stays
    // disabled because no customer is chosen.
    if (!rows || rows->isEmpty()) {
        showProblem(core::i18n::text(QStringLiteral("sales:payments.errors.notFound")));
        return;
    }
    m_stored = rows->first();
    const auto party = core::sales::paymentPartyQuery(business, m_stored.value(u"customer_id").toString());
    const auto parties = m_context.adapter.getAll(party.sql, party.params);
    // A party that is gone shows under the name stored on the payment.
    const host::Row partyRow =
        parties && !parties->isEmpty()
            ? parties->first()
            : host::Row(std::make_shared<const host::RowShape>(
                            host::RowShape{{QStringLiteral("id"), QStringLiteral("name")}}),
                        {m_stored.value(u"customer_id"), m_stored.value(u"customer_name")});
    // The customer is chosen before the amount is set, so an amount filled in from the invoice is
    // replaced by the stored amount right after.
    chooseCustomer(partyRow, m_stored.value(u"invoice_id").toString());
    m_date->setDate(QDate::fromString(m_stored.value(u"date").toString(), Qt::ISODate));
    m_amount->setText(widgets::fixedInputText(m_stored.value(u"amount").toDouble(), m_unit.digits));
    m_amountTyped = true;
    // findData returns -1 for an unknown mode, and max(0, …) then falls back to the first mode.
    m_mode->setCurrentIndex(std::max(0, m_mode->findData(m_stored.value(u"payment_mode").toString())));
    m_reference->setText(m_stored.value(u"reference_number").toString());
    m_notes->setPlainText(m_stored.value(u"notes").toString());
    m_chequeNumber->setText(m_stored.value(u"cheque_number").toString());
    const QDate chequeDate = QDate::fromString(m_stored.value(u"cheque_date").toString(), Qt::ISODate);
    // An unset or unreadable cheque date keeps today's date.
    if (chequeDate.isValid())
        m_chequeDate->setDate(chequeDate);
    const QString mode = m_stored.value(u"payment_mode").toString();
    // bank_name holds the issuing bank for cheques, the payer's bank for transfers and the
    // provider for cards, matching how save fills it; any other mode puts it in the issuing-bank
    // field.
    const QString bankName = m_stored.value(u"bank_name").toString();
    (mode == QLatin1String("card")   ? m_provider
     : mode == QLatin1String("bank") ? m_bankName
                                     : m_issuingBank)
        ->setText(bankName);
    m_accountNumber->setText(m_stored.value(u"bank_account_number").toString());
    m_cardNumber->setText(m_stored.value(u"card_number").toString());
    const QString account = m_stored.value(u"bank_account_id").toString();
    if (!account.isEmpty())
        m_account->setCurrentIndex(std::max(0, m_account->findData(account)));
}

void PaymentInFormDialog::chooseCustomer(const host::Row& party, const QString& selectInvoice)
{
    // An empty row resets the invoice box to the single no-invoice entry and disables it.
    if (party.size() == 0) {
        m_customerInfo->hide();
        m_invoices.clear();
        m_invoice->clear();
        m_invoice->addItem(paytext("form.noInvoice"), QString());
        m_invoice->setEnabled(false);
        return;
    }
    // setCurrent is called only for a different id, so a choice that came from the picker is not
    // written back into it.
    if (m_customer->current().value(u"id") != party.value(u"id"))
        m_customer->setCurrent(party);
    QString info = party.value(u"name").toString();
    const QString phone = party.value(u"phone").toString();
    if (!phone.isEmpty())
        info += QStringLiteral("  \u00b7  ") + phone;
    m_customerInfo->setText(info);
    m_customerInfo->show();
    m_invoice->setEnabled(true);
    loadInvoices(selectInvoice);
}

void PaymentInFormDialog::loadInvoices(const QString& select)
{
    // Fetches payable invoices for the chosen customer. The stored payment's invoice id is passed
    // too; it is empty for a new payment.
    const auto query = core::sales::payableInvoicesQuery(m_context.organisation.organisationId(),
                                                         m_customer->current().value(u"id").toString(),
                                                         m_stored.value(u"invoice_id").toString());
    const auto rows = m_context.adapter.getAll(query.sql, query.params);
    m_invoices = rows ? *rows : host::Rows();
    // Clearing and refilling the box emits currentIndexChanged, which runs invoiceChosen; holding
    // m_loading true keeps those calls from marking the form dirty. The earlier value is restored
    // rather than cleared, because the constructor may still be loading.
    const bool wasLoading = m_loading;
    m_loading = true;
    m_invoice->clear();
    m_invoice->addItem(paytext("form.noInvoice"), QString());
    for (const host::Row& row : m_invoices)
        m_invoice->addItem(paytext("form.invoiceOption",
                                   {{QStringLiteral("number"), row.value(u"invoice_number").toString()},
                                    {QStringLiteral("amount"), money(row.value(u"amount_due").toDouble())}}),
                           row.value(u"id").toString());
    m_loading = wasLoading;
    // An invoice id that is no longer listed falls back to index 0, which means no invoice.
    m_invoice->setCurrentIndex(select.isEmpty() ? 0 : std::max(0, m_invoice->findData(select)));
    // Called directly because setCurrentIndex emits nothing when the box already sits on that
    // index, such as 0 after refilling.
    invoiceChosen();
}

void PaymentInFormDialog::loadAccounts(const QString& select)
{
    const auto query = core::money::accountsQuery(m_context.organisation.organisationId(), true);
    const auto rows = m_context.adapter.getAll(query.sql, query.params);
    m_account->clear();
    // The first entry has an empty id, which save treats as no account chosen in bank mode.
    m_account->addItem(paytext("form.chooseAccount"), QString());
    if (rows) {
        for (const host::Row& row : *rows)
            m_account->addItem(QStringLiteral("%1 (%2)").arg(row.value(u"name").toString(),
                                                             row.value(u"bank_name").toString()),
                               row.value(u"id").toString());
    }
    // An id that is not among the accounts falls back to the placeholder entry.
    if (!select.isEmpty())
        m_account->setCurrentIndex(std::max(0, m_account->findData(select)));
}

// Matches the invoice box's current id against the loaded rows. The no-invoice entry or an unknown
// id gives an empty Row.
host::Row PaymentInFormDialog::chosenInvoice() const
{
    const QString id = m_invoice->currentData().toString();
    for (const host::Row& row : m_invoices) {
        if (row.value(u"id").toString() == id)
            return row;
    }
    return {};
}

void PaymentInFormDialog::invoiceChosen()
{
    const host::Row invoice = chosenInvoice();
    if (invoice.size() == 0) {
        m_invoiceSummary->hide();
    } else {
        m_invoiceSummary->setText(
            paytext("form.invoiceTotal",
                    {{QStringLiteral("amount"), money(invoice.value(u"total").toDouble())}}) +
            QStringLiteral("   ") +
            paytext("form.invoiceDue",
                    {{QStringLiteral("amount"), money(invoice.value(u"amount_due").toDouble())}}) +
            QStringLiteral("   ") +
            paytext("form.invoicePaid",
                    {{QStringLiteral("amount"), money(invoice.value(u"amount_paid").toDouble())}}));
        m_invoiceSummary->show();
        // The amount due fills the amount box only when the user hasn't typed an amount and no
        // preset amount applies; a negative amount due fills in as 0.
        if (!m_amountTyped && !(m_options.amount && !isEditing()))
            m_amount->setText(widgets::fixedInputText(std::max(0.0, invoice.value(u"amount_due").toDouble()),
                                                      m_unit.digits));
    }
    // Choosing an invoice counts as an edit only outside loading.
    if (!m_loading)
        m_dirty = true;
    update();
}

void PaymentInFormDialog::modeChanged()
{
    const QString mode = m_mode->currentData().toString();
    const bool cheque = mode == QLatin1String("cheque");
    const bool bank = mode == QLatin1String("bank");
    const bool card = mode == QLatin1String("card");
    // Cheque, bank and card modes each reveal their own rows; any other mode hides all eight.
    for (QWidget* field : {static_cast<QWidget*>(m_chequeNumber), static_cast<QWidget*>(m_chequeDate),
                           static_cast<QWidget*>(m_issuingBank)})
        m_form->setRowVisible(field, cheque);
    for (QWidget* field : {static_cast<QWidget*>(m_account), static_cast<QWidget*>(m_bankName),
                           static_cast<QWidget*>(m_accountNumber)})
        m_form->setRowVisible(field, bank);
    m_form->setRowVisible(m_cardNumber, card);
    m_form->setRowVisible(m_provider, card);
    if (!m_loading)
        m_dirty = true;
    update();
}

std::optional<double> PaymentInFormDialog::amount() const
{
    // Parses with the user's number marks and gives nothing for empty, non-numeric or out-of-range
    // text.
    return money::typedAmount(m_amount->text());
}

qint64 PaymentInFormDialog::allowedCents() const
{
    const host::Row invoice = chosenInvoice();
    qint64 due = toMinor(invoice.value(u"amount_due").toDouble(), m_unit);
    if (isEditing() && m_stored.value(u"invoice_id").toString() == invoice.value(u"id").toString())
        due += toMinor(m_stored.value(u"amount").toDouble(), m_unit);
    return due;
}

void PaymentInFormDialog::update()
{
    const host::Row invoice = chosenInvoice();
    const std::optional<double> typed = amount();
    // Text that doesn't parse counts as 0, which keeps Save disabled.
    const qint64 cents = typed ? toMinor(*typed, m_unit) : 0;
    QString problem;
    // The over-due check applies only when an invoice is chosen; without one, any positive amount
    // is allowed.
    if (invoice.size() != 0 && cents > allowedCents())
        problem = core::i18n::text(QStringLiteral("sales:payments.errors.exceedsDue"),
                                   {{QStringLiteral("amount"), money(fromMinor(allowedCents(), m_unit))}});
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
    const bool chequeMissing = m_mode->currentData().toString() == QLatin1String("cheque") &&
                               m_chequeNumber->text().trimmed().isEmpty();
    // Save needs a customer, a positive amount, no over-due problem and, for cheques, a cheque
    // number. A missing bank account is left to save, which reports it.
    m_save->setEnabled(m_customer->current().size() != 0 && cents > 0 && problem.isEmpty() && !chequeMissing);

    const QString none = paytext("form.none");
    m_summaryAmount->setText(money(fromMinor(cents, m_unit)));
    m_summaryCustomer->setText(
        paytext("form.summaryCustomer") + QStringLiteral(": ") +
        (m_customer->current().size() != 0 ? m_customer->current().value(u"name").toString() : none));
    m_summaryInvoice->setText(
        paytext("form.summaryInvoice") + QStringLiteral(": ") +
        (invoice.size() != 0 ? invoice.value(u"invoice_number").toString() : paytext("form.noInvoice")));
    m_summaryRemaining->setVisible(invoice.size() != 0);
    // The remaining amount is floored at 0, so an amount over the limit shows 0 here while the
    // problem line explains why.
    if (invoice.size() != 0)
        m_summaryRemaining->setText(paytext("form.summaryRemaining") + QStringLiteral(": ") +
                                    money(fromMinor(std::max<qint64>(0, allowedCents() - cents), m_unit)));
}

// Shows the message, or hides the line when the text is empty; update may overwrite it on the next
// edit.
void PaymentInFormDialog::showProblem(const QString& message)
{
    m_problem->setText(message);
    m_problem->setVisible(!message.isEmpty());
}

bool PaymentInFormDialog::save()
{
    const QString mode = m_mode->currentData().toString();
    const std::optional<double> typed = amount();
    // Each of these checks reports its own message and moves focus to the field concerned.
    if (m_customer->current().size() == 0) {
        showProblem(core::i18n::text(QStringLiteral("sales:payments.errors.customerRequired")));
        m_customer->setFocus();
        return false;
    }
    if (!typed || toMinor(*typed, m_unit) <= 0) {
        showProblem(core::i18n::text(QStringLiteral("sales:payments.errors.amountPositive")));
        m_amount->setFocus();
        return false;
    }
    if (mode == QLatin1String("bank") && m_account->currentData().toString().isEmpty()) {
        showProblem(core::i18n::text(QStringLiteral("sales:payments.errors.bankAccountRequired")));
        m_account->setFocus();
        return false;
    }
    // The conditions left here come from update: an amount over the limit, or a cheque without a
    // number. The problem line already shows the first, so nothing new is reported.
    if (!m_save->isEnabled())
        return false;

    // When paymentContext yields nothing, nothing is written and only a failure toast appears.
    const auto context = paymentContext(m_context);
    if (!context) {
        m_context.toasts.showError(paytext("form.failed"));
        return false;
    }
    core::sales::PaymentInInput input;
    input.customerId = m_customer->current().value(u"id").toString();
    input.date = m_date->date().toString(Qt::ISODate);
    input.amount = *typed; // rounded to the currency's minor unit as it is saved
    input.mode = mode;
    input.referenceNumber = m_reference->text().trimmed();
    input.invoiceId = m_invoice->currentData().toString();
    input.notes = m_notes->toPlainText().trimmed();
    // Only the active mode's fields are copied. bank_name is shared by three modes, just as
    // loadPayment reads it back.
    if (mode == QLatin1String("cheque")) {
        input.chequeNumber = m_chequeNumber->text().trimmed();
        input.chequeDate = m_chequeDate->date().toString(Qt::ISODate);
        input.bankName = m_issuingBank->text().trimmed();
    } else if (mode == QLatin1String("bank")) {
        input.bankName = m_bankName->text().trimmed();
        input.bankAccountNumber = m_accountNumber->text().trimmed();
        input.bankAccountId = m_account->currentData().toString();
    } else if (mode == QLatin1String("card")) {
        input.cardNumber = m_cardNumber->text().trimmed();
        input.bankName = m_provider->text().trimmed();
    }

    core::Status done;
    QString id = m_options.paymentId;
    if (isEditing()) {
        // An edit keeps its stored receipt number; only new payments draw the next number.
        input.receiptNumber = m_stored.value(u"receipt_number").toString();
        done = core::sales::updatePayment(m_context.adapter, *context, id, input);
    } else {
        // The next PaymentIn number is taken for the context's organisation and active branch
        // before the payment is created. A numbering failure ends the save with that error.
        const auto number =
            core::data::getNextNumber(m_context.adapter, {context->organisationId(), context->activeBranch},
                                      core::data::DocumentKind::PaymentIn);
        if (!number) {
            done = number.error();
        } else {
            input.receiptNumber = *number;
            const auto created = core::sales::createPayment(m_context.adapter, *context, input);
            if (created)
                id = *created;
            else
                done = created.error();
        }
    }
    if (!done) {
        // Generic failures show the form's own failure text, and other errors show their own
        // message, both inline and as a toast.
        const QString message =
            done.error().is(core::ErrorCode::Failed) ? paytext("form.failed") : done.message();
        showProblem(message);
        m_context.toasts.showError(message);
        return false;
    }
    // Keeps the id of the saved payment (the new id when creating) for whoever opened the dialog.
    m_savedId = id;
    m_context.toasts.show(isEditing() ? paytext("form.updated") : paytext("form.recorded"),
                          shell::ToastOverlay::Kind::Success);
    QDialog::accept();
    return true;
}

void PaymentInFormDialog::reject()
{
    // The dialog closes only when widgets::mayReject allows it for this dialog.
    if (widgets::mayReject(this))
        QDialog::reject();
}

} // namespace ui::payments
