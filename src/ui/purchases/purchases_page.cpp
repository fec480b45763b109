/*
 * The purchases screen: a filter row (search, status, supplier, sort) drives both the windowed
 * purchase list and a live figures query, and applyFilter rebuilds the two together whenever a
 * filter changes. Picking a list row loads that purchase into the detail pane. The pane's requests
 * (edit, delete, payment, receive, close rest, status change) are routed to dialogs and core
 * operations here, and most of them end by refreshing or reloading the pane. Setting the status to
 * paid while money is still due, to ordered, or to received goes to its own dialog rather than a
 * plain status update. The stat cells and the filter widgets share one grid shape, four per row or
 * two rows of two, chosen by window width.
 */
#include "purchases_page.h"

#include "core/clock.h"
#include "core/identity/organisation_context.h"
#include "core/purchases/close_rest.h"
#include "core/purchases/purchase_operations.h"
#include "purchase_delete_dialog.h"
#include "purchase_detail.h"
#include "purchase_form_dialog.h"
#include "purchase_payment_dialog.h"
#include "purchase_receipt_dialog.h"
#include "purchase_ui.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/shell/location.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/list_detail_splitter.h"
#include "ui/widgets/list_view.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/party_picker.h"
#include "ui/widgets/screen_date_edit.h"
#include "ui/widgets/search_box.h"
#include "ui/widgets/stat_cell.h"
#include "ui/widgets/windowed_query_model.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace ui::purchases {

PurchasesPage::PurchasesPage(shell::AppContext& context, const shell::Location& location, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("purchasesPage"));
    setAttribute(Qt::WA_StyledBackground);
    // Read once here for the supplier picker; applyFilter reads the organisation id again on every
    // run.
    const QString business = m_context.organisation.organisationId();

    auto* header = new widgets::PageHeader(ptext("page.title"), ptext("page.description"), this);
    m_new = header->addButton(ptext("page.newPurchase"), true);
    m_new->setObjectName(QStringLiteral("newPurchase"));
    // openForm(false) passes an empty id to the form, which is the new-purchase case; the
    // empty-state action below does the same.
    connect(m_new, &QPushButton::clicked, this, [this] { openForm(false); });

    m_search = new widgets::SearchBox(this);
    m_search->setPlaceholderText(ptext("page.search"));
    m_status = new QComboBox(this);
    m_status->setObjectName(QStringLiteral("statusFilter"));
    // The empty data value means no status filter; applyFilter also counts an empty status as not
    // narrowing the list.
    m_status->addItem(ptext("page.allStatuses"), QString());
    for (const QString& status : core::purchases::purchaseStatuses())
        m_status->addItem(statusText(status), status);
    // Overdue is appended as its own choice after the statuses from purchaseStatuses; like them,
    // its data value reaches the queries as filter.status.
    m_status->addItem(statusText(QStringLiteral("overdue")), QStringLiteral("overdue"));
    m_supplier = new widgets::PartyPicker(m_context.adapter, business, QStringLiteral("supplier"), this);
    m_supplier->setMinimumWidth(120);
    m_supplier->setPlaceholderText(ptext("page.allSuppliers"));
    m_sort = new QComboBox(this);
    m_sort->setObjectName(QStringLiteral("sortBox"));
    // Date order carries empty data, so filter().sort is empty for it.
    m_sort->addItem(ptext("page.sort.date"), QString());
    m_sort->addItem(ptext("page.sort.number"), QStringLiteral("number"));
    m_sort->addItem(ptext("page.sort.amount"), QStringLiteral("amount"));
    m_sort->addItem(ptext("page.sort.supplier"), QStringLiteral("supplier"));
    connect(m_search, &widgets::SearchBox::searchChanged, this, &PurchasesPage::applyFilter);
    connect(m_status, &QComboBox::currentIndexChanged, this, &PurchasesPage::applyFilter);
    connect(m_sort, &QComboBox::currentIndexChanged, this, &PurchasesPage::applyFilter);
    connect(m_supplier, &widgets::PartyPicker::chosen, this, &PurchasesPage::applyFilter);
    // The filter follows the picker's chosen row, not its text. Emptying the text while a supplier
    // is still chosen clears that choice and reruns the filter. Emptying it with no choice held
    // does nothing.
    connect(m_supplier, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && m_supplier->current().size() != 0) {
            m_supplier->clearChoice();
            applyFilter();
        }
    });
    // Both combo boxes may shrink to about eight characters so they still fit a two-column grid on
    // a narrow window.
    for (QComboBox* box : {m_status, m_sort}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
    }
    m_search->setMinimumWidth(140);
    m_filterGrid = new QGridLayout;
    m_filterGrid->setSpacing(8);

    m_total = new widgets::StatCell(ptext("figures.total"), this);
    m_paid = new widgets::StatCell(ptext("figures.paid"), this);
    m_pending = new widgets::StatCell(ptext("figures.pending"), this);
    m_returned = new widgets::StatCell(ptext("figures.returned"), this);
    m_figureGrid = new QGridLayout;
    m_figureGrid->setSpacing(12);
    // arrangeFigures places both the stat cells and the filter widgets in their grids, so every
    // filter widget has to exist before this call.
    arrangeFigures();

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("purchaseCount"));
    m_list = new widgets::ListView(m_context.adapter, this);
    m_list->setObjectName(QStringLiteral("purchaseList"));
    // The id column is the key; currentRecord().value("id") below is how a selected row becomes
    // the detail pane's purchase.
    m_list->setKeyField(QStringLiteral("id"));
    widgets::ListColumn number =
        widgets::ListColumn::text(ptext("list.number"), QStringLiteral("invoice_number"), 200);
    // Partly received purchases get a dot-separated badge after the invoice number; other rows
    // show the number alone.
    number.format = [](const host::Row& row) {
        QString text = row.value(u"invoice_number").toString();
        if (row.value(u"partly_received").toInt() == 1)
            text += QStringLiteral("  \u00b7  ") + ptext("badges.partlyReceived");
        return text;
    };
    widgets::ListColumn supplier =
        widgets::ListColumn::text(ptext("list.supplier"), QStringLiteral("customer_name"));
    // Joins the supplier name, the supplier's own reference and the branch with a middle dot and
    // skips the empty parts. A row with no reference and a branch shows only "name · branch".
    supplier.format = [](const host::Row& row) {
        QString text = row.value(u"customer_name").toString();
        const QString reference = row.value(u"supplier_invoice_number").toString();
        if (!reference.isEmpty())
            text += QStringLiteral("  \u00b7  ") +
                    ptext("list.reference", {{QStringLiteral("reference"), reference}});
        const QString branch = row.value(u"branch_name").toString();
        if (!branch.isEmpty())
            text += QStringLiteral("  \u00b7  ") + branch;
        return text;
    };
    widgets::ListColumn status =
        widgets::ListColumn::text(ptext("list.status"), QStringLiteral("display_status"), 110);
    // Shows the words for display_status, while the due column below tests the stored status.
    status.format = [](const host::Row& row) { return statusText(row.value(u"display_status").toString()); };
    widgets::ListColumn due =
        widgets::ListColumn::amount(ptext("list.due"), QStringLiteral("amount_due"), 150);
    // Left blank when the amount due is within 0.005 of zero, when the purchase is cancelled or
    // returned, or when the due amount equals the total. With a total of 100, a due of 100 shows
    // nothing and a due of 40 shows the due text for 40.
    due.format = [](const host::Row& row) {
        const double amount = row.value(u"amount_due").toDouble();
        const QString state = row.value(u"status").toString();
        if (amount <= 0.005 || state == QLatin1String("cancelled") || state == QLatin1String("returned") ||
            std::abs(amount - row.value(u"total").toDouble()) < 0.005)
            return QString();
        return ptext("detail.due", {{QStringLiteral("amount"), money(amount)}});
    };
    m_list->setColumns({number, supplier,
                        widgets::ListColumn::date(ptext("list.date"), QStringLiteral("date"), 110), status,
                        widgets::ListColumn::amount(ptext("list.total"), QStringLiteral("total"), 130), due});
    // Starts with the "none yet" wording; applyFilter swaps in the "not found" wording and removes
    // the create action whenever a filter narrows the list.
    m_empty = new widgets::EmptyState(ptext("empty.noneTitle"), ptext("empty.noneText"));
    m_empty->setAction(ptext("empty.create"));
    connect(m_empty, &widgets::EmptyState::actionTriggered, this, [this] { openForm(false); });
    m_list->setEmptyWidget(m_empty);

    m_detail = new PurchaseDetail(m_context, this);
    m_detail->setMinimumWidth(260);
    m_list->setMinimumWidth(200);
    // The detail pane follows the list's current row; a record without an id gives the pane an
    // empty id.
    connect(m_list, &widgets::ListView::currentRowChanged, this,
            [this] { m_detail->setPurchaseId(m_list->currentRecord().value(u"id").toString()); });
    connect(m_detail, &PurchaseDetail::editRequested, this, [this] { openForm(true); });
    connect(m_detail, &PurchaseDetail::deleteRequested, this, &PurchasesPage::openDeleteDialog);
    connect(m_detail, &PurchaseDetail::paymentRequested, this, &PurchasesPage::recordPayment);
    connect(m_detail, &PurchaseDetail::receiveRequested, this, &PurchasesPage::receive);
    connect(m_detail, &PurchaseDetail::closeRestRequested, this, &PurchasesPage::closeRest);
    connect(m_detail, &PurchaseDetail::statusRequested, this, &PurchasesPage::changeStatus);

    auto* listColumn = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listColumn);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_count);
    listLayout->addWidget(m_list, 1);
    // The list and the detail pane share the width 3 to 2.
    auto* split = new widgets::ListDetailSplitter(listColumn, m_detail, this);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(header);
    layout->addLayout(m_filterGrid);
    layout->addLayout(m_figureGrid);
    layout->addWidget(split, 1);

    // The figures come from a separate live query. Its rowsChanged signal and any screen-format
    // change both redraw the stat cells.
    m_figures = new shell::LiveQuery(m_context.adapter, this);
    connect(m_figures, &shell::LiveQuery::rowsChanged, this, &PurchasesPage::updateFigures);
    widgets::onScreenFormatChange(this, [this] { updateFigures(); });
    // Keeps the count label current as the windowed model reports its count; applyFilter also
    // writes the label straight after it changes the query.
    connect(m_list->listModel(), &widgets::WindowedQueryModel::countChanged, this, [this](int count) {
        m_count->setText(core::i18n::pluralText(QStringLiteral("purchases:page.count"), double(count)));
    });
    // Runs once so the list, figures and empty state reflect the initial filter before the page
    // shows.
    applyFilter();

    setTabOrder(m_search, m_status);
    setTabOrder(m_status, m_supplier);
    setTabOrder(m_supplier, m_sort);
    setTabOrder(m_sort, m_list);
    // The location can open a given purchase and, separately, ask for a new one. The zero-delay
    // timer opens the form after the constructor has returned and the event loop runs.
    const QString opened = location.search.value(QStringLiteral("invoiceId"));
    if (!opened.isEmpty())
        m_detail->setPurchaseId(opened);
    if (location.search.contains(QStringLiteral("new")))
        QTimer::singleShot(0, this, [this] { openForm(false); });
}

// Gathers the filter from the widgets, except the branch, which comes from the organisation's read
// branch. No chosen supplier gives an empty supplier id.
core::purchases::PurchaseFilter PurchasesPage::filter() const
{
    core::purchases::PurchaseFilter filter;
    filter.search = m_search->query();
    filter.status = m_status->currentData().toString();
    filter.supplierId = m_supplier->current().value(u"id").toString();
    filter.branchId = m_context.organisation.readBranch();
    filter.sort = m_sort->currentData().toString();
    return filter;
}

// Both queries get the same filter and the same today, so the list and the figures always describe
// one set of purchases for the current day.
void PurchasesPage::applyFilter()
{
    const QString business = m_context.organisation.organisationId();
    const core::purchases::PurchaseFilter current = filter();
    const QDate today = core::Clock::today();
    m_list->listModel()->setQuery(core::purchases::purchaseListQuery(business, current, today));
    const core::data::SqlQuery figures = core::purchases::purchaseFiguresQuery(business, current, today);
    m_figures->setQuery(figures.sql, figures.params);
    // Only search, status and supplier count as narrowing; sort and branch leave the "none yet"
    // wording in place.
    const bool narrowed =
        !current.search.isEmpty() || !current.status.isEmpty() || !current.supplierId.isEmpty();
    m_empty->setTitle(narrowed ? ptext("empty.notFoundTitle") : ptext("empty.noneTitle"));
    m_empty->setText(narrowed ? ptext("empty.notFoundText") : ptext("empty.noneText"));
    m_empty->setAction(narrowed ? QString() : ptext("empty.create"));
    m_count->setText(core::i18n::pluralText(QStringLiteral("purchases:page.count"),
                                            double(m_list->listModel()->rowCount())));
    // Redraws the figures from the rows the live query holds right now; rowsChanged redraws them
    // again once the new query answers.
    updateFigures();
}

void PurchasesPage::arrangeFigures()
{
    // Four in a row, or two rows of two on a narrow window.
    const int perRow = width() < 980 ? 2 : 4;
    // An unchanged count returns early, so ordinary resizes don't pull the widgets out of the
    // grids and put them back.
    if (perRow == m_figuresPerRow)
        return;
    m_figuresPerRow = perRow;
    const QList<widgets::StatCell*> cells = {m_total, m_paid, m_pending, m_returned};
    for (widgets::StatCell* cell : cells)
        m_figureGrid->removeWidget(cell);
    // Item i goes to row i / perRow, column i % perRow; with two per row the fourth cell (i = 3)
    // lands at row 1, column 1.
    for (int i = 0; i < cells.size(); ++i)
        m_figureGrid->addWidget(cells.at(i), i / perRow, i % perRow);
    const QList<QWidget*> filters = {m_search, m_status, m_supplier, m_sort};
    for (QWidget* filter : filters)
        m_filterGrid->removeWidget(filter);
    for (int i = 0; i < filters.size(); ++i)
        m_filterGrid->addWidget(filters.at(i), i / perRow, i % perRow);
    // In one row of four, the search column gets stretch 3 and the others get 1. With two per row,
    // columns 0 and 1 get 1 and columns 2 and 3 get 0, so the unused columns take no space.
    for (int column = 0; column < 4; ++column)
        m_filterGrid->setColumnStretch(column, column < perRow ? (perRow == 4 && column == 0 ? 3 : 1) : 0);
}

void PurchasesPage::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, so width() already gives the new size when arrangeFigures reads
    // it.
    QWidget::resizeEvent(event);
    arrangeFigures();
}

void PurchasesPage::updateFigures()
{
    // rows().value(0) yields a default row when the query has no rows, so every figure then reads
    // as zero.
    const host::Row row = m_figures->rows().value(0);
    const core::i18n::FormatSettings& settings = widgets::screenFormat();
    m_total->setAmount(row.value(u"total").toDouble(), settings);
    m_paid->setAmount(row.value(u"paid").toDouble(), settings);
    m_pending->setAmount(row.value(u"pending").toDouble(), settings);
    m_returned->setAmount(row.value(u"returned").toDouble(), settings);
}

// Editing works on the purchase in the detail pane and stops when none is loaded. A partly
// received purchase can't be edited: it gets an error toast instead of the form. Creating passes
// an empty id. When the form is accepted with a saved id, the pane moves to that purchase.
void PurchasesPage::openForm(bool editing)
{
    QString id;
    if (editing) {
        const host::Row& row = m_detail->record();
        if (row.size() == 0)
            return;
        if (row.value(u"partly_received").toInt() == 1) {
            m_context.toasts.showError(ptext("receipt.editWhilePartly"));
            return;
        }
        id = row.value(u"id").toString();
    }
    PurchaseFormDialog dialog(m_context, id, this);
    if (dialog.exec() == QDialog::Accepted && !dialog.savedId().isEmpty())
        m_detail->setPurchaseId(dialog.savedId());
}

// A missing record or an unchanged status ends here before anything runs. Paid with more than
// 0.005 still due on a purchase that isn't cancelled or returned opens the payment dialog. Ordered
// asks for a delivery date, and received runs the receipt flow. Every other status is written
// directly. The refresh at the end covers all of these branches.
void PurchasesPage::changeStatus(const QString& status)
{
    const host::Row& row = m_detail->record();
    const QString current = row.value(u"status").toString();
    if (row.size() == 0 || status == current)
        return;
    const bool closed = current == QLatin1String("cancelled") || current == QLatin1String("returned");
    if (status == QLatin1String("paid") && row.value(u"amount_due").toDouble() > 0.005 && !closed) {
        recordPayment();
    } else if (status == QLatin1String("ordered")) {
        confirmOrder();
    } else if (status == QLatin1String("received")) {
        receive();
    } else {
        // A missing author becomes an error result of the same type, so one toast path reports
        // both failures. A Failed code gets the generic wording; any other error shows its own
        // message.
        const auto context = purchaseContext(m_context);
        const auto done = context
                              ? core::purchases::updateInvoiceStatus(m_context.adapter, *context,
                                                                     row.value(u"id").toString(), status)
                              : core::Result<std::optional<core::purchases::ReceiveOutcome>>(context.error());
        if (done)
            m_context.toasts.show(ptext("toasts.statusChanged"), shell::ToastOverlay::Kind::Success);
        else
            m_context.toasts.showError(done.error().is(core::ErrorCode::Failed) ? ptext("toasts.statusFailed")
                                                                                : done.error().message);
    }
    m_detail->refresh();
}

// Asks for an expected delivery date, seven days from today by default, and stores it as an ISO
// date. Cancel leaves the status unchanged. changeStatus refreshes the pane after this returns.
void PurchasesPage::confirmOrder()
{
    QDialog ask(this);
    ask.setObjectName(QStringLiteral("confirmOrderDialog"));
    ask.setWindowTitle(ptext("order.title"));
    auto* question = new QLabel(ptext("order.question"), &ask);
    question->setWordWrap(true);
    auto* date = new QDateEdit(core::Clock::today().addDays(7), &ask);
    widgets::followScreenDateFormat(date);
    date->setCalendarPopup(true);
    date->setObjectName(QStringLiteral("expectedDelivery"));
    auto* form = new QFormLayout;
    form->addRow(ptext("form.expectedDelivery"), date);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
    buttons->button(QDialogButtonBox::Ok)->setText(ptext("order.confirm"));
    connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    auto* layout = new QVBoxLayout(&ask);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(question);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (ask.exec() != QDialog::Accepted)
        return;
    // A missing author and a failed update both make done false, and both show the same generic
    // failure toast.
    const auto context = purchaseContext(m_context);
    core::purchases::StatusOptions options;
    options.expectedDeliveryDate = date->date().toString(Qt::ISODate);
    const bool done =
        context && core::purchases::updateInvoiceStatus(m_context.adapter, *context, m_detail->purchaseId(),
                                                        QStringLiteral("ordered"), options);
    if (done)
        m_context.toasts.show(ptext("order.confirmed"), shell::ToastOverlay::Kind::Success);
    else
        m_context.toasts.showError(ptext("order.failed"));
}

// Runs the receipt flow for the loaded purchase. The payment dialog opens only when goods were
// received and the flow reports the mark-as-paid choice. The pane is refreshed either way.
void PurchasesPage::receive()
{
    if (m_detail->record().size() == 0)
        return;
    PurchaseReceiptFlow flow(m_context, m_detail->purchaseId(), this);
    if (flow.run() && flow.markAsPaid())
        recordPayment();
    m_detail->refresh();
}

void PurchasesPage::recordPayment()
{
    if (m_detail->record().size() == 0)
        return;
    // The payment dialog gets the loaded record, and the pane is refreshed whatever the dialog's
    // result.
    PurchasePaymentDialog dialog(m_context, m_detail->record(), this);
    dialog.exec();
    m_detail->refresh();
}

void PurchasesPage::closeRest()
{
    // Previews the totals first; if the preview fails, an error toast shows and the user is never
    // asked.
    const auto figures = core::purchases::previewCloseRest(
        m_context.adapter, m_context.organisation.organisationId(), m_detail->purchaseId());
    if (!figures) {
        m_context.toasts.showError(ptext("close.failed"));
        return;
    }
    // The confirmation shows the previewed total and the amount due, and its button reuses the
    // detail pane's close-rest label.
    const bool agreed = widgets::ConfirmDialog::ask(
        this, {ptext("close.title"), ptext("close.message"),
               ptext("close.figures", {{QStringLiteral("total"), money(figures->total)},
                                       {QStringLiteral("due"), money(figures->amountDue)}}),
               ptext("detail.closeRest")});
    if (!agreed)
        return;
    const auto context = purchaseContext(m_context);
    // A missing author takes the same error path as a failed close: a Failed code gets the generic
    // wording, any other error its own message.
    const core::Status done =
        context ? core::purchases::closeRest(m_context.adapter, *context, m_detail->purchaseId())
                : core::Status(context.error());
    if (done)
        m_context.toasts.show(ptext("close.done"), shell::ToastOverlay::Kind::Success);
    else
        m_context.toasts.showError(done.error().is(core::ErrorCode::Failed) ? ptext("close.failed")
                                                                            : done.message());
    m_detail->refresh();
}

void PurchasesPage::openDeleteDialog()
{
    // Deleting a purchase takes documents.delete, whatever asked for the dialog.
    if (m_detail->record().size() == 0 || !m_context.organisation.can(QStringLiteral("documents.delete")))
        return;
    // The dialog does the deleting; when it is accepted, the pane is given an empty id, so it no
    // longer shows the deleted purchase.
    PurchaseDeleteDialog dialog(m_context, m_detail->record(), this);
    if (dialog.exec() == QDialog::Accepted)
        m_detail->setPurchaseId(QString());
}

} // namespace ui::purchases
