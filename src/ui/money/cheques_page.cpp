/*
 * The cheques screen: a header with an add button, the pending received and issued totals, search,
 * type and status filters, a list of cheques and a detail pane for the current one. applyFilter()
 * builds the list query and the totals query from the same ChequeFilter, so the totals are counted
 * under the filter the list shows. The detail pane's request signals lead to the actions here.
 * Each action rereads the pane's record, asks first where the action is destructive, runs the core
 * call under the ledger context and reports the outcome in a toast. Status changes only report;
 * refreshing is left to the live queries.
 */
#include "cheques_page.h"

#include "cheque_clear_dialog.h"
#include "cheque_detail.h"
#include "cheque_form_dialog.h"
#include "cheque_ui.h"
#include "core/clock.h"
#include "core/identity/organisation_context.h"
#include "core/money/cheques.h"
#include "core/safety/delete_with_trash.h"
#include "ledger_session.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/list_detail_splitter.h"
#include "ui/widgets/list_view.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/search_box.h"
#include "ui/widgets/stat_cell.h"
#include "ui/widgets/windowed_query_model.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::money {

namespace {

// Room around a cell's text: the list's item padding on both sides and the focus frame.
constexpr int kCellPadding = 32;

} // namespace

ChequesPage::ChequesPage(shell::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("chequesPage"));
    setAttribute(Qt::WA_StyledBackground);

    auto* header = new widgets::PageHeader(chequeText("title"), chequeText("description"), this);
    m_add = header->addButton(chequeText("add"), true);
    m_add->setObjectName(QStringLiteral("addCheque"));
    // The add button opens the form with no stored row, so it creates a cheque.
    connect(m_add, &QPushButton::clicked, this, [this] { openForm(false); });

    m_pendingReceived = new widgets::StatCell(chequeText("pendingReceived"), this);
    m_pendingIssued = new widgets::StatCell(chequeText("pendingIssued"), this);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    figures->addWidget(m_pendingReceived);
    figures->addWidget(m_pendingIssued);

    m_search = new widgets::SearchBox(this);
    m_search->setPlaceholderText(chequeText("search"));
    m_search->setMinimumWidth(140);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("typeFilter"));
    m_type->addItem(chequeText("allTypes"), QString());
    m_type->addItem(chequeText("received"), QStringLiteral("received"));
    m_type->addItem(chequeText("issued"), QStringLiteral("issued"));
    m_status = new QComboBox(this);
    m_status->setObjectName(QStringLiteral("statusFilter"));
    m_status->addItem(chequeText("allStatus"), QString());
    // Each item's data is the stored status value. "All" carries an empty string, which
    // applyFilter() counts as not narrowing.
    for (const char* status : {"pending", "cleared", "bounced", "cancelled"})
        m_status->addItem(chequeStatusText(QLatin1String(status)), QLatin1String(status));
    auto* filters = new QHBoxLayout;
    filters->setSpacing(8);
    filters->addWidget(m_search, 3);
    filters->addWidget(m_type, 1);
    filters->addWidget(m_status, 1);
    connect(m_search, &widgets::SearchBox::searchChanged, this, &ChequesPage::applyFilter);
    connect(m_type, &QComboBox::currentIndexChanged, this, &ChequesPage::applyFilter);
    connect(m_status, &QComboBox::currentIndexChanged, this, &ChequesPage::applyFilter);

    m_list = new widgets::ListView(m_context.adapter, this);
    m_list->setObjectName(QStringLiteral("chequeList"));
    m_list->setKeyField(QStringLiteral("id"));
    // Both kinds keep their party in customer_name, so one column serves received and issued
    // cheques.
    widgets::ListColumn party =
        widgets::ListColumn::text(chequeText("columns.party"), QStringLiteral("customer_name"));
    widgets::ListColumn number =
        widgets::ListColumn::text(chequeText("columns.number"), QStringLiteral("cheque_number"), 90);
    number.format = [](const host::Row& row) {
        return chequeText("number", {{QStringLiteral("number"), row.value(u"cheque_number").toString()}});
    };
    // The status badge with "Due Soon" beside it, as the detail shows it, in a column wide enough for the
    // longest badge so that neither is cut.
    m_list->ensurePolished();
    // A pending cheque due today passes chequeDueSoon (due equals today, inside the 7 days), so
    // this badge has the pending text with the "Due Soon" suffix.
    const QString longestBadge = chequeBadgeText(
        QStringLiteral("pending"), core::Clock::today().toString(Qt::ISODate), core::Clock::today());
    widgets::ListColumn status =
        widgets::ListColumn::text(chequeText("columns.status"), QStringLiteral("status"),
                                  m_list->fontMetrics().horizontalAdvance(longestBadge) + kCellPadding);
    // Today is read on each format call, so "Due Soon" follows the clock rather than the moment
    // the page was built.
    status.format = [](const host::Row& row) {
        return chequeBadgeText(row.value(u"status").toString(), row.value(u"due_date").toString(),
                               core::Clock::today());
    };
    widgets::ListColumn type =
        widgets::ListColumn::text(chequeText("columns.type"), QStringLiteral("type"), 80);
    // Any type other than "issued" is shown as received, matching how the form treats types.
    type.format = [](const host::Row& row) {
        return row.value(u"type").toString() == QLatin1String("issued") ? chequeText("issued")
                                                                        : chequeText("received");
    };
    m_list->setColumns(
        {party, number,
         widgets::ListColumn::text(chequeText("columns.bank"), QStringLiteral("bank_name"), 110),
         widgets::ListColumn::date(chequeText("columns.due"), QStringLiteral("due_date"), 100), status,
         widgets::ListColumn::amount(chequeText("columns.amount"), QStringLiteral("amount"), 110), type});
    // The empty-state text is swapped by applyFilter() between the first-cheque invite and the
    // filtered message.
    m_empty = new widgets::EmptyState(chequeText("empty.title"), chequeText("empty.first"));
    m_list->setEmptyWidget(m_empty);

    m_detail = new ChequeDetail(m_context, this);
    m_detail->setMinimumWidth(280);
    m_list->setMinimumWidth(200);
    // The detail follows the list's current row by id. With no current row the id passed is empty.
    connect(m_list, &widgets::ListView::currentRowChanged, this,
            [this] { m_detail->setChequeId(m_list->currentRecord().value(u"id").toString()); });
    connect(m_detail, &ChequeDetail::clearRequested, this, &ChequesPage::clearCheque);
    connect(m_detail, &ChequeDetail::pendingRequested, this, &ChequesPage::markPending);
    connect(m_detail, &ChequeDetail::bounceRequested, this, &ChequesPage::bounceCheque);
    connect(m_detail, &ChequeDetail::cancelRequested, this, &ChequesPage::cancelCheque);
    connect(m_detail, &ChequeDetail::editRequested, this, [this] { openForm(true); });
    connect(m_detail, &ChequeDetail::deleteRequested, this, &ChequesPage::deleteCheque);

    auto* split = new widgets::ListDetailSplitter(m_list, m_detail, this);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(header);
    layout->addLayout(figures);
    layout->addLayout(filters);
    layout->addWidget(split, 1);

    m_figures = new shell::LiveQuery(m_context.adapter, this);
    connect(m_figures, &shell::LiveQuery::rowsChanged, this, &ChequesPage::updateFigures);
    // A change of screen format re-renders the two totals, because their text depends on it.
    widgets::onScreenFormatChange(this, [this] { updateFigures(); });
    // Sets both queries and the empty text before the page is first shown.
    applyFilter();
    setTabOrder(m_search, m_type);
    setTabOrder(m_type, m_status);
    setTabOrder(m_status, m_list);
}

// Search, type and status, in that order. An empty type or status means that field does not
// narrow.
core::money::ChequeFilter ChequesPage::filter() const
{
    return {m_search->query(), m_type->currentData().toString(), m_status->currentData().toString()};
}

void ChequesPage::applyFilter()
{
    const QString business = m_context.organisation.organisationId();
    const core::money::ChequeFilter current = filter();
    m_list->listModel()->setQuery(core::money::chequePageQuery(business, current));
    const auto figures = core::money::chequeFiguresQuery(business, current);
    m_figures->setQuery(figures.sql, figures.params);
    // With any filter set, an empty list says nothing matched instead of inviting the first
    // cheque. For example, a "bounced" status with no matches shows the filtered text.
    const bool narrowed = !current.search.isEmpty() || !current.type.isEmpty() || !current.status.isEmpty();
    m_empty->setText(narrowed ? chequeText("empty.filtered") : chequeText("empty.first"));
    // Runs at once with whatever rows the totals query holds now. With none, value(0) gives a
    // default Row, and rowsChanged updates the totals again later.
    updateFigures();
}

void ChequesPage::updateFigures()
{
    const host::Row row = m_figures->rows().value(0);
    const core::i18n::FormatSettings& settings = widgets::screenFormat();
    m_pendingReceived->setAmount(row.value(u"pending_received").toDouble(), settings);
    m_pendingIssued->setAmount(row.value(u"pending_issued").toDouble(), settings);
}

// Editing needs a chosen cheque that is not cleared, since a cleared cheque is locked. After a
// save the pane moves to the saved id, which also selects a newly created cheque.
void ChequesPage::openForm(bool editing)
{
    std::optional<host::Row> existing;
    if (editing) {
        if (m_detail->record().size() == 0 || m_detail->record().value(u"status") == QLatin1String("cleared"))
            return;
        existing = m_detail->record();
    }
    ChequeFormDialog dialog(m_context, existing, this);
    if (dialog.exec() == QDialog::Accepted && !dialog.savedId().isEmpty())
        m_detail->setChequeId(dialog.savedId());
}

// The clearing itself happens in ChequeClearDialog, and its outcome is not read here.
void ChequesPage::clearCheque()
{
    if (m_detail->record().size() == 0)
        return;
    ChequeClearDialog dialog(m_context, m_detail->record(), this);
    dialog.exec();
}

// No confirmation is asked. A missing ledger context is folded into the same Result so that one
// error path reports it.
void ChequesPage::markPending()
{
    const auto context = ledgerContext(m_context);
    const auto done = context
                          ? core::money::changeChequeStatus(m_context.adapter, *context, m_detail->chequeId(),
                                                            QStringLiteral("pending"))
                          : core::Result<bool>(context.error());
    // Failed errors get the generic text. Other codes show their own message.
    if (done)
        m_context.toasts.show(chequeText("results.pending"), shell::ToastOverlay::Kind::Success);
    else
        m_context.toasts.showError(done.error().is(core::ErrorCode::Failed)
                                       ? chequeText("results.pendingFailed")
                                       : done.error().message);
}

void ChequesPage::bounceCheque()
{
    if (m_detail->record().size() == 0)
        return;
    if (!widgets::ConfirmDialog::ask(this, {chequeText("bounce.title"),
                                            chequeText("bounce.message"),
                                            {},
                                            chequeText("bounce.confirm"),
                                            {},
                                            widgets::ConfirmDialog::Kind::Destructive}))
        return;
    const auto context = ledgerContext(m_context);
    const auto done = context
                          ? core::money::changeChequeStatus(m_context.adapter, *context, m_detail->chequeId(),
                                                            QStringLiteral("bounced"))
                          : core::Result<bool>(context.error());
    // The bool returned by the status change picks the success text: true gives the reversed
    // message, false the message for a bounce alone.
    if (done)
        m_context.toasts.show(*done ? chequeText("results.bouncedReversed")
                                    : chequeText("results.bouncedAlone"),
                              shell::ToastOverlay::Kind::Success);
    else
        m_context.toasts.showError(done.error().is(core::ErrorCode::Failed)
                                       ? chequeText("results.bounceFailed")
                                       : done.error().message);
}

// Fills the kind and number of the pane's linked payment into the given text. Without a link it
// returns an empty string.
QString ChequesPage::linkedNote(const char* key) const
{
    const auto& link = m_detail->linkedPayment();
    return link ? chequeText(key, {{QStringLiteral("kind"), link->kindLabel},
                                   {QStringLiteral("number"), link->paymentNumber}})
                : QString();
}

// The confirmation adds the linked-payment line when there is one. As with bouncing, the bool
// result picks between the reversed and plain success texts.
void ChequesPage::cancelCheque()
{
    if (m_detail->record().size() == 0)
        return;
    if (!widgets::ConfirmDialog::ask(this, {chequeText("cancelAsk.title"), chequeText("cancelAsk.message"),
                                            linkedNote("cancelAsk.linked"), chequeText("cancelAsk.confirm"),
                                            chequeText("cancelAsk.keep"),
                                            widgets::ConfirmDialog::Kind::Destructive}))
        return;
    const auto context = ledgerContext(m_context);
    const auto done = context
                          ? core::money::changeChequeStatus(m_context.adapter, *context, m_detail->chequeId(),
                                                            QStringLiteral("cancelled"))
                          : core::Result<bool>(context.error());
    if (done)
        m_context.toasts.show(*done ? chequeText("results.cancelledReversed")
                                    : chequeText("results.cancelled"),
                              shell::ToastOverlay::Kind::Success);
    else
        m_context.toasts.showError(done.error().is(core::ErrorCode::Failed)
                                       ? chequeText("results.cancelFailed")
                                       : done.error().message);
}

void ChequesPage::deleteCheque()
{
    // A copy, so the id and status checked here stay the same through the dialogs below.
    const host::Row cheque = m_detail->record();
    // Cleared cheques are refused, matching the edit lock in openForm().
    if (cheque.size() == 0 || cheque.value(u"status") == QLatin1String("cleared"))
        return;
    if (!widgets::ConfirmDialog::ask(this, {chequeText("delete.title"),
                                            chequeText("delete.message"),
                                            linkedNote("delete.linked"),
                                            chequeText("delete.confirm"),
                                            {},
                                            widgets::ConfirmDialog::Kind::Destructive}))
        return;
    const auto context = ledgerContext(m_context);
    if (!context) {
        m_context.toasts.showError(chequeText("delete.failed"));
        return;
    }
    const QString id = cheque.value(u"id").toString();
    // deleteWithTrash decides the forGood flag passed to deleteCheque. The second callback shows
    // its question as a destructive confirmation and returns the answer.
    const core::Status deleted = core::safety::deleteWithTrash(
        [&](bool forGood) { return core::money::deleteCheque(m_context.adapter, *context, id, forGood); },
        [this](const core::safety::DeleteForGoodQuestion& question) {
            return widgets::ConfirmDialog::ask(this, {question.title,
                                                      question.message,
                                                      {},
                                                      question.confirmText,
                                                      {},
                                                      widgets::ConfirmDialog::Kind::Destructive});
        });
    if (!deleted) {
        // Failed errors get the generic text. Any other code shows its own message.
        m_context.toasts.showError(deleted.error().is(core::ErrorCode::Failed) ? chequeText("delete.failed")
                                                                               : deleted.message());
        return;
    }
    m_context.toasts.show(chequeText("delete.done"), shell::ToastOverlay::Kind::Success);
    // Empties the pane once the cheque is gone.
    m_detail->setChequeId(QString());
}

} // namespace ui::money
