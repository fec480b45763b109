/*
 * Runs a stock count. It loads count lines, shows them in a table filtered by search, category and
 * brand, and turns the counts the user types into corrections. Typed counts live in m_typed, keyed
 * by item and batch, so they survive refiltering and table rebuilds. Batches found on the shelf
 * but not in the system are added through a folded form, kept in m_foundLines and listed first.
 * showLines() rebuilds the whole table from m_lines, m_foundLines and m_typed, and onItemChanged()
 * updates one row in place. m_filling keeps the table's own writes from being taken as edits.
 * Saving applies every correction, clears typed and found counts and reloads.
 */
#include "stock_count_page.h"

#include "batch_fields.h"
#include "core/data/adapter.h"
#include "core/i18n/search_fold.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/batch_expiry.h"
#include "core/inventory/stock_numbers.h"
#include "inventory_text.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/shell/router.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/page_header.h"

#include <QComboBox>
#include <QFrame>
#include <QSet>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace ui::inventory {

namespace {

// The "Counted" cells take numbers of 0 or more.
class CountDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Every edit of a Counted cell opens a line edit set up by makeNumberInput.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* edit = new QLineEdit(parent);
        widgets::makeNumberInput(edit);
        return edit;
    }
};

// Rows of found batches carry this in the first column's user data; count lines carry their index.
constexpr int kFoundOffset = 1 << 24;

// Wrapped so every difference cell and found row formats its sign the same way.
QString differenceText(double delta)
{
    return core::inventory::signedQuantityText(delta);
}

// A typed count as the stock count reads it: the number read with the user's marks, written plainly; a
// text that is not a number stays as typed, so that it counts as nothing.
QString countText(const QString& typed)
{
    // Giving the number with 17 significant digits keeps the value read from the user's marks
    // exact for correctionFor.
    const std::optional<double> value = widgets::typedNumber(typed);
    return value ? QString::number(*value, 'g', 17) : typed;
}

} // namespace

StockCountPage::StockCountPage(shell::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("stockCountPage"));
    setAttribute(Qt::WA_StyledBackground);
    // Batch mode is read once, when the page is built; with no profile it is off.
    m_batchesOn = m_context.profile && m_context.profile->profile().batchesOn();
    auto* header = new widgets::PageHeader(invText("count.title"), invText("count.description"), this);
    QPushButton* printButton = header->addButton(invText("count.print"));
    printButton->setObjectName(QStringLiteral("printSheet"));
    connect(printButton, &QPushButton::clicked, this, &StockCountPage::print);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("countSearch"));
    m_search->setPlaceholderText(invText("count.search"));
    m_search->setClearButtonEnabled(true);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("countCategory"));
    m_brand = new QComboBox(this);
    m_brand->setObjectName(QStringLiteral("countBrand"));
    connect(m_search, &QLineEdit::textChanged, this, &StockCountPage::showLines);
    // Every filter change rebuilds the table. Counts typed into rows that get hidden stay in
    // m_typed.
    connect(m_category, &QComboBox::currentIndexChanged, this, &StockCountPage::showLines);
    connect(m_brand, &QComboBox::currentIndexChanged, this, &StockCountPage::showLines);
    auto* filters = new QHBoxLayout;
    filters->addWidget(m_search, 2);
    filters->addWidget(m_category, 1);
    filters->addWidget(m_brand, 1);

    // A batch found on the shelf.
    m_found = new QFrame(this);
    m_found->setObjectName(QStringLiteral("card"));
    // Folded until asked for, so the count table keeps the room.
    auto* foundToggle = new QPushButton(invText("count.addFound"), m_found);
    foundToggle->setObjectName(QStringLiteral("foundToggle"));
    foundToggle->setCheckable(true);
    foundToggle->setFlat(true);
    auto* foundBody = new QWidget(m_found);
    foundBody->setObjectName(QStringLiteral("foundBody"));
    foundBody->hide();
    connect(foundToggle, &QPushButton::toggled, foundBody, &QWidget::setVisible);
    m_foundItem = new QComboBox(foundBody);
    m_foundItem->setObjectName(QStringLiteral("foundItem"));
    // With no profile provider, the batch fields get a default profile.
    m_foundFields = new BatchFields(m_context.profile ? m_context.profile->profile()
                                                      : core::settings::EffectiveProfile(),
                                    foundBody);
    m_foundQuantity = new QLineEdit(foundBody);
    m_foundQuantity->setObjectName(QStringLiteral("foundQuantity"));
    m_foundError = new QLabel(foundBody);
    m_foundError->setObjectName(QStringLiteral("fieldError"));
    m_foundError->hide();
    auto* addFound = new QPushButton(invText("count.addBatch"), foundBody);
    addFound->setObjectName(QStringLiteral("addFoundBatch"));
    connect(addFound, &QPushButton::clicked, this, &StockCountPage::addFoundBatch);
    auto* foundForm = new QHBoxLayout;
    auto* itemColumn = new QVBoxLayout;
    itemColumn->addWidget(new QLabel(invText("count.foundItem"), foundBody));
    itemColumn->addWidget(m_foundItem);
    itemColumn->addWidget(new QLabel(invText("count.quantity"), foundBody));
    itemColumn->addWidget(m_foundQuantity);
    itemColumn->addStretch(1);
    foundForm->addLayout(itemColumn, 1);
    foundForm->addWidget(m_foundFields, 1);
    auto* bodyLayout = new QVBoxLayout(foundBody);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addLayout(foundForm);
    bodyLayout->addWidget(m_foundError);
    bodyLayout->addWidget(addFound, 0, Qt::AlignRight);
    auto* foundLayout = new QVBoxLayout(m_found);
    foundLayout->addWidget(foundToggle, 0, Qt::AlignLeft);
    foundLayout->addWidget(foundBody);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("countTable"));
    m_table->setColumnCount(7);
    m_table->setHorizontalHeaderLabels({invText("count.item"), invText("count.batch"), invText("count.expiry"),
                                        invText("count.system"), invText("count.counted"),
                                        invText("count.difference"), QString()});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing starts editing at once. Only the Counted cells of count lines are editable; every
    // other cell is built read-only.
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_table->setItemDelegateForColumn(CountedColumn, new CountDelegate(m_table));
    // The item takes what the narrow columns leave, so a small window shows every column without scrolling.
    QHeaderView* columns = m_table->horizontalHeader();
    columns->setMinimumSectionSize(56);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    // Each narrow column gets its header text width plus 20 px, but never less than 56 px, or 88
    // px for Batch. A 70 px header gives 90 px, for example.
    for (int column = ItemColumn + 1; column < m_table->columnCount(); ++column) {
        const QTableWidgetItem* title = m_table->horizontalHeaderItem(column);
        const int textWidth = title ? columns->fontMetrics().horizontalAdvance(title->text()) : 0;
        m_table->setColumnWidth(column, std::max(column == BatchColumn ? 88 : 56, textWidth + 20));
    }
    // Set after the widths above, so Item alone stretches to fill what they leave.
    columns->setSectionResizeMode(ItemColumn, QHeaderView::Stretch);
    m_table->setWordWrap(false);
    connect(m_table, &QTableWidget::itemChanged, this, &StockCountPage::onItemChanged);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();
    m_corrections = new QLabel(this);
    m_corrections->setObjectName(QStringLiteral("correctionCount"));
    auto* cancel = new QPushButton(invText("count.cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelCount"));
    // Cancel leaves for the item list without saving anything.
    connect(cancel, &QPushButton::clicked, this, [this] { m_context.router.navigate(QStringLiteral("/items")); });
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveCount"));
    m_save->setProperty("primary", true);
    connect(m_save, &QPushButton::clicked, this, &StockCountPage::save);
    auto* footer = new QHBoxLayout;
    footer->addWidget(m_corrections, 1);
    footer->addWidget(cancel);
    footer->addWidget(m_save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(header);
    layout->addLayout(filters);
    layout->addWidget(m_found);
    layout->addWidget(m_error);
    layout->addWidget(m_table, 1);
    layout->addLayout(footer);
    setTabOrder(m_search, m_category);
    setTabOrder(m_category, m_brand);
    setTabOrder(m_brand, m_table);
    reload();
}

// A line with no batch id gives "itemId|", so an item line and its batch lines never share a key
// unless their batch ids match.
QString StockCountPage::keyOf(const QString& itemId, const QString& batchId)
{
    return itemId + QLatin1Char('|') + batchId;
}

void StockCountPage::reload()
{
    m_error->hide();
    const core::Result<QList<core::inventory::CountLine>> lines = core::inventory::loadCountLines(
        m_context.adapter, m_context.organisation.organisationId(), m_batchesOn);
    // On a failed load the table empties, and the filter lists and found-item choices are rebuilt
    // from no lines.
    if (!lines) {
        m_lines.clear();
        m_error->setText(invText("count.loadFailed") + QLatin1Char(' ') + lines.error().message);
        m_error->show();
    } else {
        m_lines = *lines;
    }
    QStringList categories;
    QStringList brands;
    QList<QPair<QString, QString>> tracked;
    QSet<QString> seenTracked;
    // Categories and brands are kept once each, then sorted by locale. Tracked items are kept in
    // first-seen order, once per item even when the item has several batch lines.
    for (const core::inventory::CountLine& line : m_lines) {
        if (!line.categoryName.isEmpty() && !categories.contains(line.categoryName))
            categories << line.categoryName;
        if (!line.brand.isEmpty() && !brands.contains(line.brand))
            brands << line.brand;
        if (line.tracked && !seenTracked.contains(line.itemId)) {
            seenTracked.insert(line.itemId);
            tracked.append({line.itemId, line.itemName});
        }
    }
    std::sort(categories.begin(), categories.end(),
              [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    std::sort(brands.begin(), brands.end(), [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    {
        // Blocks the index signals so clearing and refilling the boxes does not rebuild the table
        // several times; showLines() runs once at the end.
        const QSignalBlocker blockCategory(m_category);
        const QSignalBlocker blockBrand(m_brand);
        const QString category = m_category->currentData().toString();
        const QString brand = m_brand->currentData().toString();
        m_category->clear();
        m_category->addItem(invText("count.allCategories"), QString());
        for (const QString& name : categories)
            m_category->addItem(name, name);
        // The earlier choice is found again by its data. If it no longer exists, findData gives -1
        // and qMax falls back to the "all" entry.
        m_category->setCurrentIndex(qMax(0, m_category->findData(category)));
        m_brand->clear();
        m_brand->addItem(invText("count.allBrands"), QString());
        for (const QString& name : brands)
            m_brand->addItem(name, name);
        m_brand->setCurrentIndex(qMax(0, m_brand->findData(brand)));
    }
    m_foundItem->clear();
    // The prompt entry has empty data, which addFoundBatch() refuses.
    m_foundItem->addItem(invText("count.chooseItemPrompt"), QString());
    for (const auto& [id, name] : tracked)
        m_foundItem->addItem(name, id);
    // The found-batch card is shown only in batch mode and only when some item is tracked.
    m_found->setVisible(m_batchesOn && !tracked.isEmpty());
    showLines();
}

QList<int> StockCountPage::filteredLines() const
{
    const QString search = m_search->text();
    const QString category = m_category->currentData().toString();
    const QString brand = m_brand->currentData().toString();
    QList<int> shown;
    for (int i = 0; i < m_lines.size(); ++i) {
        const core::inventory::CountLine& line = m_lines.at(i);
        // Search matches against the item name only.
        if (!core::i18n::searchMatches(line.itemName, search))
            continue;
        if (!category.isEmpty() && line.categoryName != category)
            continue;
        if (!brand.isEmpty() && line.brand != brand)
            continue;
        shown << i;
    }
    return shown;
}

void StockCountPage::showLines()
{
    // setItem emits itemChanged; with m_filling set, onItemChanged() ignores those writes.
    m_filling = true;
    const QList<int> shown = filteredLines();
    m_table->clearContents();
    // Found batches take the first rows, followed by the filtered count lines.
    m_table->setRowCount(int(m_foundLines.size() + shown.size()));
    // "Remove" belongs to found batches only: without any, its column gives its room to the item.
    m_table->setColumnHidden(RemoveColumn, m_foundLines.isEmpty());
    auto readOnly = [](const QString& text, Qt::Alignment align = Qt::AlignLeft) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setTextAlignment(align | Qt::AlignVCenter);
        return item;
    };
    int row = 0;
    for (int i = 0; i < m_foundLines.size(); ++i, ++row) {
        const FoundLine& found = m_foundLines.at(i);
        QTableWidgetItem* name = readOnly(found.itemName);
        // Found rows carry kFoundOffset plus their index, which keeps them apart from count-line
        // indices in onItemChanged().
        name->setData(Qt::UserRole, kFoundOffset + i);
        m_table->setItem(row, ItemColumn, name);
        m_table->setItem(row, BatchColumn, readOnly(found.details.batchNumber.isEmpty()
                                                        ? core::i18n::text(QStringLiteral("inventory:batch.unnumbered"))
                                                        : found.details.batchNumber));
        const QString expiry = core::inventory::monthYearText(found.details.expiryDate);
        m_table->setItem(row, ExpiryColumn, readOnly(expiry.isEmpty() ? invText("formats.none") : expiry));
        // A found batch is not in the system, so its system stock is 0 and its difference equals
        // its count.
        m_table->setItem(row, SystemColumn, readOnly(QStringLiteral("0"), Qt::AlignRight));
        m_table->setItem(row, CountedColumn, readOnly(core::inventory::quantityText(found.counted), Qt::AlignRight));
        m_table->setItem(row, DifferenceColumn, readOnly(differenceText(found.counted), Qt::AlignRight));
        auto* remove = new QPushButton(invText("count.remove"), m_table);
        remove->setObjectName(QStringLiteral("removeFound"));
        // Each rebuild makes new buttons, so the captured index always matches the current
        // m_foundLines.
        connect(remove, &QPushButton::clicked, this, [this, i] {
            m_foundLines.removeAt(i);
            showLines();
        });
        m_table->setCellWidget(row, RemoveColumn, remove);
    }
    for (int index : shown) {
        const core::inventory::CountLine& line = m_lines.at(index);
        QTableWidgetItem* name = readOnly(line.itemName);
        name->setData(Qt::UserRole, index);
        m_table->setItem(row, ItemColumn, name);
        m_table->setItem(row, BatchColumn, readOnly(line.label));
        const QString expiry = core::inventory::monthYearText(line.expiryDate);
        m_table->setItem(row, ExpiryColumn, readOnly(expiry.isEmpty() ? invText("formats.none") : expiry));
        m_table->setItem(row, SystemColumn, readOnly(core::inventory::quantityText(line.system), Qt::AlignRight));
        // A line with nothing typed gets an empty Counted cell.
        const QString typed = m_typed.value(keyOf(line.itemId, line.batchId));
        auto* counted = new QTableWidgetItem(typed);
        counted->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, CountedColumn, counted);
        const std::optional<core::inventory::CountCorrection> correction =
            core::inventory::correctionFor(line, countText(typed));
        QString difference;
        const std::optional<double> read = widgets::typedNumber(typed);
        const bool ok = read.has_value();
        const double value = read.value_or(0);
        // The difference stays blank for text that is not a number or is negative. It shows "0"
        // when the count matches and gives no correction. For example, system 10 with 7 typed
        // gives a correction with delta -3.
        if (ok && value >= 0)
            difference = correction ? differenceText(correction->delta) : QStringLiteral("0");
        m_table->setItem(row, DifferenceColumn, readOnly(difference, Qt::AlignRight));
        ++row;
    }
    m_filling = false;
    updateFooter();
}

void StockCountPage::onItemChanged(QTableWidgetItem* item)
{
    // Skips the table's own writes and changes outside the Counted column.
    if (m_filling || item->column() != CountedColumn)
        return;
    const QTableWidgetItem* name = m_table->item(item->row(), ItemColumn);
    // A row without a name item gives -1. Found rows carry kFoundOffset plus their index, which
    // this check rejects whenever m_lines has fewer than 1 << 24 entries.
    const int index = name ? name->data(Qt::UserRole).toInt() : -1;
    if (index < 0 || index >= m_lines.size())
        return;
    const core::inventory::CountLine& line = m_lines.at(index);
    // The raw text is stored, so showLines() later shows exactly what was typed.
    m_typed.insert(keyOf(line.itemId, line.batchId), item->text());
    const std::optional<core::inventory::CountCorrection> correction =
        core::inventory::correctionFor(line, countText(item->text()));
    const std::optional<double> counted = widgets::typedNumber(item->text());
    const bool ok = counted.has_value();
    const double value = counted.value_or(0);
    // Writing the difference emits itemChanged too, so the guard is raised around it.
    m_filling = true;
    if (QTableWidgetItem* difference = m_table->item(item->row(), DifferenceColumn))
        difference->setText(ok && value >= 0 ? (correction ? differenceText(correction->delta) : QStringLiteral("0"))
                                             : QString());
    m_filling = false;
    updateFooter();
}

// Sets a count as if it had been typed, then rebuilds the whole table.
void StockCountPage::setCount(const QString& itemId, const QString& batchId, const QString& typed)
{
    m_typed.insert(keyOf(itemId, batchId), typed);
    showLines();
}

QList<core::inventory::CountCorrection> StockCountPage::corrections() const
{
    QList<core::inventory::CountCorrection> list;
    // Goes through every count line, not only the filtered ones, so counts typed into rows that
    // are now hidden still count.
    for (const core::inventory::CountLine& line : m_lines) {
        if (std::optional<core::inventory::CountCorrection> correction =
                core::inventory::correctionFor(
                    line, countText(m_typed.value(keyOf(line.itemId, line.batchId)))))
            list << *correction;
    }
    for (const FoundLine& found : m_foundLines)
        list << core::inventory::CountCorrection{found.itemId, QString(), found.counted, found.counted, found.details};
    return list;
}

void StockCountPage::updateFooter()
{
    // Recounted after every edit. Save stays disabled while there is nothing to correct.
    const qsizetype count = corrections().size();
    m_corrections->setText(invPlural("count.corrections", double(count)));
    m_save->setText(invText("count.save", {{QStringLiteral("count"), QString::number(count)}}));
    m_save->setEnabled(count > 0);
}

void StockCountPage::addFoundBatch()
{
    auto fail = [this](const QString& message) {
        m_foundError->setText(message);
        m_foundError->show();
    };
    m_foundError->hide();
    // Empty data means the prompt entry is still chosen.
    if (m_foundItem->currentData().toString().isEmpty())
        return fail(invText("count.chooseItem"));
    const BatchFields::Reading reading = m_foundFields->read();
    if (!reading.details)
        return fail(reading.error);
    // A found batch must carry at least some batch details to be told apart.
    if (!reading.details->hasDetails())
        return fail(core::i18n::text(QStringLiteral("inventory:batch.needsDetails")));
    // A quantity that cannot be read counts as 0 and is refused below.
    const double counted = widgets::typedNumber(m_foundQuantity->text()).value_or(0);
    if (counted <= 0)
        return fail(invText("count.enterCounted"));
    m_foundLines << FoundLine{m_foundItem->currentData().toString(), m_foundItem->currentText(), *reading.details,
                              core::inventory::roundQuantity(counted)};
    // The form is reset after each batch so the next one starts empty.
    m_foundFields->setDetails({});
    m_foundQuantity->clear();
    m_foundItem->setCurrentIndex(0);
    showLines();
}

void StockCountPage::save()
{
    const QList<core::inventory::CountCorrection> list = corrections();
    if (list.isEmpty())
        return;
    const core::Result<core::identity::AuthorStamp> author = m_context.organisation.authorStamp();
    if (!author) {
        m_context.toasts.showError(invText("count.saveFailed"));
        return;
    }
    const core::Result<int> saved = core::inventory::applyStockCount(
        m_context.adapter, {*author, m_context.organisation.writeBranch().value_or(QString())}, m_batchesOn, list);
    if (!saved) {
        // A failure with no message, or with the generic Failed code, shows the generic
        // save-failed text. Any other failure shows its own message.
        m_context.toasts.showError(saved.error().message.isEmpty() ||
                                           saved.error().code == QLatin1String(core::ErrorCode::Failed)
                                       ? invText("count.saveFailed")
                                       : saved.error().message);
        return;
    }
    m_context.toasts.show(invPlural("count.saved", double(*saved)), shell::ToastOverlay::Kind::Success);
    // Typed and found counts are cleared before reload() so the rebuilt table shows fresh system
    // stock with empty Counted cells.
    m_typed.clear();
    m_foundLines.clear();
    reload();
}

QString StockCountPage::countSheetHtml() const
{
    // The Counted column is left blank on every row so it can be filled in by hand.
    QString html = QStringLiteral("<html><body><h2>%1</h2><table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                                  "width=\"100%\"><tr><th>%2</th><th>%3</th><th>%4</th><th>%5</th><th>%6</th></tr>")
                       .arg(invText("count.title").toHtmlEscaped(), invText("count.item").toHtmlEscaped(),
                            invText("count.batch").toHtmlEscaped(), invText("count.expiry").toHtmlEscaped(),
                            invText("count.system").toHtmlEscaped(), invText("count.counted").toHtmlEscaped());
    // Uses the current filters, so the sheet lists the same count lines as the table. Found
    // batches are not printed.
    for (int index : filteredLines()) {
        const core::inventory::CountLine& line = m_lines.at(index);
        const QString expiry = core::inventory::monthYearText(line.expiryDate);
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td align=\"right\">%4</td><td></td></tr>")
                    .arg(line.itemName.toHtmlEscaped(), line.label.toHtmlEscaped(),
                         expiry.isEmpty() ? invText("formats.none") : expiry,
                         core::inventory::quantityText(line.system));
    }
    return html + QStringLiteral("</table></body></html>");
}

void StockCountPage::print()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // Closing the print dialog without accepting prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QTextDocument document;
    document.setHtml(countSheetHtml());
    document.print(&printer);
}

} // namespace ui::inventory
