/*
 * The estimates page: a filtered, sorted list of estimates beside a detail pane, with three money
 * figures above them. The search, status and sort boxes all run applyFilter, which builds the list
 * query and wraps that same SQL in a sum query, so the figures cover exactly the rows the list
 * shows. Choosing a row loads it into the detail pane. The pane's edit, delete, status and convert
 * requests come back here, and each handler first checks that the pane holds a record. A location
 * with estimateId shows that estimate, and one with "new" opens the form once the page is built.
 */
#include "estimates_page.h"

#include "core/clock.h"
#include "core/identity/organisation_context.h"
#include "core/safety/delete_with_trash.h"
#include "core/sales/estimates.h"
#include "estimate_convert.h"
#include "estimate_detail.h"
#include "estimate_form.h"
#include "estimate_ui.h"
#include "invoice_ui.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/shell/location.h"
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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ui::sales {

namespace {

// The list of the page: number, status (with "Expiring Soon"), party (with the branch), date, "Valid
// until: <date>" (not for converted ones), total and items.
widgets::ListView* estimateList(core::data::Adapter& adapter, QWidget* parent)
{
    auto* list = new widgets::ListView(adapter, parent);
    list->setObjectName(QStringLiteral("estimateList"));
    list->setKeyField(QStringLiteral("id"));
    widgets::ListColumn number = widgets::ListColumn::text(itext(QStringLiteral("page.number")),
                                                           QStringLiteral("estimate_number"), 100);
    widgets::ListColumn status =
        widgets::ListColumn::text(itext(QStringLiteral("page.status")), QStringLiteral("status"), 110);
    // The shown status is worked out from the stored status, valid_until and today's date each
    // time the cell is formatted. An expired estimate shows the "expired" label whatever its
    // stored status, and one that is expiring soon gets the suffix after a middle dot.
    status.format = [](const host::Row& row) {
        const QString stored = row.value(u"status").toString();
        const QString until = row.value(u"valid_until").toString();
        const QDate today = core::Clock::today();
        QString shown = estimateStatusText(
            core::sales::isEstimateExpired(stored, until, today) ? QStringLiteral("expired") : stored);
        if (core::sales::isEstimateExpiringSoon(stored, until, today))
            shown += QStringLiteral("  \u00b7  ") + etext(QStringLiteral("page.expiringSoon"));
        return shown;
    };
    widgets::ListColumn party =
        widgets::ListColumn::text(itext(QStringLiteral("page.party")), QStringLiteral("customer_name"));
    // The branch is added only when the row has one, so estimates with no branch show the bare
    // customer name.
    party.format = [](const host::Row& row) {
        QString shown = row.value(u"customer_name").toString();
        const QString branch = row.value(u"branch_name").toString();
        if (!branch.isEmpty())
            shown += QStringLiteral("  \u00b7  ") + branch;
        return shown;
    };
    widgets::ListColumn valid = widgets::ListColumn::text(etext(QStringLiteral("form.validUntil")),
                                                          QStringLiteral("valid_until"), 150);
    // Converted estimates leave this cell empty, because their validity date no longer applies
    // once they have been converted.
    valid.format = [](const host::Row& row) {
        if (row.value(u"status").toString() == QLatin1String("converted"))
            return QString();
        return etext(QStringLiteral("page.validUntil"),
                     {{QStringLiteral("date"), widgets::screenDate(row.value(u"valid_until").toString())}});
    };
    widgets::ListColumn items =
        widgets::ListColumn::text(etext(QStringLiteral("form.items")), QStringLiteral("item_count"), 70);
    // The count is passed as a double so that eplural can pick the plural form, for example "1
    // item" or "3 items".
    items.format = [](const host::Row& row) {
        return eplural(QStringLiteral("page.items"), row.value(u"item_count").toDouble());
    };
    // The columns appear in this order, with the date column placed between the party and the
    // validity date.
    list->setColumns(
        {number, status, party,
         widgets::ListColumn::date(itext(QStringLiteral("page.date")), QStringLiteral("date"), 90), valid,
         widgets::ListColumn::amount(itext(QStringLiteral("page.total")), QStringLiteral("total"), 90),
         items});
    return list;
}

} // namespace

EstimatesPage::EstimatesPage(shell::AppContext& context, const shell::Location& location, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("estimatesPage"));
    setAttribute(Qt::WA_StyledBackground);

    auto* header = new widgets::PageHeader(etext(QStringLiteral("page.title")),
                                           etext(QStringLiteral("page.subtitle")), this);
    m_new = header->addButton(etext(QStringLiteral("page.new")), true);
    m_new->setObjectName(QStringLiteral("newEstimate"));
    connect(m_new, &QPushButton::clicked, this, [this] { openForm(false); });

    m_search = new widgets::SearchBox(this);
    m_search->setMinimumWidth(120);
    m_search->setPlaceholderText(etext(QStringLiteral("page.search")));
    m_status = new QComboBox(this);
    m_status->setObjectName(QStringLiteral("statusFilter"));
    // The "All" entry carries empty data. filter() passes that on as an empty status, and
    // applyFilter does not count it as narrowing the list.
    m_status->addItem(etext(QStringLiteral("page.allStatus")), QString());
    for (const char* status : {"draft", "sent", "accepted", "rejected", "expired", "converted"})
        m_status->addItem(estimateStatusText(QLatin1String(status)), QLatin1String(status));
    m_sort = new QComboBox(this);
    m_sort->setObjectName(QStringLiteral("sortBox"));
    // Sorting by date carries empty data, which is the default. The other entries pass "valid",
    // "amount" or "party" on as EstimateFilter.sort.
    m_sort->addItem(etext(QStringLiteral("page.sortDate")), QString());
    m_sort->addItem(etext(QStringLiteral("page.sortValid")), QStringLiteral("valid"));
    m_sort->addItem(etext(QStringLiteral("page.sortAmount")), QStringLiteral("amount"));
    m_sort->addItem(etext(QStringLiteral("page.sortParty")), QStringLiteral("party"));
    // Any change in search, status or sort rebuilds both the list and the figures through
    // applyFilter.
    connect(m_search, &widgets::SearchBox::searchChanged, this, &EstimatesPage::applyFilter);
    connect(m_status, &QComboBox::currentIndexChanged, this, &EstimatesPage::applyFilter);
    connect(m_sort, &QComboBox::currentIndexChanged, this, &EstimatesPage::applyFilter);
    auto* filters = new QHBoxLayout;
    filters->setSpacing(8);
    filters->addWidget(m_search, 3);
    filters->addWidget(m_status, 1);
    filters->addWidget(m_sort, 1);

    m_totalValue = new widgets::StatCell(etext(QStringLiteral("page.totalValue")), this);
    m_pending = new widgets::StatCell(etext(QStringLiteral("page.pending")), this);
    m_accepted = new widgets::StatCell(etext(QStringLiteral("page.accepted")), this);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    for (widgets::StatCell* cell : {m_totalValue, m_pending, m_accepted}) {
        cell->setMinimumWidth(80);
        figures->addWidget(cell);
    }

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("estimateCount"));
    m_list = estimateList(m_context.adapter, this);
    m_empty = new widgets::EmptyState(etext(QStringLiteral("page.emptyTitle")),
                                      etext(QStringLiteral("page.emptyText")));
    m_empty->setAction(etext(QStringLiteral("page.emptyCreate")));
    // The empty state's action opens a new estimate, just like the header button. applyFilter
    // hides this action while the list is narrowed.
    connect(m_empty, &widgets::EmptyState::actionTriggered, this, [this] { openForm(false); });
    m_list->setEmptyWidget(m_empty);

    m_detail = new EstimateDetail(m_context, this);
    m_detail->setMinimumWidth(260);
    m_list->setMinimumWidth(180);
    // When the list has no current record, the id read here is empty, and that clears the detail
    // pane.
    connect(m_list, &widgets::ListView::currentRowChanged, this,
            [this] { m_detail->setEstimateId(m_list->currentRecord().value(u"id").toString()); });
    connect(m_detail, &EstimateDetail::editRequested, this, [this] { openForm(true); });
    connect(m_detail, &EstimateDetail::deleteRequested, this, &EstimatesPage::openDelete);
    connect(m_detail, &EstimateDetail::statusRequested, this, &EstimatesPage::changeStatus);
    connect(m_detail, &EstimateDetail::convertRequested, this, &EstimatesPage::convert);

    auto* listColumn = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listColumn);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_count);
    listLayout->addWidget(m_list, 1);
    // The list and the detail pane share the width in a 3:2 ratio.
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

    // The figures come from a live query of their own. They are redrawn when its rows change and
    // again when the screen's number format changes.
    m_figures = new shell::LiveQuery(m_context.adapter, this);
    connect(m_figures, &shell::LiveQuery::rowsChanged, this, &EstimatesPage::updateFigures);
    widgets::onScreenFormatChange(this, [this] { updateFigures(); });
    // The count label follows the model's count as rows load. applyFilter also sets it straight
    // away from rowCount.
    connect(m_list->listModel(), &widgets::WindowedQueryModel::countChanged, this,
            [this](int count) { m_count->setText(eplural(QStringLiteral("page.count"), double(count))); });
    // The queries are set before an estimate from the location is opened, so the list and figures
    // are ready by then.
    applyFilter();

    setTabOrder(m_search, m_status);
    setTabOrder(m_status, m_sort);
    setTabOrder(m_sort, m_list);
    // An estimateId in the location only opens the detail pane. It does not select the matching
    // row in the list.
    const QString opened = location.search.value(QStringLiteral("estimateId"));
    if (!opened.isEmpty())
        m_detail->setEstimateId(opened);
    // The zero-delay timer opens the form after the constructor returns and the event loop runs,
    // so that exec() does not block the building of the page.
    if (location.search.contains(QStringLiteral("new")))
        QTimer::singleShot(0, this, [this] { openForm(false); });
}

// The filter is scoped to the branch the organisation context currently reads. The business itself
// is added in applyFilter.
core::sales::EstimateFilter EstimatesPage::filter() const
{
    core::sales::EstimateFilter filter;
    filter.search = m_search->query();
    filter.status = m_status->currentData().toString();
    filter.sort = m_sort->currentData().toString();
    filter.viewedBranch = m_context.organisation.readBranch();
    return filter;
}

void EstimatesPage::applyFilter()
{
    const QString business = m_context.organisation.organisationId();
    const core::sales::EstimateFilter current = filter();
    // The list query is built once, then used for the list and again, wrapped, for the figures.
    const core::data::SqlQuery query = core::sales::estimateListQuery(business, current);
    m_list->listModel()->setQuery(query);
    // The figures over the same estimates.
    m_figures->setQuery(
        QStringLiteral("SELECT COALESCE(SUM(total), 0) AS total_value, "
                       "COALESCE(SUM(CASE WHEN status = 'sent' THEN total END), 0) AS pending, "
                       "COALESCE(SUM(CASE WHEN status = 'accepted' THEN total END), 0) AS accepted "
                       "FROM (") +
            query.sql + QLatin1Char(')'),
        query.params);
    // Only a search or a status choice counts as narrowing. Sort order alone keeps the "no
    // estimates yet" texts and the create action.
    const bool narrowed = !current.search.isEmpty() || !current.status.isEmpty();
    m_empty->setTitle(
        etext(narrowed ? QStringLiteral("page.noneFoundTitle") : QStringLiteral("page.emptyTitle")));
    m_empty->setText(
        etext(narrowed ? QStringLiteral("page.noneFoundText") : QStringLiteral("page.emptyText")));
    m_empty->setAction(narrowed ? QString() : etext(QStringLiteral("page.emptyCreate")));
    m_count->setText(eplural(QStringLiteral("page.count"), double(m_list->listModel()->rowCount())));
    updateFigures();
}

void EstimatesPage::updateFigures()
{
    // Before the figures query returns rows, value(0) gives an empty row, so all three figures
    // show as 0.
    const host::Row row = m_figures->rows().value(0);
    const core::i18n::FormatSettings& settings = widgets::screenFormat();
    m_totalValue->setAmount(row.value(u"total_value").toDouble(), settings);
    m_pending->setAmount(row.value(u"pending").toDouble(), settings);
    m_accepted->setAmount(row.value(u"accepted").toDouble(), settings);
}

// An edit needs a loaded record, while a new estimate passes an empty id. After a save, the detail
// pane moves to the saved estimate; on cancel, nothing changes.
void EstimatesPage::openForm(bool editing)
{
    QString id;
    if (editing) {
        if (m_detail->record().size() == 0)
            return;
        id = m_detail->estimateId();
    }
    EstimateForm form(m_context, id, this);
    if (form.exec() == QDialog::Accepted && !form.savedId().isEmpty())
        m_detail->setEstimateId(form.savedId());
}

void EstimatesPage::changeStatus(const QString& status)
{
    if (m_detail->record().size() == 0)
        return;
    // When no sale context is available, its error becomes the status, and that case falls through
    // to the generic failure toast.
    const auto sale = saleContext(m_context);
    const core::Status done =
        sale ? core::sales::updateEstimateStatus(m_context.adapter, *sale, m_detail->estimateId(), status)
             : core::Status(sale.error());
    if (done) {
        // Any status other than "sent" or "accepted" gets the rejected message, so this mapping
        // assumes the pane only asks for these three statuses.
        const QString key = status == QLatin1String("sent")       ? QStringLiteral("detail.sent")
                            : status == QLatin1String("accepted") ? QStringLiteral("detail.acceptedDone")
                                                                  : QStringLiteral("detail.rejectedDone");
        m_context.toasts.show(etext(key), shell::ToastOverlay::Kind::Success);
    } else if (done.error().is(core::ErrorCode::Refused)) {
        m_context.toasts.showError(done.message());
    } else {
        m_context.toasts.showError(etext(QStringLiteral("detail.statusFailed")));
    }
    // The pane is refreshed whether or not the change succeeded, so it always shows the stored
    // status.
    m_detail->refresh();
}

void EstimatesPage::convert()
{
    if (m_detail->record().size() == 0)
        return;
    // The conversion is handed off along with the header and lines the detail pane already holds.
    convertEstimate(m_context, this, m_detail->record(), m_detail->lines());
}

void EstimatesPage::openDelete()
{
    // Without a loaded record or the documents.delete permission, this returns silently and shows
    // no message.
    if (m_detail->record().size() == 0 || !m_context.organisation.can(QStringLiteral("documents.delete")))
        return;
    // The user is asked first, in a destructive dialog that names the trash. Cancelling leaves the
    // estimate untouched.
    if (!widgets::ConfirmDialog::ask(this, {etext(QStringLiteral("detail.delete")),
                                            etext(QStringLiteral("detail.deleteText")),
                                            itext(QStringLiteral("delete.trash")),
                                            etext(QStringLiteral("detail.deleteConfirm")),
                                            {},
                                            widgets::ConfirmDialog::Kind::Destructive}))
        return;
    const auto sale = saleContext(m_context);
    if (!sale) {
        m_context.toasts.showError(etext(QStringLiteral("detail.deleteFailed")));
        return;
    }
    const QString id = m_detail->estimateId();
    // deleteWithTrash chooses the forGood flag for each deleteEstimate call. The second callback
    // shows the question it passes and answers whether the user confirmed deleting for good.
    const core::Status deleted = core::safety::deleteWithTrash(
        [&](bool forGood) { return core::sales::deleteEstimate(m_context.adapter, *sale, id, forGood); },
        [this](const core::safety::DeleteForGoodQuestion& question) {
            return widgets::ConfirmDialog::ask(this, {question.title,
                                                      question.message,
                                                      {},
                                                      question.confirmText,
                                                      {},
                                                      widgets::ConfirmDialog::Kind::Destructive});
        });
    if (!deleted) {
        // Refused and NotFound errors show the core message. Any other error shows the generic
        // delete failure text.
        m_context.toasts.showError(deleted.error().is(core::ErrorCode::Refused) ||
                                           deleted.error().is(core::ErrorCode::NotFound)
                                       ? deleted.message()
                                       : etext(QStringLiteral("detail.deleteFailed")));
        return;
    }
    m_context.toasts.show(etext(QStringLiteral("detail.deleted")), shell::ToastOverlay::Kind::Success);
    // After a successful delete, the detail pane is cleared so it no longer shows the removed
    // estimate.
    m_detail->setEstimateId(QString());
}

} // namespace ui::sales
