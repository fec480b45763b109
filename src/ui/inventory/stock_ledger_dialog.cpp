/*
 * Builds a read-only modal table of one item's stock ledger. The constructor loads the entries
 * once through loadStockLedger for the current organisation and item, then fills one row per entry
 * in the order the loader returns them. kindText and statusTone turn each entry's kind and status
 * into display text and a tone, and inline rules pick the reference, price and balance text. A
 * failed load shows the error label and leaves the table with no rows. The empty hint appears only
 * when the load succeeded with zero entries.
 */
#include "stock_ledger_dialog.h"

#include "core/data/adapter.h"
#include "core/i18n/currency_format.h"
#include "core/i18n/date_format.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/stock_ledger.h"
#include "core/inventory/stock_numbers.h"
#include "inventory_text.h"
#include "ui/shell/app_context.h"
#include "ui/widgets/screen_format.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui::inventory {

namespace {

// Maps each ledger kind to its translated label through the "ledger.types.*" keys.
QString kindText(core::inventory::LedgerEntry::Kind kind)
{
    using Kind = core::inventory::LedgerEntry::Kind;
    switch (kind) {
    case Kind::Purchase:
        return invText("ledger.types.purchase");
    case Kind::Sale:
        return invText("ledger.types.sale");
    case Kind::SalesReturn:
        return invText("ledger.types.salesReturn");
    case Kind::Adjusted:
        return invText("ledger.types.adjusted");
    case Kind::Moved:
        return invText("ledger.types.moved");
    case Kind::SupplierReturn:
        return invText("ledger.types.supplierReturn");
    case Kind::Opening:
        return invText("ledger.types.opening");
    }
    // Reached only for a value the switch does not name, such as an integer cast to Kind; the Type
    // cell is then blank.
    return QString();
}

// The tone of a status badge: success, primary, error or neutral.
QString statusTone(const QString& status)
{
    // The comparison is exact and case-sensitive, so "Paid" or an empty status falls through to
    // "muted". The tone is stored on the Status cell and chooses its text colour.
    if (status == QLatin1String("paid") || status == QLatin1String("approved") ||
        status == QLatin1String("completed"))
        return QStringLiteral("positive");
    if (status == QLatin1String("partial"))
        return QStringLiteral("primary");
    if (status == QLatin1String("overdue"))
        return QStringLiteral("negative");
    return QStringLiteral("muted");
}

} // namespace

StockLedgerDialog::StockLedgerDialog(shell::AppContext& context, const QString& itemId, const QString& name,
                                     bool product, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("stockLedgerDialog"));
    setModal(true);
    const QString titleText = invText("ledger.title", {{QStringLiteral("name"), name}});
    setWindowTitle(titleText);
    auto* title = new QLabel(titleText, this);
    title->setObjectName(QStringLiteral("cardTitle"));
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("ledgerTable"));
    // The nine columns must match the Column enum in the header (Date through Batch) and the order
    // of the header labels below, because cells are placed by enum value.
    m_table->setColumnCount(9);
    m_table->setHorizontalHeaderLabels(
        {invText("ledger.date"), invText("ledger.type"), invText("ledger.reference"), invText("ledger.party"),
         invText("ledger.quantity"), invText("ledger.price"), invText("ledger.status"),
         invText("ledger.balance"), invText("ledger.batch")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Balance is hidden whenever product is false. Its cells are still filled, so the column can
    // be shown without reloading.
    m_table->setColumnHidden(Balance, !product);

    const core::i18n::FormatSettings& settings = widgets::screenFormat();
    const core::Result<QList<core::inventory::LedgerEntry>> entries =
        core::inventory::loadStockLedger(context.adapter, context.organisation.organisationId(), itemId);
    // A failed Result leaves the row count at 0. The message is appended after the translated
    // prefix with one space between them.
    if (!entries) {
        m_error->setText(invText("ledger.loadFailed") + QLatin1Char(' ') + entries.error().message);
        m_error->show();
    } else {
        // The row count is set before filling, so setItem always targets a row that exists.
        m_table->setRowCount(int(entries->size()));
        int row = 0;
        for (const core::inventory::LedgerEntry& entry : *entries) {
            using Kind = core::inventory::LedgerEntry::Kind;
            // Captures row by reference, so every call writes into the entry's current row. It
            // returns the item so the Status cell can be styled afterwards.
            auto set = [&](int column, const QString& text, Qt::Alignment align = Qt::AlignLeft) {
                auto* item = new QTableWidgetItem(text);
                item->setTextAlignment(align | Qt::AlignVCenter);
                m_table->setItem(row, column, item);
                return item;
            };
            set(Date, core::i18n::formatDate(entry.date, settings.dateFormat));
            set(Type, kindText(entry.kind));
            // Adjustments and moves show the "manual" label, and opening stock shows its own
            // label. Every other kind keeps the stored reference.
            QString reference = entry.reference;
            if (entry.kind == Kind::Adjusted || entry.kind == Kind::Moved)
                reference = invText("ledger.manual");
            else if (entry.kind == Kind::Opening)
                reference = invText("ledger.opening");
            set(Reference, reference);
            set(Party, entry.party);
            set(Quantity, core::inventory::signedQuantityText(entry.quantity), Qt::AlignRight);
            set(Price, entry.price ? core::i18n::formatCurrency(*entry.price, settings) : QString(),
                Qt::AlignRight);
            // The tone goes into Qt::UserRole as text, so it can be read back without knowing the
            // colours.
            QTableWidgetItem* status = set(Status, entry.status);
            const QString tone = statusTone(entry.status);
            status->setData(Qt::UserRole, tone);
            // A "muted" tone matches none of the branches and keeps the table's default
            // foreground.
            if (tone == QLatin1String("positive"))
                status->setForeground(QColor(0x16, 0xa3, 0x4a));
            else if (tone == QLatin1String("primary"))
                status->setForeground(QColor(0x25, 0x63, 0xeb));
            else if (tone == QLatin1String("negative"))
                status->setForeground(QColor(0xdc, 0x26, 0x26));
            set(Balance,
                entry.balance ? core::inventory::quantityText(*entry.balance) : invText("formats.none"),
                Qt::AlignRight);
            set(Batch, entry.batchLabel);
            // Advanced only after all nine cells of this entry are set.
            ++row;
        }
    }
    auto* empty = new QLabel(invText("ledger.empty"), this);
    empty->setObjectName(QStringLiteral("statHint"));
    // When the load fails, entries is false, so the empty hint stays hidden and only the error
    // shows.
    empty->setVisible(entries && entries->isEmpty());

    auto* close = new QPushButton(invText("ledger.close"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(title);
    layout->addWidget(m_error);
    layout->addWidget(m_table, 1);
    layout->addWidget(empty);
    layout->addLayout(buttons);
    resize(960, 560);
}

} // namespace ui::inventory
