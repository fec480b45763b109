/*
 * Shows one party through a stacked layout whose page 0 is the choose prompt and page 1 the card
 * with its history. setCustomerId stores the id, points the LiveQuery at the party's row and fills
 * both parts at once. After that, the LiveQuery's rowsChanged reruns showRecord, the adapter's
 * changed signal reruns loadHistory, and a screen-format change reruns both so dates and money
 * follow the new format. m_rows keeps the history rows in table order, which openHistoryRow relies
 * on to map a table row to the route of its document.
 */
#include "customer_detail.h"

#include "core/clock.h"
#include "core/i18n/catalog.h"
#include "core/i18n/currency_format.h"
#include "core/i18n/date_format.h"
#include "core/identity/organisation_context.h"
#include "core/sales/party_queries.h"
#include "sales_text.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/shell/router.h"
#include "ui/widgets/amount_display.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/screen_format.h"
#include "ui/widgets/stat_cell.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui::sales {

namespace {

QString kindText(const QString& kind)
{
    // The kind is appended as it stands to the catalog key, so each kind needs a matching key
    // under customers:history.kinds.
    return core::i18n::text(QStringLiteral("customers:history.kinds.") + kind);
}

// "+" for the kinds that add to what the party owes from the business's side, as the history shows them.
QString kindSign(const QString& kind)
{
    static const QStringList plus = {QStringLiteral("sale"), QStringLiteral("payment-in"),
                                     QStringLiteral("purchase-return")};
    // Only these three kinds get "+"; every other kind, such as "purchase" or "payment-out", gets
    // the minus sign.
    return plus.contains(kind) ? QStringLiteral("+") : QStringLiteral("\u2212");
}

} // namespace

CustomerDetail::CustomerDetail(shell::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("customerDetail"));
    m_query = new shell::LiveQuery(m_context.adapter, this);
    connect(m_query, &shell::LiveQuery::rowsChanged, this, &CustomerDetail::showRecord);
    // Queued, so the history reloads on a later event-loop pass after the emitting write has
    // returned; the history is read straight from the adapter, not through the LiveQuery.
    connect(&m_context.adapter, &core::data::Adapter::changed, this, &CustomerDetail::loadHistory,
            Qt::QueuedConnection);
    widgets::onScreenFormatChange(this, [this] {
        showRecord();
        loadHistory();
    });

    m_prompt = new widgets::EmptyState(text("customers:detail.selectPrompt"), QString(), this);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("card"));
    m_name = new QLabel(card);
    m_name->setObjectName(QStringLiteral("cardTitle"));
    m_badge = new QLabel(card);
    m_badge->setObjectName(QStringLiteral("typeBadge"));
    m_inactive = new QLabel(text("customers:detail.inactive"), card);
    m_inactive->setObjectName(QStringLiteral("inactiveBadge"));
    m_edit = new QPushButton(text("customers:detail.edit"), card);
    m_edit->setObjectName(QStringLiteral("editContact"));
    m_delete = new QPushButton(text("customers:detail.delete"), card);
    m_delete->setObjectName(QStringLiteral("deleteContact"));
    m_delete->setProperty("destructive", true);
    // Only delete is gated by permission; edit is always shown.
    m_delete->setVisible(m_context.organisation.can(QStringLiteral("customers.delete")));
    connect(m_edit, &QPushButton::clicked, this, &CustomerDetail::editRequested);
    connect(m_delete, &QPushButton::clicked, this, &CustomerDetail::deleteRequested);

    m_balance = new widgets::StatCell(QString(), card);
    m_balance->setObjectName(QStringLiteral("detailBalance"));
    m_info = new QLabel(card);
    m_info->setObjectName(QStringLiteral("detailInfo"));
    m_info->setWordWrap(true);
    m_info->setTextFormat(Qt::PlainText);

    auto* paymentIn = new QPushButton(text("customers:detail.paymentIn"), card);
    paymentIn->setObjectName(QStringLiteral("paymentIn"));
    auto* paymentOut = new QPushButton(text("customers:detail.paymentOut"), card);
    paymentOut->setObjectName(QStringLiteral("paymentOut"));
    connect(paymentIn, &QPushButton::clicked, this,
            [this] { m_context.router.navigate(QStringLiteral("/sale/payment-in")); });
    connect(paymentOut, &QPushButton::clicked, this,
            [this] { m_context.router.navigate(QStringLiteral("/purchase/payment-out")); });

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(m_name, 1);
    titleRow->addWidget(m_badge);
    titleRow->addWidget(m_inactive);
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(m_edit);
    actionRow->addWidget(m_delete);
    actionRow->addStretch(1);
    auto* paymentRow = new QHBoxLayout;
    paymentRow->addWidget(paymentIn);
    paymentRow->addWidget(paymentOut);
    paymentRow->addStretch(1);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->addLayout(titleRow);
    cardLayout->addLayout(actionRow);
    cardLayout->addWidget(m_balance);
    cardLayout->addWidget(m_info);
    cardLayout->addLayout(paymentRow);

    auto* historyCard = new QFrame(this);
    historyCard->setObjectName(QStringLiteral("card"));
    auto* historyTitle = new QLabel(text("customers:history.title"), historyCard);
    historyTitle->setObjectName(QStringLiteral("cardTitle"));
    m_history = new QTableWidget(0, 5, historyCard);
    m_history->setObjectName(QStringLiteral("historyTable"));
    m_history->setHorizontalHeaderLabels(
        {text("customers:history.date"), text("customers:history.type"), text("customers:history.reference"),
         text("customers:history.amount"), text("customers:history.balance")});
    m_history->verticalHeader()->hide();
    m_history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_history->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_history->setSelectionMode(QAbstractItemView::SingleSelection);
    m_history->setShowGrid(false);
    m_history->setTabKeyNavigation(false);
    m_history->horizontalHeader()->setStretchLastSection(true);
    // The reference column takes spare width besides the stretched last column.
    m_history->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // Activation hands the row index to openHistoryRow, which checks it against m_rows.
    connect(m_history, &QTableWidget::cellActivated, this, [this](int row, int) { openHistoryRow(row); });
    m_noHistory = new widgets::EmptyState(text("customers:history.emptyTitle"),
                                          text("customers:history.emptyDescription"), historyCard);
    auto* historyLayout = new QVBoxLayout(historyCard);
    historyLayout->addWidget(historyTitle);
    historyLayout->addWidget(m_history, 1);
    historyLayout->addWidget(m_noHistory, 1);

    auto* detail = new QWidget(this);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(12);
    detailLayout->addWidget(card);
    detailLayout->addWidget(historyCard, 1);

    // Page order matters: setCustomerId and showRecord switch between index 0, the prompt, and
    // index 1, the detail.
    m_stack = new QStackedLayout(this);
    m_stack->addWidget(m_prompt);
    m_stack->addWidget(detail);
}

void CustomerDetail::setCustomerId(const QString& id)
{
    m_id = id;
    if (id.isEmpty()) {
        // An empty id clears the query and the row and shows the prompt; the table keeps its old
        // rows behind it, and loadHistory returns early while the id is empty.
        m_query->setQuery(QString());
        m_row = {};
        m_stack->setCurrentIndex(0);
        return;
    }
    const core::data::SqlQuery query =
        core::sales::customerByIdQuery(m_context.organisation.organisationId(), id);
    m_query->setQuery(query.sql, query.params);
    // Both run at once rather than waiting for a signal, so the card and history reflect the new
    // id immediately.
    showRecord();
    loadHistory();
}

void CustomerDetail::showRecord()
{
    // value(0) yields an empty row when the query found nothing, for example after the party was
    // deleted, and the prompt is shown then.
    m_row = m_query->rows().value(0);
    if (m_id.isEmpty() || (m_row.size() == 0)) {
        m_stack->setCurrentIndex(0);
        return;
    }
    m_stack->setCurrentIndex(1);
    m_name->setText(m_row.value(u"name").toString());
    const QString type = m_row.value(u"type").toString();
    m_badge->setText(type == QLatin1String("both")
                         ? text("customers:types.bothLong")
                         : core::i18n::text(QStringLiteral("customers:types.") + type));
    // Any value other than 1, including null, shows the Inactive badge.
    m_inactive->setVisible(m_row.value(u"is_active").toInt() != 1);
    const double balance = m_row.value(u"current_balance").toDouble();
    // Balances under half a cent either way count as settled and hide the cell: 0.004 hides it,
    // 0.005 shows it. A positive balance reads as to receive, any other as to pay, always shown as
    // its absolute value, so -250 shows 250 under the pay label.
    const bool owed = qAbs(balance) >= 0.005;
    m_balance->setVisible(owed);
    m_balance->setLabel(balance > 0 ? text("customers:detail.willReceive")
                                    : text("customers:detail.willPay"));
    m_balance->setAmount(qAbs(balance), widgets::screenFormat());

    QStringList lines;
    // Blank values are skipped so no empty labelled lines appear.
    auto add = [&](const char* label, const QString& value) {
        if (!value.trimmed().isEmpty())
            lines << text(label) + QStringLiteral(": ") + value;
    };
    add("customers:detail.phone", m_row.value(u"phone").toString());
    add("customers:detail.email", m_row.value(u"email").toString());
    QStringList address;
    // Non-blank parts are joined with commas: address "A", city blank, state "C" give "A, C".
    for (const char16_t* column : {u"address", u"city", u"state", u"zip_code"}) {
        const QString part = m_row.value(QStringView(column)).toString().trimmed();
        if (!part.isEmpty())
            address << part;
    }
    add("customers:detail.address", address.join(QStringLiteral(", ")));
    add("customers:detail.taxId", m_row.value(u"tax_id").toString());
    const double limit = m_row.value(u"credit_limit").toDouble();
    // The limit line appears only for a positive limit; zero or null leaves it out.
    if (limit > 0)
        add("customers:detail.creditLimit", widgets::screenMoney(limit));
    // m_info uses plain text, so stored values show literally rather than as markup.
    m_info->setText(lines.join(QLatin1Char('\n')));
}

void CustomerDetail::loadHistory()
{
    if (m_id.isEmpty())
        return;
    // The current date from core::Clock is passed with the party id, and each returned row carries
    // its overdue flag.
    const auto history = core::sales::partyTransactionHistory(
        m_context.adapter, m_context.organisation.organisationId(), m_id, core::Clock::today());
    // A failed read gives an empty list, which shows the empty state without an error message.
    m_rows = history ? *history : QList<core::sales::PartyHistoryRow>();
    const core::i18n::FormatSettings& settings = widgets::screenFormat();
    // The row count is set first, then every cell gets a new item, which the table takes ownership
    // of.
    m_history->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const core::sales::PartyHistoryRow& row = m_rows[r];
        QString type = kindText(row.kind);
        if (row.overdue)
            type += QStringLiteral(" \u00b7 ") + text("customers:history.overdue");
        // The cell order must follow the header labels: date, type, reference, signed amount,
        // running balance.
        const QString cells[] = {core::i18n::formatDate(row.date, settings.dateFormat), type, row.reference,
                                 kindSign(row.kind) + core::i18n::formatCurrency(row.amount, settings),
                                 core::i18n::formatCurrency(row.balance, settings)};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns 3 and 4 hold money and are right-aligned.
            if (c >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The overdue mark is drawn in a fixed colour on the type cell only.
            if (c == 1 && row.overdue)
                item->setData(Qt::ForegroundRole, QColor(QStringLiteral("#dc2626")));
            m_history->setItem(r, c, item);
        }
    }
    m_history->resizeColumnsToContents();
    // The table and the empty state are swapped so exactly one of them is visible.
    m_history->setVisible(!m_rows.isEmpty());
    m_noHistory->setVisible(m_rows.isEmpty());
}

void CustomerDetail::openHistoryRow(int row)
{
    // Rows outside m_rows, such as -1, are ignored.
    if (row < 0 || row >= m_rows.size())
        return;
    const core::sales::PartyHistoryRow& entry = m_rows[row];
    const QString id = entry.id;
    // Sales and purchases open by invoiceId, payments and credit notes by id; any other kind,
    // including "purchase-return", opens the returns list without an id.
    if (entry.kind == QLatin1String("sale"))
        m_context.router.navigate(QStringLiteral("/sale/invoices?invoiceId=") + id);
    else if (entry.kind == QLatin1String("purchase"))
        m_context.router.navigate(QStringLiteral("/purchase/invoices?invoiceId=") + id);
    else if (entry.kind == QLatin1String("payment-in"))
        m_context.router.navigate(QStringLiteral("/sale/payment-in?id=") + id);
    else if (entry.kind == QLatin1String("payment-out"))
        m_context.router.navigate(QStringLiteral("/purchase/payment-out?id=") + id);
    else if (entry.kind == QLatin1String("credit-note"))
        m_context.router.navigate(QStringLiteral("/sale/credit-notes?id=") + id);
    else
        m_context.router.navigate(QStringLiteral("/purchase/returns"));
}

} // namespace ui::sales
