/*
 * Builds and runs the modal form that creates a cheque or edits a stored one, then writes it
 * through the core cheque functions. The constructor lays out the fields, connects every text edit
 * and party choice to update(), fills the fields from the stored row when editing, and locks the
 * payment-owned fields when a payment link is found. typeChanged() picks which of the two party
 * pickers is shown and becomes m_party, which update() and save() read. update() alone decides
 * whether Save is enabled. save() refuses while Save is disabled, so reading the typed amount
 * there directly rests on update() having accepted it.
 */
#include "cheque_form_dialog.h"

#include "cheque_ui.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/documents/document_totals.h"
#include "core/identity/organisation_context.h"
#include "core/money/cheque_payment_link.h"
#include "core/money/cheques.h"
#include "ledger_session.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/party_picker.h"
#include "ui/widgets/screen_date_edit.h"
#include "ui/widgets/unsaved_changes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::money {

namespace {

// Makes a heading label. Only its object name sets it apart from the field labels.
QLabel* section(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("sectionTitle"));
    return label;
}

} // namespace

ChequeFormDialog::ChequeFormDialog(shell::AppContext& context, std::optional<host::Row> existing,
                                   QWidget* parent)
    : QDialog(parent), m_context(context), m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("chequeFormDialog"));
    setModal(true);
    setWindowTitle(m_existing ? chequeText("form.editTitle") : chequeText("form.addTitle"));
    // The business id is shared by both party pickers, the money decimals and the payment-link
    // lookup below.
    const QString business = m_context.organisation.organisationId();

    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("chequeType"));
    // The item data is the stored type value, which save() writes and the edit path looks up with
    // findData. The visible text is translated.
    m_type->addItem(chequeText("form.received"), QStringLiteral("received"));
    m_type->addItem(chequeText("form.issued"), QStringLiteral("issued"));
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("chequeNumber"));
    m_customerPicker =
        new widgets::PartyPicker(m_context.adapter, business, QStringLiteral("customer"), this);
    m_customerPicker->setObjectName(QStringLiteral("chequeCustomer"));
    m_supplierPicker =
        new widgets::PartyPicker(m_context.adapter, business, QStringLiteral("supplier"), this);
    m_supplierPicker->setObjectName(QStringLiteral("chequeSupplier"));
    // Both pickers exist side by side, and typeChanged() shows only one at a time. Each keeps its
    // own choice, so a customer picked before switching to "issued" is neither shown nor saved.
    for (widgets::PartyPicker* picker : {m_customerPicker, m_supplierPicker})
        picker->setPlaceholderText(chequeText("form.partyPlaceholder"));
    auto* parties = new QWidget(this);
    auto* partyRow = new QHBoxLayout(parties);
    partyRow->setContentsMargins(0, 0, 0, 0);
    partyRow->addWidget(m_customerPicker);
    partyRow->addWidget(m_supplierPicker);
    m_bank = new QLineEdit(this);
    m_bank->setObjectName(QStringLiteral("chequeBank"));
    m_amount = new QLineEdit(this);
    widgets::makeAmountInput(m_amount);
    m_amount->setObjectName(QStringLiteral("chequeAmount"));
    m_amount->setPlaceholderText(QStringLiteral("0.00"));
    // A new cheque starts with both dates on today. An edit overwrites them from the stored row
    // below.
    m_date = new QDateEdit(core::Clock::today(), this);
    widgets::followScreenDateFormat(m_date);
    m_date->setObjectName(QStringLiteral("chequeDate"));
    m_date->setCalendarPopup(true);
    m_dueDate = new QDateEdit(core::Clock::today(), this);
    widgets::followScreenDateFormat(m_dueDate);
    m_dueDate->setObjectName(QStringLiteral("chequeDueDate"));
    m_dueDate->setCalendarPopup(true);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("chequeNotes"));
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(64);

    auto* details = new QFormLayout;
    details->addRow(QString(), m_type);
    details->addRow(chequeText("form.chequeNumber"), m_number);
    m_partyLabel = new QLabel(this);
    details->addRow(m_partyLabel, parties);
    details->addRow(chequeText("form.bankName"), m_bank);
    details->addRow(chequeText("form.amount"), m_amount);
    auto* dates = new QFormLayout;
    dates->addRow(chequeText("form.chequeDate"), m_date);
    dates->addRow(chequeText("form.dueDate"), m_dueDate);
    dates->addRow(chequeText("form.notes"), m_notes);

    m_linkNote = new QLabel(this);
    m_linkNote->setObjectName(QStringLiteral("mutedText"));
    m_linkNote->setWordWrap(true);
    m_linkNote->hide();
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();
    auto* cancel = new QPushButton(chequeText("form.cancel"), this);
    // Without this, Cancel could take Enter while focused. Enter stays on Save, the default
    // button.
    cancel->setAutoDefault(false);
    m_save = new QPushButton(chequeText("form.save"), this);
    m_save->setObjectName(QStringLiteral("saveCheque"));
    m_save->setProperty("primary", true);
    m_save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ChequeFormDialog::save);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(section(chequeText("form.details"), this));
    layout->addLayout(details);
    layout->addWidget(m_linkNote);
    layout->addWidget(section(chequeText("form.dates"), this));
    layout->addLayout(dates);
    layout->addWidget(m_error);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    // These connections are made before an existing cheque is filled in, so filling fires update()
    // while m_party may still be null. That is why update() checks m_party before using it.
    connect(m_type, &QComboBox::currentIndexChanged, this, &ChequeFormDialog::typeChanged);
    // The casts give the initializer list one element type, since the pickers are QLineEdit
    // subclasses. Any typing re-checks whether Save may be enabled.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(m_number), static_cast<QLineEdit*>(m_bank),
                            static_cast<QLineEdit*>(m_amount), static_cast<QLineEdit*>(m_customerPicker),
                            static_cast<QLineEdit*>(m_supplierPicker)})
        connect(edit, &QLineEdit::textChanged, this, &ChequeFormDialog::update);
    for (widgets::PartyPicker* picker : {m_customerPicker, m_supplierPicker})
        connect(picker, &widgets::PartyPicker::chosen, this, &ChequeFormDialog::update);

    if (m_existing) {
        const host::Row& row = *m_existing;
        // findData returns -1 for a type it does not list. std::max turns that into 0, so such a
        // row opens as "received".
        m_type->setCurrentIndex(std::max(0, m_type->findData(row.value(u"type").toString())));
        m_number->setText(row.value(u"cheque_number").toString());
        // The party is rebuilt as a one-row id/name shape, the fields update() and save() read
        // from current(). Both kinds store the party in customer_id/customer_name, and only the
        // type decides which picker receives it.
        const host::Row party(std::make_shared<const host::RowShape>(
                                  host::RowShape{{QStringLiteral("id"), QStringLiteral("name")}}),
                              {row.value(u"customer_id"), row.value(u"customer_name")});
        (row.value(u"type").toString() == QLatin1String("issued") ? m_supplierPicker : m_customerPicker)
            ->setCurrent(party);
        m_bank->setText(row.value(u"bank_name").toString());
        // The amount is shown with as many decimals as the business's money uses.
        m_amount->setText(widgets::fixedInputText(row.value(u"amount").toDouble(),
                                                  widgets::moneyDecimals(m_context.adapter, business)));
        m_date->setDate(QDate::fromString(row.value(u"date").toString(), Qt::ISODate));
        m_dueDate->setDate(QDate::fromString(row.value(u"due_date").toString(), Qt::ISODate));
        m_notes->setPlainText(row.value(u"notes").toString());
        // A cheque recorded with a payment keeps the payment's number, party, amount and type: those
        // change with the payment, and the form says which one.
        const auto link =
            core::money::findChequePaymentLink(m_context.adapter, business, row.value(u"id").toString());
        // The outer check is the lookup's success and the inner one is a found link. A failed
        // lookup is treated like no link, so the fields stay editable.
        if (link && *link) {
            m_linkNote->setText(core::money::linkedChequeReason(**link));
            m_linkNote->show();
            for (QWidget* field : std::initializer_list<QWidget*>{m_type, m_number, m_customerPicker,
                                                                  m_supplierPicker, m_amount})
                field->setEnabled(false);
        }
    }
    // Sets the visible picker, m_party and the party label for the loaded or default type, then
    // runs update() so Save starts in the right state.
    typeChanged();
    m_number->setFocus();
    widgets::askBeforeDiscarding(this, m_save);
}

void ChequeFormDialog::reject()
{
    if (widgets::mayReject(this))
        QDialog::reject();
}

// The label follows the kind: "issued" shows the supplier picker under "Issued To", and anything
// else shows the customer picker under "Received From".
void ChequeFormDialog::typeChanged()
{
    const bool issued = m_type->currentData().toString() == QLatin1String("issued");
    m_customerPicker->setVisible(!issued);
    m_supplierPicker->setVisible(issued);
    m_party = issued ? m_supplierPicker : m_customerPicker;
    m_partyLabel->setText(issued ? chequeText("form.issuedTo") : chequeText("form.receivedFrom"));
    update();
}

// Save needs a party chosen from the picker (a non-empty current row) and also non-blank picker
// text, so clearing the text after a pick disables it again. The amount must parse and convert to
// at least one cent: "0.001" gives 0 cents and leaves Save disabled.
void ChequeFormDialog::update()
{
    const std::optional<double> amount = typedAmount(m_amount->text());
    const bool ready = !m_number->text().trimmed().isEmpty() && m_party && m_party->current().size() != 0 &&
                       !m_party->text().trimmed().isEmpty() && !m_bank->text().trimmed().isEmpty() &&
                       amount && core::documents::toCents(*amount) > 0;
    m_save->setEnabled(ready);
}

// The enabled check also covers calls that do not come through the button, so the fields below are
// only read after update() has passed them.
bool ChequeFormDialog::save()
{
    if (!m_save->isEnabled())
        return false;
    // Without a ledger context nothing is written, and only the generic failure toast is shown,
    // not the inline error.
    const auto context = ledgerContext(m_context);
    if (!context) {
        m_context.toasts.showError(chequeText("form.failed"));
        return false;
    }
    core::money::ChequeInput input;
    input.chequeNumber = m_number->text().trimmed();
    input.type = m_type->currentData().toString();
    // Whichever picker is visible supplies the party, stored in the customer fields for both
    // kinds.
    input.customerId = m_party->current().value(u"id").toString();
    input.customerName = m_party->current().value(u"name").toString();
    input.bankName = m_bank->text().trimmed();
    input.date = m_date->date().toString(Qt::ISODate);
    input.dueDate = m_dueDate->date().toString(Qt::ISODate);
    input.amount = *typedAmount(m_amount->text()); // rounded to the currency's minor unit as it is saved
    input.notes = m_notes->toPlainText().trimmed();
    core::Status done;
    QString id;
    if (m_existing) {
        id = m_existing->value(u"id").toString();
        // The form has no field for the related invoice. An edit carries it over from the stored
        // row, and a new cheque leaves it empty.
        input.relatedInvoiceId = m_existing->value(u"related_invoice_id").toString();
        input.relatedInvoiceNumber = m_existing->value(u"related_invoice_number").toString();
        done = core::money::updateCheque(m_context.adapter, *context, id, input);
    } else {
        // On success only the new id is taken, and done keeps its default value, which the check
        // below relies on reading as success.
        const auto created = core::money::createCheque(m_context.adapter, *context, input);
        if (created)
            id = *created;
        else
            done = created.error();
    }
    if (!done) {
        // Failed errors show the generic text. Any other code shows its own message, both inline
        // and as a toast, and the dialog stays open.
        const QString message =
            done.error().is(core::ErrorCode::Failed) ? chequeText("form.failed") : done.message();
        m_error->setText(message);
        m_error->show();
        m_context.toasts.showError(message);
        return false;
    }
    // The id is set only on success. The caller reads it after the dialog is accepted.
    m_savedId = id;
    m_context.toasts.show(m_existing ? chequeText("form.updated") : chequeText("form.created"),
                          shell::ToastOverlay::Kind::Success);
    accept();
    return true;
}

} // namespace ui::money
