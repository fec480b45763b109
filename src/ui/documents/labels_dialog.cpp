/*
 * Builds the print run for the chosen items from the controls and shows it page by page. The
 * constructor reads the items and money settings once, then connects every control to rebuild and
 * calls it once itself. rebuild recomputes the label texts, the skipped-items note, the job, the
 * error and the summary, then returns to the first page through showPage. m_job is the state they
 * share: Save and Print are enabled only while it holds a job, and the preview and page buttons
 * read it. Save goes through chooseFileAndSave, which asks for a path and passes it to savePdf,
 * which reports through toasts.
 */
#include "labels_dialog.h"

#include "core/i18n/catalog.h"
#include "core/identity/organisation_context.h"
#include "host/data_dir.h"
#include "labels_preview.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ui::documents {

namespace {

using core::inventory::LabelCodeSource;
using core::inventory::LabelText;

// At most this many skipped item names are listed; with 8 skipped, 5 names are joined and the
// other 3 are given as a count through "moreNames".
constexpr int kNamesShown = 5;
// Upper bound of the copies box, whose lower bound is 1.
constexpr int kMostCopies = 999;

// Looks up a text under the "inventory:labels." prefix, so "title" reads "inventory:labels.title".
QString labelsText(const char* key, const core::i18n::Values& values = {})
{
    return core::i18n::text(QStringLiteral("inventory:labels.") + QLatin1String(key), values);
}

// The same prefix as labelsText, but the text is chosen by `count`, which is passed on as a
// double.
QString labelsPlural(const char* key, double count, const core::i18n::Values& values = {})
{
    return core::i18n::pluralText(QStringLiteral("inventory:labels.") + QLatin1String(key), count, values);
}

} // namespace

LabelsDialog::LabelsDialog(shell::AppContext& context, const QStringList& itemIds, QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("labelsDialog"));
    setWindowTitle(labelsText("title"));

    m_stock = new QComboBox(this);
    m_stock->setObjectName(QStringLiteral("labelStock"));
    // Each entry carries the stock id as its data, and rebuild looks the stock up again by that
    // id; the shown name comes from "inventory:labels.stocks.<id>".
    for (const core::inventory::LabelStock& stock : core::inventory::labelStocks())
        m_stock->addItem(core::i18n::text(QStringLiteral("inventory:labels.stocks.") + stock.id), stock.id);
    m_style = new QComboBox(this);
    m_style->setObjectName(QStringLiteral("labelStyle"));
    // The style is stored as an int so rebuild can cast the current data back to LabelStyle.
    m_style->addItem(labelsText("shelfEdge"), int(LabelStyle::ShelfEdge));
    m_style->addItem(labelsText("sticker"), int(LabelStyle::Sticker));
    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("labelCopies"));
    m_copies->setRange(1, kMostCopies);
    // Its range is set in rebuild from the chosen stock's labels per page, not here.
    m_start = new QSpinBox(this);
    m_start->setObjectName(QStringLiteral("labelStart"));
    m_startHint = new QLabel(labelsText("startHint"), this);
    m_startHint->setWordWrap(true);
    m_startHint->setObjectName(QStringLiteral("labelStartHint"));
    m_sku = new QCheckBox(labelsText("useSku"), this);
    m_sku->setObjectName(QStringLiteral("labelUseSku"));
    m_skipped = new QLabel(this);
    m_skipped->setObjectName(QStringLiteral("labelSkipped"));
    m_skipped->setWordWrap(true);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("labelSummary"));

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(labelsText("stock"), m_stock);
    form->addRow(labelsText("style"), m_style);
    form->addRow(labelsText("copies"), m_copies);
    form->addRow(labelsText("start"), m_start);
    form->addRow(QString(), m_startHint);
    auto* controls = new QVBoxLayout;
    controls->addLayout(form);
    controls->addWidget(m_sku);
    controls->addWidget(m_skipped);
    controls->addWidget(m_error);
    controls->addStretch(1);
    controls->addWidget(m_summary);
    auto* controlPane = new QWidget(this);
    controlPane->setLayout(controls);
    controlPane->setMinimumWidth(260);
    controlPane->setMaximumWidth(380);

    m_preview = new LabelPreview(this);
    m_previous = new QPushButton(labelsText("previousPage"), this);
    m_previous->setObjectName(QStringLiteral("labelPreviousPage"));
    m_next = new QPushButton(labelsText("nextPage"), this);
    m_next->setObjectName(QStringLiteral("labelNextPage"));
    m_pageText = new QLabel(this);
    m_pageText->setObjectName(QStringLiteral("labelPage"));
    m_pageText->setAlignment(Qt::AlignCenter);
    // With auto-default off, a focused page button does not take Enter away from Print, the
    // default button.
    for (QPushButton* button : {m_previous, m_next})
        button->setAutoDefault(false);
    auto* pages = new QHBoxLayout;
    pages->addWidget(m_previous);
    pages->addWidget(m_pageText, 1);
    pages->addWidget(m_next);
    auto* previewPane = new QVBoxLayout;
    previewPane->addWidget(m_preview, 1);
    previewPane->addLayout(pages);

    auto* body = new QHBoxLayout;
    body->addWidget(controlPane);
    body->addLayout(previewPane, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_save = buttons->addButton(labelsText("savePdf"), QDialogButtonBox::ActionRole);
    m_save->setObjectName(QStringLiteral("labelSavePdf"));
    m_save->setAutoDefault(false);
    m_print = buttons->addButton(labelsText("print"), QDialogButtonBox::AcceptRole);
    m_print->setObjectName(QStringLiteral("labelPrint"));
    m_print->setDefault(true);
    QPushButton* close = buttons->addButton(labelsText("close"), QDialogButtonBox::RejectRole);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &LabelsDialog::chooseFileAndSave);
    // Does nothing without a job; rebuild also disables the button then.
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (m_job)
            printLabels(*m_job, this);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);

    // Items and money are read once. If either read fails, m_items stays empty and m_loadError is
    // set, and rebuild shows that error instead of building a job.
    const auto items =
        core::inventory::readLabelItems(m_context.adapter, m_context.organisation.organisationId(), itemIds);
    const auto money =
        core::inventory::readLabelMoney(m_context.adapter, m_context.organisation.organisationId());
    if (items && money) {
        m_items = *items;
        m_money = *money;
    } else {
        m_loadError = labelsText("loadFailed");
    }
    // The SKU is offered only when it would print something the barcode does not.
    bool skuHelps = false;
    // One item with no code of its own but an SKU code is enough to show the box.
    for (const core::inventory::LabelItem& item : m_items) {
        if (core::inventory::labelCodeOf(item, false).source == LabelCodeSource::None &&
            core::inventory::labelCodeOf(item, true).source == LabelCodeSource::Sku)
            skuHelps = true;
    }
    m_sku->setVisible(skuHelps);

    // Connected only after the combo boxes are filled and the data is loaded, so filling them does
    // not start a rebuild over empty items; the one first rebuild is called explicitly below.
    connect(m_stock, &QComboBox::currentIndexChanged, this, &LabelsDialog::rebuild);
    connect(m_style, &QComboBox::currentIndexChanged, this, &LabelsDialog::rebuild);
    connect(m_copies, &QSpinBox::valueChanged, this, &LabelsDialog::rebuild);
    connect(m_start, &QSpinBox::valueChanged, this, &LabelsDialog::rebuild);
    connect(m_sku, &QCheckBox::toggled, this, &LabelsDialog::rebuild);
    // showPage clamps, so stepping past either end stays on the first or last page.
    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    rebuild();

    setTabOrder(m_stock, m_style);
    setTabOrder(m_style, m_copies);
    setTabOrder(m_copies, m_start);
    setTabOrder(m_start, m_sku);
    m_stock->setFocus();

    // As large as is useful, never larger than the screen's room for windows.
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    // Leaves 40 by 80 for the window frame, or assumes 1000 by 760 without a screen; on 1366 by
    // 728 of free room this gives 1326 by 648, so the dialog opens at 1000 by 648.
    const QSize room = screen ? screen->availableGeometry().size() - QSize(40, 80) : QSize(1000, 760);
    // The layout's minimum, but never more than the room, so a small screen can still hold the
    // dialog.
    setMinimumSize(std::min(minimumSizeHint().width(), room.width()),
                   std::min(minimumSizeHint().height(), room.height()));
    resize(std::min(1000, room.width()), std::min(760, room.height()));
}

void LabelsDialog::rebuild()
{
    const core::inventory::LabelStock& stock = core::inventory::labelStock(m_stock->currentData().toString());
    {
        // Narrowing the range can clamp the value and emit valueChanged; blocking it keeps rebuild
        // from running again midway. A start of 20 on a stock of 14 per page silently becomes 14,
        // and this pass uses 14.
        const QSignalBlocker block(m_start);
        m_start->setRange(1, stock.labelsPerPage());
    }
    // A roll has no sheet position; makeLabelJob uses slot 1 for rolls whatever the box holds.
    m_start->setEnabled(!stock.roll);
    m_startHint->setVisible(!stock.roll);

    QList<LabelText> labels;
    QStringList skipped;
    // Every item gets a text; those without a code are named as skipped but still passed on, and
    // makeLabelJob leaves out those whose code has no symbology.
    for (const core::inventory::LabelItem& item : m_items) {
        const LabelText text =
            core::inventory::labelTextOf(item, m_money, !m_sku->isHidden() && m_sku->isChecked());
        if (text.code.source == LabelCodeSource::None)
            skipped << text.name;
        labels << text;
    }
    if (skipped.isEmpty()) {
        m_skipped->hide();
    } else {
        QString names = skipped.mid(0, kNamesShown).join(QStringLiteral(", "));
        if (skipped.size() > kNamesShown)
            names = labelsText("moreNames",
                               {{QStringLiteral("names"), names},
                                {QStringLiteral("count"), QString::number(skipped.size() - kNamesShown)}});
        m_skipped->setText(
            labelsPlural("skipped", double(skipped.size()), {{QStringLiteral("names"), names}}));
        m_skipped->show();
    }

    // Cleared first so a failed build leaves no earlier job behind to keep Save and Print enabled.
    m_job.reset();
    // A load error wins over any job error, and while it is set no job is tried.
    m_error->setText(m_loadError);
    if (m_loadError.isEmpty()) {
        const core::Result<LabelJob> job = makeLabelJob(stock, LabelStyle(m_style->currentData().toInt()),
                                                        labels, m_copies->value(), m_start->value());
        if (job)
            m_job = *job;
        else
            m_error->setText(job.error().message);
    }
    m_error->setVisible(!m_error->text().isEmpty());
    m_save->setEnabled(m_job.has_value());
    m_print->setEnabled(m_job.has_value());
    if (m_job) {
        // The label count is the number of placements, so 3 items at 2 copies each read as 6
        // labels.
        m_summary->setText(labelsText(
            "summary",
            {{QStringLiteral("labels"), labelsPlural("labelCount", double(m_job->placements.size()))},
             {QStringLiteral("pages"), labelsPlural("pageCount", double(m_job->pageCount()))}}));
    } else {
        m_summary->clear();
    }
    // Always back to the first page, since the page count may have shrunk.
    showPage(0);
}

void LabelsDialog::showPage(int page)
{
    const int pages = m_job ? m_job->pageCount() : 0;
    // max(0, …) keeps the range valid when there are no pages. With 3 pages, 5 becomes 2 and -1
    // becomes 0; with none, every request becomes 0.
    m_page = std::clamp(page, 0, std::max(0, pages - 1));
    m_preview->setPage(m_job ? &*m_job : nullptr, m_page);
    // The page number is shown 1-based; with no job the text is cleared.
    m_pageText->setText(pages > 0 ? labelsText("page", {{QStringLiteral("page"), QString::number(m_page + 1)},
                                                        {QStringLiteral("pages"), QString::number(pages)}})
                                  : QString());
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < pages);
}

core::Result<int> LabelsDialog::savePdf(const QString& path)
{
    // Without a job this returns an error and shows no toast.
    if (!m_job)
        return core::Error::invalid(labelsText("nothingToPrint"));
    const core::Result<int> saved = saveLabelsPdf(*m_job, path);
    if (!saved) {
        // A failure is shown as an error toast with its reason and is also returned to the caller.
        m_context.toasts.showError(core::i18n::text(QStringLiteral("pdf:actions.saveFailed"),
                                                    {{QStringLiteral("reason"), saved.error().message}}));
        return saved;
    }
    // The path is shown with the platform's separators.
    m_context.toasts.show(labelsText("saved", {{QStringLiteral("path"), QDir::toNativeSeparators(path)}}),
                          shell::ToastOverlay::Kind::Success);
    return saved;
}

void LabelsDialog::chooseFileAndSave()
{
    // The suggested file is the translated file name inside the downloads directory.
    const QString suggested = QDir(host::downloadsDirectory()).filePath(labelsText("fileName"));
    const QString path = QFileDialog::getSaveFileName(this, labelsText("saveTitle"), suggested,
                                                      labelsText("filter") + QStringLiteral(" (*.pdf)"));
    // An empty path means the file dialog was cancelled. The result is dropped because savePdf has
    // already reported it through a toast.
    if (!path.isEmpty())
        (void)savePdf(path);
}

} // namespace ui::documents
