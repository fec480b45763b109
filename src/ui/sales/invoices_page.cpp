/*
 * Builds the sale invoices page: header, filters, three totals cells, the count, and the windowed
 * list beside the detail. Each filter change rebuilds the list query and the totals query from one
 * InvoiceFilter and one "today", so list, count and figures agree. The totals come from a
 * LiveQuery, which calls updateFigures whenever its rows change. The detail's signals lead to the
 * form or to modal dialogs, and the detail is refreshed after each one closes. The location's
 * parameters can open an invoice or the new-invoice form when the page is built.
 */
#include "invoices_page.h"

#include "core/clock.h"
#include "core/identity/organisation_context.h"
#include "core/sales/sale_invoices.h"
#include "invoice_delete_dialog.h"
#include "invoice_detail.h"
#include "invoice_form.h"
#include "invoice_list.h"
#include "invoice_payment_dialog.h"
#include "invoice_return_dialog.h"
#include "invoice_ui.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/shell/location.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/list_detail_splitter.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/screen_date_edit.h"
#include "ui/widgets/search_box.h"
#include "ui/widgets/stat_cell.h"
#include "ui/widgets/windowed_query_model.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ui::sales {

namespace {

// Sentinel meaning "no date". It is each filter edit's minimum, it shows as the special value
// text, and dateOf turns it into an empty bound.
const QDate kAnyDate(2000, 1, 1);

QDateEdit* filterDate(QWidget* parent, const QString& name)
{
    auto* edit = new QDateEdit(parent);
    widgets::followScreenDateFormat(edit);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setMinimumDate(kAnyDate);
    edit->setSpecialValueText(itext(QStringLiteral("page.anyDate")));
    // Starting at the minimum makes the edit show the "any date" text until a real date is picked.
    edit->setDate(kAnyDate);
    return edit;
}

QString dateOf(const QDateEdit* edit)
{
    // Any other date goes into the filter as an ISO string, for example 2024-03-05 as
    // "2024-03-05".
    return edit->date() == kAnyDate ? QString() : edit->date().toString(Qt::ISODate);
}

} // namespace

InvoicesPage::InvoicesPage(shell::AppContext& context, const shell::Location& location, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("invoicesPage"));
    setAttribute(Qt::WA_StyledBackground);

    auto* header = new widgets::PageHeader(itext(QStringLiteral("page.title")),
                                           itext(QStringLiteral("page.description")), this);
    m_new = header->addButton(itext(QStringLiteral("page.newInvoice")), true);
    m_new->setObjectName(QStringLiteral("newInvoice"));
    connect(m_new, &QPushButton::clicked, this, [this] { openForm(false); });

    m_search = new widgets::SearchBox(this);
    m_search->setMinimumWidth(120);
    m_search->setPlaceholderText(itext(QStringLiteral("page.search")));
    m_status = new QComboBox(this);
    m_status->setObjectName(QStringLiteral("statusFilter"));
    m_status->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_status->setMinimumContentsLength(8);
    m_status->addItem(itext(QStringLiteral("page.allStatus")), QString());
    // The item data holds the raw status key, which filter() reads. The "all" entry carries an
    // empty string, so no status narrowing is applied.
    for (const char* status : {"unpaid", "paid", "partial", "overdue", "cancelled", "returned"})
        m_status->addItem(invoiceStatusText(QLatin1String(status)), QLatin1String(status));
    m_from = filterDate(this, QStringLiteral("fromDate"));
    m_to = filterDate(this, QStringLiteral("toDate"));
    m_from->setToolTip(itext(QStringLiteral("page.from")));
    m_to->setToolTip(itext(QStringLiteral("page.to")));
    // Every filter control goes through applyFilter, which replaces the list and totals queries
    // together.
    connect(m_search, &widgets::SearchBox::searchChanged, this, &InvoicesPage::applyFilter);
    connect(m_status, &QComboBox::currentIndexChanged, this, &InvoicesPage::applyFilter);
    connect(m_from, &QDateEdit::dateChanged, this, &InvoicesPage::applyFilter);
    connect(m_to, &QDateEdit::dateChanged, this, &InvoicesPage::applyFilter);
    // Search on its own row, the status and dates under it, so the page fits a narrow window.
    auto* filters = new QGridLayout;
    filters->setSpacing(8);
    filters->addWidget(m_search, 0, 0, 1, 5);
    filters->addWidget(m_status, 1, 0);
    filters->addWidget(new QLabel(itext(QStringLiteral("page.from")), this), 1, 1);
    filters->addWidget(m_from, 1, 2);
    filters->addWidget(new QLabel(itext(QStringLiteral("page.to")), this), 1, 3);
    filters->addWidget(m_to, 1, 4);
    filters->setColumnStretch(0, 2);
    filters->setColumnStretch(2, 1);
    filters->setColumnStretch(4, 1);
    for (QWidget* box :
         {static_cast<QWidget*>(m_status), static_cast<QWidget*>(m_from), static_cast<QWidget*>(m_to)})
        box->setMinimumWidth(90);

    m_revenue = new widgets::StatCell(itext(QStringLiteral("page.totalRevenue")), this);
    m_paid = new widgets::StatCell(itext(QStringLiteral("page.paid")), this);
    m_unpaid = new widgets::StatCell(itext(QStringLiteral("page.unpaid")), this);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    for (widgets::StatCell* cell : {m_revenue, m_paid, m_unpaid}) {
        cell->setMinimumWidth(80);
        figures->addWidget(cell);
    }

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("invoiceCount"));
    m_list = new InvoiceList(m_context.adapter, this);
    m_empty = new widgets::EmptyState(itext(QStringLiteral("page.noneTitle")),
                                      itext(QStringLiteral("page.noneText")));
    m_empty->setAction(itext(QStringLiteral("page.create")));
    connect(m_empty, &widgets::EmptyState::actionTriggered, this, [this] { openForm(false); });
    m_list->setEmptyWidget(m_empty);

    m_detail = new InvoiceDetail(m_context, this);
    m_detail->setMinimumWidth(260);
    m_list->setMinimumWidth(180);
    connect(m_list, &widgets::ListView::currentRowChanged, this,
            [this] { m_detail->setInvoiceId(m_list->currentRecord().value(u"id").toString()); });
    connect(m_detail, &InvoiceDetail::editRequested, this, [this] { openForm(true); });
    connect(m_detail, &InvoiceDetail::deleteRequested, this, &InvoicesPage::openDelete);
    connect(m_detail, &InvoiceDetail::paymentRequested, this, &InvoicesPage::recordPayment);
    connect(m_detail, &InvoiceDetail::statusRequested, this, &InvoicesPage::changeStatus);

    auto* listColumn = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listColumn);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_count);
    listLayout->addWidget(m_list, 1);
    auto* split = new widgets::ListDetailSplitter(listColumn, m_detail, this);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(header);
    layout->addLayout(filters);
    layout->addLayout(figures);
    layout->addWidget(split, 1);

    m_figures = new shell::LiveQuery(m_context.adapter, this);
    connect(m_figures, &shell::LiveQuery::rowsChanged, this, &InvoicesPage::updateFigures);
    // A screen format change only reformats the figures already fetched; the query is not rerun.
    widgets::onScreenFormatChange(this, [this] { updateFigures(); });
    connect(m_list->listModel(), &widgets::WindowedQueryModel::countChanged, this,
            [this](int count) { m_count->setText(iplural(QStringLiteral("page.count"), double(count))); });
    // Must run after m_list, m_figures and m_empty exist, because it sets their queries and texts.
    // It also gives the list its first query.
    applyFilter();

    setTabOrder(m_search, m_status);
    setTabOrder(m_status, m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_list);
    const QString opened = location.search.value(QStringLiteral("invoiceId"));
    if (!opened.isEmpty())
        m_detail->setInvoiceId(opened);
    if (location.search.contains(QStringLiteral("new")))
        QTimer::singleShot(0, this, [this] { openForm(false); });
}

core::sales::InvoiceFilter InvoicesPage::filter() const
{
    core::sales::InvoiceFilter filter;
    filter.search = m_search->query();
    filter.status = m_status->currentData().toString();
    filter.dateFrom = dateOf(m_from);
    filter.dateTo = dateOf(m_to);
    // The list follows the branch being viewed, which may differ from the write branch used by
    // saleContext.
    filter.viewedBranch = m_context.organisation.readBranch();
    return filter;
}

void InvoicesPage::applyFilter()
{
    const QString business = m_context.organisation.organisationId();
    const core::sales::InvoiceFilter current = filter();
    // One "today" is passed to both queries so they judge date-dependent status on the same day.
    const QDate today = core::Clock::today();
    m_list->listModel()->setQuery(core::sales::invoiceListQuery(business, current, today));
    const core::data::SqlQuery totals = core::sales::invoiceTotalsQuery(business, current, today);
    m_figures->setQuery(totals.sql, totals.params);
    // Any active filter switches the empty state to the "not found" texts and removes its create
    // action. An empty string for the action hides it there.
    const bool narrowed = !current.search.isEmpty() || !current.status.isEmpty() ||
                          !current.dateFrom.isEmpty() || !current.dateTo.isEmpty();
    m_empty->setTitle(
        itext(narrowed ? QStringLiteral("page.notFoundTitle") : QStringLiteral("page.noneTitle")));
    m_empty->setText(itext(narrowed ? QStringLiteral("page.notFoundText") : QStringLiteral("page.noneText")));
    m_empty->setAction(narrowed ? QString() : itext(QStringLiteral("page.create")));
    // Sets the count right away from the model's row count; afterwards the countChanged connection
    // keeps it current.
    m_count->setText(iplural(QStringLiteral("page.count"), double(m_list->listModel()->rowCount())));
    updateFigures();
}

void InvoicesPage::updateFigures()
{
    // value(0) avoids indexing past the end when the totals query has not returned a row yet.
    const host::Row row = m_figures->rows().value(0);
    const core::i18n::FormatSettings& settings = widgets::screenFormat();
    m_revenue->setAmount(row.value(u"revenue").toDouble(), settings);
    m_paid->setAmount(row.value(u"paid").toDouble(), settings);
    m_unpaid->setAmount(row.value(u"unpaid").toDouble(), settings);
}

void InvoicesPage::openForm(bool editing)
{
    QString id;
    if (editing) {
        // Editing with no invoice loaded in the detail does nothing. An empty id opens the form
        // for a new invoice.
        if (m_detail->record().size() == 0)
            return;
        id = m_detail->invoiceId();
    }
    InvoiceForm form(m_context, id, this);
    // Only an accepted save that reports an id moves the detail to that invoice and reloads it.
    if (form.exec() == QDialog::Accepted && !form.savedId().isEmpty()) {
        m_detail->setInvoiceId(form.savedId());
        m_detail->refresh();
    }
}

void InvoicesPage::changeStatus(const QString& status)
{
    const host::Row& row = m_detail->record();
    const QString current = row.value(u"status").toString();
    // Does nothing when no invoice is loaded or the choice equals the stored status.
    if (row.size() == 0 || status == current)
        return;
    const bool closed = current == QLatin1String("cancelled") || current == QLatin1String("returned");
    // A due above half a cent counts as still owed. Example: amount_due 12.50 on an unpaid invoice
    // opens the payment dialog, while 0.004 goes straight to the status update. Closed invoices
    // skip the dialog.
    if (status == QLatin1String("paid") && row.value(u"amount_due").toDouble() > 0.005 && !closed) {
        recordPayment();
        return;
    }
    // Returned is never set directly; only the return dialog performs the return.
    if (status == QLatin1String("returned")) {
        openReturn();
        return;
    }
    const auto sale = saleContext(m_context);
    // A missing sale context becomes a failed Status, so it goes through the same reporting as a
    // failed update.
    const core::Status done =
        sale ? core::sales::updateInvoiceStatus(m_context.adapter, *sale, m_detail->invoiceId(), status)
             : core::Status(sale.error());
    if (done)
        m_context.toasts.show(itext(QStringLiteral("toasts.statusUpdated"),
                                    {{QStringLiteral("status"), invoiceStatusText(status)}}),
                              shell::ToastOverlay::Kind::Success);
    else if (done.error().is(core::ErrorCode::Refused) || done.error().is(core::ErrorCode::Invalid))
        m_context.toasts.showError(done.message()); // a refusal says why (paid follows the payments)
    else
        m_context.toasts.showError(itext(QStringLiteral("toasts.statusFailed")));
    // Runs after success and failure alike, so the detail and its status menu show what is
    // actually stored.
    m_detail->refresh();
}

void InvoicesPage::recordPayment()
{
    if (m_detail->record().size() == 0)
        return;
    InvoicePaymentDialog dialog(m_context, m_detail->record(), this);
    // The dialog's result is ignored and the detail reloaded anyway, since a payment may have been
    // recorded before it closed.
    dialog.exec();
    m_detail->refresh();
}

void InvoicesPage::openReturn()
{
    if (m_detail->record().size() == 0)
        return;
    InvoiceReturnDialog dialog(m_context, m_detail->record(), m_detail->lineCount(), this);
    dialog.exec();
    m_detail->refresh();
}

void InvoicesPage::openDelete()
{
    // Without the documents.delete permission the request is silently ignored.
    if (m_detail->record().size() == 0 || !m_context.organisation.can(QStringLiteral("documents.delete")))
        return;
    InvoiceDeleteDialog dialog(m_context, m_detail->record(), m_detail->lineCount(), m_detail->paymentCount(),
                               this);
    // Clearing the id empties the detail, because the deleted invoice can no longer be loaded.
    if (dialog.exec() == QDialog::Accepted)
        m_detail->setInvoiceId(QString());
}

} // namespace ui::sales
