/*
 * Lists the payments received, using a windowed list model and a separate live query for the
 * totals. Both are rebuilt from one filter read from the search box, mode, date range and sort
 * boxes. Each filter change runs applyFilter, which sets both queries, switches the empty state
 * between "none yet" and "not found" wording, and refreshes the count and the figures. The list's
 * current row drives the detail pane, and the detail's edit and delete requests come back to
 * openForm and deletePayment, which act on the record the detail holds. The filter widgets sit in
 * a grid that arrange rebuilds when the width crosses a threshold.
 */
#include "payment_in_page.h"

#include "core/identity/organisation_context.h"
#include "core/safety/delete_with_trash.h"
#include "core/sales/payments_in.h"
#include "payment_in_detail.h"
#include "payment_ui.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/shell/location.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/list_detail_splitter.h"
#include "ui/widgets/list_view.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/screen_date_edit.h"
#include "ui/widgets/screen_format.h"
#include "ui/widgets/search_box.h"
#include "ui/widgets/stat_cell.h"
#include "ui/widgets/windowed_query_model.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace ui::payments {

namespace {

// Sentinel for "no date chosen". It is also the edit's minimum date, so the edit shows its special
// "any date" text there, and dateOf turns it into an empty string.
const QDate kNoDate(2000, 1, 1);

// Builds a date edit that starts on the sentinel, so it reads "any date" until a date is picked;
// stepping back to the minimum clears it again.
QDateEdit* optionalDate(const QString& name, QWidget* parent)
{
    auto* edit = new QDateEdit(parent);
    widgets::followScreenDateFormat(edit);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setMinimumDate(kNoDate);
    edit->setSpecialValueText(paytext("page.anyDate"));
    edit->setDate(kNoDate);
    return edit;
}

// Gives ISO yyyy-MM-dd text, or an empty string when the edit is on the sentinel, which filter()
// passes on as an empty bound.
QString dateOf(const QDateEdit* edit)
{
    return edit->date() == kNoDate ? QString() : edit->date().toString(Qt::ISODate);
}

} // namespace

PaymentInPage::PaymentInPage(shell::AppContext& context, const shell::Location& location, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("paymentInPage"));
    setAttribute(Qt::WA_StyledBackground);

    auto* header = new widgets::PageHeader(paytext("page.title"), paytext("page.description"), this);
    m_record = header->addButton(paytext("page.record"), true);
    m_record->setObjectName(QStringLiteral("recordPayment"));
    connect(m_record, &QPushButton::clicked, this, [this] { openForm(false); });

    m_search = new widgets::SearchBox(this);
    m_search->setPlaceholderText(paytext("page.search"));
    m_search->setMinimumWidth(140);
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("modeFilter"));
    // The "all modes" item carries an empty string as its data, so filter() sets an empty
    // paymentMode; every other item carries a key from paymentModes.
    m_mode->addItem(paytext("page.allModes"), QString());
    for (const QString& mode : paymentModes())
        m_mode->addItem(modeText(mode), mode);
    m_from = optionalDate(QStringLiteral("fromDate"), this);
    m_from->setToolTip(paytext("page.from"));
    m_to = optionalDate(QStringLiteral("toDate"), this);
    m_to->setToolTip(paytext("page.to"));
    m_sort = new QComboBox(this);
    m_sort->setObjectName(QStringLiteral("sortBox"));
    // The default order carries empty data, leaving the order to paymentPageQuery; the other items
    // pass "amount" or "party".
    m_sort->addItem(paytext("page.sort.date"), QString());
    m_sort->addItem(paytext("page.sort.amount"), QStringLiteral("amount"));
    m_sort->addItem(paytext("page.sort.party"), QStringLiteral("party"));
    for (QComboBox* box : {m_mode, m_sort}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
    }
    // Every filter change reruns both queries, including each step of a date edit.
    connect(m_search, &widgets::SearchBox::searchChanged, this, &PaymentInPage::applyFilter);
    connect(m_mode, &QComboBox::currentIndexChanged, this, &PaymentInPage::applyFilter);
    connect(m_sort, &QComboBox::currentIndexChanged, this, &PaymentInPage::applyFilter);
    connect(m_from, &QDateEdit::dateChanged, this, &PaymentInPage::applyFilter);
    connect(m_to, &QDateEdit::dateChanged, this, &PaymentInPage::applyFilter);
    m_filterGrid = new QGridLayout;
    m_filterGrid->setSpacing(8);

    m_total = new widgets::StatCell(paytext("figures.total"), this);
    m_cash = new widgets::StatCell(paytext("figures.cash"), this);
    m_bank = new widgets::StatCell(paytext("figures.bank"), this);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    figures->addWidget(m_total);
    figures->addWidget(m_cash);
    figures->addWidget(m_bank);
    // m_perRow starts at 0, so this first call always places the five filters; they must already
    // exist here.
    arrange();

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("paymentCount"));
    m_list = new widgets::ListView(m_context.adapter, this);
    m_list->setObjectName(QStringLiteral("paymentList"));
    m_list->setKeyField(QStringLiteral("id"));
    widgets::ListColumn receipt =
        widgets::ListColumn::text(paytext("list.receipt"), QStringLiteral("receipt_number"), 170);
    // Shows the receipt number and mode text, plus the branch name when there is one, separated by
    // middle dots.
    receipt.format = [](const host::Row& row) {
        QString text = row.value(u"receipt_number").toString() + QStringLiteral("  \u00b7  ") +
                       modeText(row.value(u"payment_mode").toString());
        const QString branch = row.value(u"branch_name").toString();
        if (!branch.isEmpty())
            text += QStringLiteral("  \u00b7  ") + branch;
        return text;
    };
    widgets::ListColumn customer =
        widgets::ListColumn::text(paytext("list.customer"), QStringLiteral("customer_name"));
    // Starts with the customer name and adds the invoice and reference parts only when they are
    // non-empty; the tooltip reuses this formatter, so the full text stays readable when the
    // column is narrow.
    customer.format = [](const host::Row& row) {
        QStringList parts{row.value(u"customer_name").toString()};
        const QString invoice = row.value(u"invoice_number").toString();
        if (!invoice.isEmpty())
            parts << paytext("list.invoice", {{QStringLiteral("number"), invoice}});
        const QString reference = row.value(u"reference_number").toString();
        if (!reference.isEmpty())
            parts << paytext("list.ref", {{QStringLiteral("number"), reference}});
        return parts.join(QStringLiteral("  \u00b7  "));
    };
    customer.toolTip = customer.format;
    widgets::ListColumn date = widgets::ListColumn::text(paytext("list.date"), QStringLiteral("date"), 150);
    // Appends the time taken from created_at only when timeText returns something.
    date.format = [](const host::Row& row) -> QString {
        const QString time = timeText(row.value(u"created_at").toString());
        return dateText(row.value(u"date").toString()) +
               (time.isEmpty() ? QString() : QStringLiteral("  ") + time);
    };
    m_list->setColumns({receipt, customer, date,
                        widgets::ListColumn::amount(paytext("list.amount"), QStringLiteral("amount"), 120)});
    m_empty = new widgets::EmptyState(paytext("empty.noneTitle"), paytext("empty.noneText"));
    // The empty state's action opens a new form; applyFilter drops the action label while the list
    // is narrowed.
    connect(m_empty, &widgets::EmptyState::actionTriggered, this, [this] { openForm(false); });
    m_list->setEmptyWidget(m_empty);

    m_detail = new PaymentInDetail(m_context, this);
    m_detail->setMinimumWidth(280);
    m_list->setMinimumWidth(200);
    // The detail follows the list selection.
    connect(m_list, &widgets::ListView::currentRowChanged, this,
            [this] { m_detail->setPaymentId(m_list->currentRecord().value(u"id").toString()); });
    // Activating a row edits whatever the detail currently holds, which currentRowChanged has set
    // to that row.
    connect(m_list, &widgets::ListView::rowActivated, this, [this] { openForm(true); });
    connect(m_detail, &PaymentInDetail::editRequested, this, [this] { openForm(true); });
    connect(m_detail, &PaymentInDetail::deleteRequested, this, &PaymentInPage::deletePayment);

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
    layout->addLayout(m_filterGrid);
    layout->addLayout(figures);
    layout->addWidget(split, 1);

    // The figures query runs beside the list model; new rows and screen format changes both redraw
    // the three cells.
    m_figures = new shell::LiveQuery(m_context.adapter, this);
    connect(m_figures, &shell::LiveQuery::rowsChanged, this, &PaymentInPage::updateFigures);
    widgets::onScreenFormatChange(this, [this] { updateFigures(); });
    // Keeps the count in step with the windowed model as its count changes; applyFilter also sets
    // it straight away from rowCount.
    connect(m_list->listModel(), &widgets::WindowedQueryModel::countChanged, this, [this](int count) {
        m_count->setText(core::i18n::pluralText(QStringLiteral("sales:paymentIn.page.count"), double(count)));
    });
    applyFilter();

    setTabOrder(m_search, m_mode);
    setTabOrder(m_mode, m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_sort);
    setTabOrder(m_sort, m_list);
    // An id in the address opens that payment in the detail without selecting a list row.
    const QString opened = location.search.value(QStringLiteral("id"));
    if (!opened.isEmpty())
        m_detail->setPaymentId(opened);
}

core::sales::PaymentPageFilter PaymentInPage::filter() const
{
    core::sales::PaymentPageFilter filter;
    filter.search = m_search->query();
    filter.paymentMode = m_mode->currentData().toString();
    filter.dateFrom = dateOf(m_from);
    filter.dateTo = dateOf(m_to);
    // The viewed branch limits both the list and the figures to that branch.
    filter.viewedBranch = m_context.organisation.readBranch();
    filter.sort = m_sort->currentData().toString();
    return filter;
}

void PaymentInPage::applyFilter()
{
    const QString business = m_context.organisation.organisationId();
    const core::sales::PaymentPageFilter current = filter();
    m_list->listModel()->setQuery(core::sales::paymentPageQuery(business, current));
    const auto figures = core::sales::paymentFiguresQuery(business, current);
    m_figures->setQuery(figures.sql, figures.params);
    // The order and the branch do not count as narrowing, so with only those set the empty state
    // still invites recording the first payment.
    const bool narrowed = !current.search.isEmpty() || !current.paymentMode.isEmpty() ||
                          !current.dateFrom.isEmpty() || !current.dateTo.isEmpty();
    m_empty->setTitle(narrowed ? paytext("empty.notFoundTitle") : paytext("empty.noneTitle"));
    m_empty->setText(narrowed ? paytext("empty.notFoundText") : paytext("empty.noneText"));
    // Passes an empty action text when the list is narrowed, and the record label otherwise.
    m_empty->setAction(narrowed ? QString() : paytext("page.record"));
    m_count->setText(core::i18n::pluralText(QStringLiteral("sales:paymentIn.page.count"),
                                            double(m_list->listModel()->rowCount())));
    // Shows the figures query's current rows at once; rowsChanged calls this again when new rows
    // arrive.
    updateFigures();
}

void PaymentInPage::updateFigures()
{
    const host::Row row = m_figures->rows().value(0);
    const core::i18n::FormatSettings& settings = widgets::screenFormat();
    m_total->setAmount(row.value(u"total").toDouble(), settings);
    m_cash->setAmount(row.value(u"cash").toDouble(), settings);
    m_bank->setAmount(row.value(u"bank").toDouble(), settings);
}

void PaymentInPage::arrange()
{
    // One row of filters, or two on a narrow window.
    const int perRow = width() < 900 ? 3 : 5;
    // Returns when the band is unchanged, so resizing within one band does not rebuild the grid.
    if (perRow == m_perRow)
        return;
    m_perRow = perRow;
    const QList<QWidget*> filters = {m_search, m_mode, m_from, m_to, m_sort};
    for (QWidget* filter : filters)
        m_filterGrid->removeWidget(filter);
    // At a width of 800, perRow is 3: search, mode and from go in row 0, columns 0 to 2, and to
    // and sort go in row 1, columns 0 and 1.
    for (int i = 0; i < filters.size(); ++i)
        m_filterGrid->addWidget(filters.at(i), i / perRow, i % perRow);
    // The search column stretches 3 and each other used column 1; columns past perRow (3 and 4 on
    // a narrow window) get 0, so they take no space.
    for (int column = 0; column < 5; ++column)
        m_filterGrid->setColumnStretch(column, column < perRow ? (column == 0 ? 3 : 1) : 0);
}

void PaymentInPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void PaymentInPage::openForm(bool editing)
{
    PaymentInFormDialog::Options options;
    if (editing) {
        // Editing does nothing when the detail shows no record. For a locked payment it shows the
        // lock label's text as an error toast instead of opening the form.
        if (m_detail->record().size() == 0)
            return;
        if (m_detail->isLocked()) {
            m_context.toasts.showError(m_detail->lockLabel()->text());
            return;
        }
        options.paymentId = m_detail->paymentId();
    }
    openForm(options);
}

void PaymentInPage::openForm(const PaymentInFormDialog::Options& options)
{
    PaymentInFormDialog dialog(m_context, options, this);
    // The detail moves to the saved payment only when the dialog was accepted with an id; a cancel
    // leaves it as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.savedId().isEmpty())
        m_detail->setPaymentId(dialog.savedId());
}

void PaymentInPage::deletePayment()
{
    const host::Row payment = m_detail->record();
    // Returns silently when no payment is shown or the user lacks the documents.delete permission.
    if (payment.size() == 0 || !m_context.organisation.can(QStringLiteral("documents.delete")))
        return;
    const QString invoice = payment.value(u"invoice_number").toString();
    // Whether the payment is linked comes from invoice_id; the message quotes invoice_number.
    const bool linked = !payment.value(u"invoice_id").toString().isEmpty();
    const bool agreed = widgets::ConfirmDialog::ask(
        this, {paytext("delete.title"),
               linked ? paytext("delete.linked") : paytext("delete.unlinked"),
               linked ? paytext("delete.invoiceLink") + QStringLiteral(": ") + invoice +
                            QStringLiteral("  \u00b7  ") + paytext("delete.reversed")
                      : QString(),
               paytext("delete.confirm"),
               {},
               widgets::ConfirmDialog::Kind::Destructive});
    if (!agreed)
        return;
    // Without a payment context nothing is deleted and the generic failure toast is shown.
    const auto context = paymentContext(m_context);
    if (!context) {
        m_context.toasts.showError(paytext("delete.failed"));
        return;
    }
    const QString id = payment.value(u"id").toString();
    // deleteWithTrash receives the delete call, parameterised by forGood, and a callback that puts
    // its DeleteForGoodQuestion to the user in a destructive confirm dialog and returns the
    // answer.
    const core::Status deleted = core::safety::deleteWithTrash(
        [&](bool forGood) { return core::sales::deletePayment(m_context.adapter, *context, id, forGood); },
        [this](const core::safety::DeleteForGoodQuestion& question) {
            return widgets::ConfirmDialog::ask(this, {question.title,
                                                      question.message,
                                                      {},
                                                      question.confirmText,
                                                      {},
                                                      widgets::ConfirmDialog::Kind::Destructive});
        });
    if (!deleted) {
        // A plain Failed error shows the stock failure text; any other error shows its own
        // message.
        m_context.toasts.showError(deleted.error().is(core::ErrorCode::Failed) ? paytext("delete.failed")
                                                                               : deleted.message());
        return;
    }
    m_context.toasts.show(paytext("delete.done"), shell::ToastOverlay::Kind::Success);
    // Clears the detail, since the payment it showed is gone.
    m_detail->setPaymentId(QString());
}

} // namespace ui::payments
