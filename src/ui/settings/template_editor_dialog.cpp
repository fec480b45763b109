/*
 * Edits one invoice template's design in a dialog: a scrolling form of colours, logo position,
 * paper, language, margins, images and column and section checkboxes on the left, and a print
 * preview of a real or sample invoice on the right. Each design control writes into m_design,
 * after which changed() round-trips the design through JSON and restarts a short single-shot timer
 * that repaints the preview, so a burst of edits gives one redraw. fillFromDesign copies m_design
 * back into the controls with m_filling set, which the control handlers check so refilling does
 * not write back. m_start holds the name and design last saved; save creates the template the
 * first time and updates it afterwards.
 */
#include "template_editor_dialog.h"

#include "core/documents/design_options.h"
#include "core/documents/document_sources.h"
#include "core/i18n/catalog.h"
#include "core/i18n/languages.h"
#include "core/identity/auth_store.h"
#include "core/identity/organisation_context.h"
#include "core/settings/invoice_templates.h"
#include "settings_text.h"
#include "templates_page.h"
#include "ui/documents/document_renderer.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/image_shrinker.h"
#include "ui/widgets/screen_fit.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace ui::settings {

namespace {

// Points per millimetre, 72 points to the inch over 25.4 mm to the inch, about 2.835; 10 mm is
// about 28.35 points.
constexpr double kPointsPerMillimetre = 72.0 / 25.4;
// Edits within this many milliseconds of each other share one preview redraw.
constexpr int kRedrawDelayMs = 200;

QString editorText(const char* key, const core::i18n::Values& values = {})
{
    // Keys are taken relative to the editor's block, e.g. "name" reads
    // "settings:templates.editor.name".
    return text(QStringLiteral("settings:templates.editor.") + QLatin1String(key), values);
}

const QStringList& colourKeys()
{
    // This order is the order of the rows in the colour grid.
    static const QStringList keys{QStringLiteral("primary"), QStringLiteral("headerBg"),
                                  QStringLiteral("text"), QStringLiteral("border")};
    return keys;
}

QString& colourOf(core::documents::Palette& palette, const QString& key)
{
    // Returns a reference so callers can assign through it; any other key falls back to the
    // primary colour.
    if (key == u"headerBg")
        return palette.headerBackground;
    if (key == u"text")
        return palette.text;
    if (key == u"border")
        return palette.border;
    return palette.primary;
}

bool isColourCode(const QString& code)
{
    // Only "#" and exactly six hex digits pass; "#fff", "red" or a code with alpha are refused.
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return pattern.match(code).hasMatch();
}

void paintSwatch(QPushButton* button, const QString& colour)
{
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; min-width: 28px; border-radius: 4px; }").arg(colour));
}

std::optional<QString>& imageOf(core::documents::Design& design, const QString& which)
{
    // Returns the optional itself so callers can assign or reset it; any other name falls back to
    // the background image.
    if (which == u"signature")
        return design.signatureImage;
    if (which == u"stamp")
        return design.stampImage;
    return design.backgroundImage;
}

// Checkbox order follows the canonical list, whatever order they were ticked in.
QStringList ticked(const QStringList& canonical, const QHash<QString, QCheckBox*>& boxes)
{
    QStringList ids;
    // Ids without a box in the hash are skipped.
    for (const QString& id : canonical)
        if (boxes.value(id) && boxes.value(id)->isChecked())
            ids << id;
    return ids;
}

} // namespace

TemplateEditorDialog::TemplateEditorDialog(shell::AppContext& context, const Start& start, QWidget* parent)
    : QDialog(parent), m_context(context), m_start(start), m_templateId(start.templateId),
      m_design(core::documents::designFromJson(start.design.toJson())), m_redraw(new QTimer(this))
{
    setObjectName(QStringLiteral("templateEditor"));
    setWindowTitle(start.templateId.isEmpty() ? editorText("newTitle") : editorText("editTitle"));
    // m_start keeps that round-tripped design, so a design that differs from the stored one only
    // by that conversion does not count as unsaved.
    m_start.design = m_design;

    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    auto* subtitle =
        new QLabel(editorText("basedOn", {{QStringLiteral("design"), designName(start.baseDesign)}}), this);
    subtitle->setObjectName(QStringLiteral("pageSubtitle"));

    auto* formScroll = new QScrollArea(this);
    formScroll->setWidgetResizable(true);
    formScroll->setFrameShape(QFrame::NoFrame);
    formScroll->setWidget(buildForm());
    formScroll->setMinimumWidth(360);

    auto* previewPane = new QWidget(this);
    auto* previewLayout = new QVBoxLayout(previewPane);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    m_caption = new QLabel(previewPane);
    m_caption->setObjectName(QStringLiteral("footnote"));
    m_preview = new QPrintPreviewWidget(previewPane);
    m_preview->setObjectName(QStringLiteral("templatePreview"));
    m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    previewLayout->addWidget(m_caption);
    previewLayout->addWidget(m_preview, 1);
    // The preview widget calls paintPreview each time it repaints, from the timer, from
    // readPreviewSource and on its own resizes.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &TemplateEditorDialog::paintPreview);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(formScroll);
    splitter->addWidget(previewPane);
    // Extra width goes to the preview; the form keeps its 360 px minimum.
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    auto* buttons = new QDialogButtonBox(this);
    m_save = buttons->addButton(editorText("save"), QDialogButtonBox::AcceptRole);
    m_save->setProperty("primary", true);
    m_save->setDefault(true);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setText(text("common:actions.cancel"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The dialog closes only after a successful save; a failed one has shown its toast and
        // keeps the dialog open.
        if (save())
            accept();
    });
    // QDialog::reject is virtual, so Cancel reaches this dialog's reject override.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);

    m_redraw->setSingleShot(true);
    m_redraw->setInterval(kRedrawDelayMs);
    // A single-shot timer restarted on every change fires once, the set delay after the last one.
    connect(m_redraw, &QTimer::timeout, m_preview, &QPrintPreviewWidget::updatePreview);

    // Fills the controls only now, since fillFromDesign uses m_save and the preview widgets
    // created above; readPreviewSource then needs the design's language and triggers the first
    // paint.
    fillFromDesign();
    readPreviewSource();
    widgets::fitToScreen(this, QSize(1180, 820));
}

QWidget* TemplateEditorDialog::buildForm()
{
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);

    auto* basics = new QFormLayout;
    // The name is set before its textChanged handler is connected, because that handler uses
    // m_save, which is only created after buildForm returns.
    m_name = new QLineEdit(m_start.name, form);
    m_name->setObjectName(QStringLiteral("templateName"));
    basics->addRow(editorText("name"), m_name);
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString& typed) { m_save->setEnabled(!typed.trimmed().isEmpty()); });
    layout->addLayout(basics);

    auto* colours = new QGroupBox(editorText("colours"), form);
    auto* colourGrid = new QGridLayout(colours);
    int row = 0;
    for (const QString& key : colourKeys()) {
        // Each colour key is also its label key, e.g. "headerBg".
        const QString label = editorText(key.toLatin1().constData());
        auto* swatch = new QPushButton(colours);
        swatch->setAccessibleName(label);
        auto* code = new QLineEdit(colours);
        code->setObjectName(QStringLiteral("colour-") + key);
        code->setAccessibleName(editorText("code", {{QStringLiteral("name"), label}}));
        // Seven characters fit "#" and six hex digits.
        code->setMaxLength(7);
        colourGrid->addWidget(new QLabel(label, colours), row, 0);
        colourGrid->addWidget(swatch, row, 1);
        colourGrid->addWidget(code, row, 2);
        ++row;
        m_colourButtons.insert(key, swatch);
        m_colourCodes.insert(key, code);
        connect(swatch, &QPushButton::clicked, this, [this, key, label] {
            const QColor picked =
                QColorDialog::getColor(QColor(colourOf(m_design.palette, key)), this, label);
            if (!picked.isValid())
                return;
            // The pick goes through the code field as "#rrggbb", so its textChanged handler
            // validates and applies it like a typed code.
            m_colourCodes.value(key)->setText(picked.name());
        });
        connect(code, &QLineEdit::textChanged, this, [this, key, code](const QString& typed) {
            if (m_filling)
                return;
            // A typed code counts only when it is a whole colour; until then the design keeps its own.
            const bool valid = isColourCode(typed.trimmed());
            // Unpolishing and polishing makes the style sheet apply the changed "invalid"
            // property; e.g. "#12ab3" is marked until its sixth digit is typed.
            code->setProperty("invalid", !valid);
            code->style()->unpolish(code);
            code->style()->polish(code);
            if (!valid)
                return;
            colourOf(m_design.palette, key) = typed.trimmed();
            paintSwatch(m_colourButtons.value(key), typed.trimmed());
            changed();
        });
    }
    layout->addWidget(colours);

    auto* page = new QFormLayout;
    m_logo = new QComboBox(form);
    // The item data, not the shown text, are the values the design stores and fillFromDesign looks
    // up.
    m_logo->addItem(editorText("logoLeft"), QStringLiteral("left"));
    m_logo->addItem(editorText("logoCenter"), QStringLiteral("center"));
    m_logo->addItem(editorText("logoRight"), QStringLiteral("right"));
    m_logo->addItem(editorText("logoNone"), QStringLiteral("none"));
    m_paper = new QComboBox(form);
    m_paper->setObjectName(QStringLiteral("paper"));
    for (const char* paper : {"A4", "A5", "Letter", "Legal"})
        m_paper->addItem(QLatin1String(paper), QLatin1String(paper));
    m_language = new QComboBox(form);
    for (const core::i18n::Language& language : core::i18n::languages())
        m_language->addItem(language.nativeName, language.code);
    page->addRow(editorText("logoPosition"), m_logo);
    page->addRow(editorText("paper"), m_paper);
    page->addRow(editorText("language"), m_language);
    layout->addLayout(page);
    connect(m_logo, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        m_design.logoPosition = m_logo->currentData().toString();
        changed();
    });
    connect(m_paper, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        m_design.paper = m_paper->currentData().toString();
        // The margins are fitted to the new page by the same rule as everywhere.
        m_design.contentArea =
            core::documents::fittedMargins(m_design.contentArea, core::documents::paperSize(m_design.paper));
        fillFromDesign();
        changed();
    });
    connect(m_language, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        m_design.documentLanguage = m_language->currentData().toString();
        changed();
    });

    // Margins only for designs printed on letterhead paper.
    m_marginBox = new QGroupBox(editorText("margins"), form);
    auto* marginLayout = new QFormLayout(m_marginBox);
    auto* marginHint = new QLabel(editorText("marginsHint"), m_marginBox);
    marginHint->setObjectName(QStringLiteral("footnote"));
    marginHint->setWordWrap(true);
    marginLayout->addRow(marginHint);
    for (const char* side : {"top", "right", "bottom", "left"}) {
        auto* field = new QDoubleSpinBox(m_marginBox);
        field->setObjectName(QStringLiteral("margin-") + QLatin1String(side));
        field->setDecimals(1);
        field->setSingleStep(1);
        field->setSuffix(editorText("millimetres"));
        marginLayout->addRow(editorText(side), field);
        m_margins.insert(QLatin1String(side), field);
        connect(field, &QDoubleSpinBox::valueChanged, this, [this] {
            // Each margin change rebuilds the whole content area from the four fields.
            if (!m_filling)
                applyMargins();
        });
    }
    // The margin group is shown only when the template is based on the letterhead design.
    m_marginBox->setVisible(m_start.baseDesign == u"letterhead");
    layout->addWidget(m_marginBox);

    auto* images = new QGroupBox(editorText("images"), form);
    auto* imageLayout = new QGridLayout(images);
    auto* imageHint = new QLabel(editorText("imagesHint"), images);
    imageHint->setObjectName(QStringLiteral("footnote"));
    imageHint->setWordWrap(true);
    imageLayout->addWidget(imageHint, 0, 0, 1, 4);
    row = 1;
    for (const char* which : {"background", "signature", "stamp"}) {
        const QString key = QLatin1String(which);
        auto* state = new QLabel(images);
        state->setObjectName(QStringLiteral("footnote"));
        auto* upload = new QPushButton(editorText("upload"), images);
        auto* remove = new QPushButton(editorText("remove"), images);
        imageLayout->addWidget(new QLabel(editorText(which), images), row, 0);
        imageLayout->addWidget(state, row, 1);
        imageLayout->addWidget(upload, row, 2);
        imageLayout->addWidget(remove, row, 3);
        ++row;
        m_imageStates.insert(key, state);
        connect(upload, &QPushButton::clicked, this, [this, key] {
            const QString path = QFileDialog::getOpenFileName(this, editorText("chooseImage"), QString(),
                                                              editorText("imageFilter"));
            // An empty path means the file dialog was cancelled.
            if (!path.isEmpty())
                setImageFile(key, path);
        });
        connect(remove, &QPushButton::clicked, this, [this, key] {
            // Refilling after removal changes the state mark to a dash and hides the
            // print-background box when the background was removed.
            imageOf(m_design, key).reset();
            fillFromDesign();
            changed();
        });
    }
    m_printBackground = new QCheckBox(editorText("printBackground"), images);
    m_printBackground->setToolTip(editorText("printBackgroundHint"));
    imageLayout->addWidget(m_printBackground, row, 0, 1, 4);
    connect(m_printBackground, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_design.printBackground = on;
        changed();
    });
    layout->addWidget(images);

    // Builds one group of checkboxes two to a row: index 3 lands in row 1, column 1. The columns
    // flag picks whether a toggle rebuilds the design's column list or its block list.
    auto checkboxes = [&](const char* titleKey, const QStringList& ids, const char* labelPrefix,
                          QHash<QString, QCheckBox*>& into, bool columns) {
        auto* group = new QGroupBox(editorText(titleKey), form);
        auto* grid = new QGridLayout(group);
        int index = 0;
        for (const QString& id : ids) {
            auto* box = new QCheckBox(text(QLatin1String(labelPrefix) + id), group);
            box->setObjectName(QStringLiteral("toggle-") + id);
            grid->addWidget(box, index / 2, index % 2);
            ++index;
            into.insert(id, box);
            connect(box, &QCheckBox::toggled, this, [this, columns] {
                if (m_filling)
                    return;
                if (columns)
                    m_design.columns = ticked(core::documents::Design::allColumns(), m_columns);
                else
                    m_design.blocks = ticked(core::documents::Design::allBlocks(), m_blocks);
                changed();
            });
        }
        layout->addWidget(group);
    };
    checkboxes("columns", core::documents::Design::allColumns(), "settings:templates.columns.", m_columns,
               true);
    checkboxes("sections", core::documents::Design::allBlocks(), "settings:templates.blocks.", m_blocks,
               false);
    layout->addStretch(1);
    return form;
}

void TemplateEditorDialog::fillFromDesign()
{
    // With m_filling set, the setText, setCurrentIndex and setChecked calls below do not write
    // back into the design.
    m_filling = true;
    for (const QString& key : colourKeys()) {
        const QString colour = colourOf(m_design.palette, key);
        m_colourCodes.value(key)->setText(colour);
        m_colourCodes.value(key)->setProperty("invalid", false);
        paintSwatch(m_colourButtons.value(key), colour);
    }
    // A stored value missing from a box gives index -1, which leaves that box with nothing
    // selected.
    m_logo->setCurrentIndex(m_logo->findData(m_design.logoPosition));
    m_paper->setCurrentIndex(m_paper->findData(m_design.paper));
    m_language->setCurrentIndex(m_language->findData(m_design.documentLanguage));
    fillMarginLimits();
    for (auto it = m_imageStates.constBegin(); it != m_imageStates.constEnd(); ++it) {
        const bool set = imageOf(m_design, it.key()).has_value();
        it.value()->setText(set ? QStringLiteral("✓") : QStringLiteral("—"));
    }
    // The print-background choice is shown only while a background image is set.
    m_printBackground->setVisible(m_design.backgroundImage.has_value());
    m_printBackground->setChecked(m_design.printBackground);
    for (auto it = m_columns.constBegin(); it != m_columns.constEnd(); ++it)
        it.value()->setChecked(m_design.hasColumn(it.key()));
    for (auto it = m_blocks.constBegin(); it != m_blocks.constEnd(); ++it)
        it.value()->setChecked(m_design.hasBlock(it.key()));
    m_save->setEnabled(!m_name->text().trimmed().isEmpty());
    m_filling = false;
}

void TemplateEditorDialog::fillMarginLimits()
{
    const core::documents::PaperSize paper = core::documents::paperSize(m_design.paper);
    const core::documents::Margins& area = m_design.contentArea;
    // Each side may take up to half the page less the side opposite it, rounded down to 0.1 mm.
    auto limit = [](double half, double opposite) {
        // With a page 800 points tall and a bottom margin of 56.69 points (20 mm), the top may
        // take (400 − 56.69) / 2.835 ≈ 121.11 mm, floored to 121.1.
        return std::floor((half - opposite) / kPointsPerMillimetre * 10.0) / 10.0;
    };
    const QHash<QString, std::pair<double, double>> sides{
        {QStringLiteral("top"), {area.top, limit(paper.height / 2, area.bottom)}},
        {QStringLiteral("bottom"), {area.bottom, limit(paper.height / 2, area.top)}},
        {QStringLiteral("left"), {area.left, limit(paper.width / 2, area.right)}},
        {QStringLiteral("right"), {area.right, limit(paper.width / 2, area.left)}},
    };
    for (auto it = sides.constBegin(); it != sides.constEnd(); ++it) {
        QDoubleSpinBox* field = m_margins.value(it.key());
        // The blocker keeps setRange and setValue from reaching applyMargins; a negative limit
        // gives the range 0 to 0.
        const QSignalBlocker quiet(field);
        field->setRange(0, std::max(0.0, it.value().second));
        // The range is set before the value, so a value beyond the new limit is clamped; the shown
        // value is the stored points rounded to 0.1 mm, e.g. 28.35 points shows as 10.0 mm.
        field->setValue(std::round(it.value().first / kPointsPerMillimetre * 10.0) / 10.0);
    }
}

void TemplateEditorDialog::applyMargins()
{
    auto points = [this](const char* side) {
        // Millimetres become points rounded to 0.01, e.g. 10.0 mm gives 28.35 points.
        return std::round(m_margins.value(QLatin1String(side))->value() * kPointsPerMillimetre * 100.0) /
               100.0;
    };
    m_design.contentArea = {points("top"), points("right"), points("bottom"), points("left")};
    m_filling = true;
    // Changing one side changes the limit of the side opposite it, so all four limits are
    // recomputed.
    fillMarginLimits();
    m_filling = false;
    changed();
}

bool TemplateEditorDialog::setImageFile(const QString& which, const QString& path)
{
    QFile file(path);
    const bool background = which == u"background";
    widgets::ImageShrinkOptions options;
    // Background images are allowed more pixels and more bytes than signatures and stamps.
    options.longestSide = background ? 2480 : 600;
    options.byteBudget = background ? 400'000 : 150'000;
    core::Result<QString> image = file.open(QIODevice::ReadOnly)
                                      ? widgets::shrinkImage(file.readAll(), options)
                                      : core::Result<QString>(core::Error{editorText("imageTooBig")});
    // A file that cannot be opened and an image that cannot be shrunk show the same toast, and the
    // design is left as it was.
    if (!image) {
        m_context.toasts.showError(editorText("imageTooBig"));
        return false;
    }
    imageOf(m_design, which) = *image;
    // The design is normalised before the controls are filled, so they show the form that will be
    // stored.
    m_design = core::documents::designFromJson(m_design.toJson());
    fillFromDesign();
    changed();
    return true;
}

void TemplateEditorDialog::changed()
{
    // What is shown is always the design as it will be stored.
    m_design = core::documents::designFromJson(m_design.toJson());
    // start() restarts a running timer, so the preview redraws only once the edits pause.
    m_redraw->start();
}

void TemplateEditorDialog::readPreviewSource()
{
    const QString business = m_context.organisation.organisationId();
    const QString user = m_context.auth.state().user ? m_context.auth.state().user->id : QString();
    const core::Result<core::documents::DocumentSetting> setting =
        core::documents::readDocumentSetting(m_context.adapter, business, user, m_design.documentLanguage);
    if (setting) {
        m_previewCompany = setting->company;
        m_previewOptions = setting->options;
    }
    // A blank company name switches the preview to the sample company.
    m_previewCompany =
        m_previewCompany.name.trimmed().isEmpty() ? core::documents::sampleCompany() : m_previewCompany;

    bool latest = false;
    const auto newest = m_context.adapter.get(
        QStringLiteral(
            "SELECT id FROM sale_invoices WHERE user_id = ? ORDER BY date DESC, created_at DESC LIMIT 1"),
        {business});
    // The newest sale invoice, by date and then creation time, is previewed only when the document
    // settings were read and its input could be built.
    if (setting && newest && newest->has_value()) {
        const auto input = core::documents::saleInvoiceInput(m_context.adapter, business,
                                                             (*newest)->value(u"id").toString(), *setting);
        if (input) {
            m_previewInput = *input;
            latest = true;
        }
    }
    if (!latest) {
        // Otherwise a sample document is shown in the options' unit, with bank details turned on
        // and a sample bank.
        m_previewInput = core::documents::sampleDocumentInput(m_previewOptions.unit);
        m_previewOptions.showBankDetails = true;
        m_previewOptions.bank = core::documents::sampleBank();
    }
    m_caption->setText(latest ? editorText("previewLatest") : editorText("previewSample"));
    // Repaints at once instead of waiting for the timer.
    m_preview->updatePreview();
}

void TemplateEditorDialog::paintPreview(QPrinter* printer)
{
    // The design is applied to a copy of the read options on every paint, so m_previewOptions
    // itself stays as read.
    core::documents::DocumentOptions options = m_previewOptions;
    core::documents::applyDesign(options, m_design);
    const core::documents::DocumentModel model = core::documents::buildDocumentModel(
        m_previewInput, m_previewCompany, options, core::i18n::applicationCatalog());
    documents::preparePrinter(model, *printer);
    const core::Result<int> pages = documents::paintDocument(model, *printer);
    if (!pages)
        m_caption->setText(pages.error().message);
}

bool TemplateEditorDialog::save()
{
    const QString business = m_context.organisation.organisationId();
    // A blank name is refused without a message, as Save is disabled then.
    if (m_name->text().trimmed().isEmpty())
        return false;
    if (m_templateId.isEmpty()) {
        const core::Result<QString> created = core::settings::createTemplate(
            m_context.adapter, business, m_name->text(), m_start.baseDesign, m_design);
        if (!created) {
            m_context.toasts.showError(created.error().message);
            return false;
        }
        // The new id is kept, so a later save updates this template instead of creating another.
        m_templateId = *created;
    } else {
        const core::Status saved = core::settings::updateTemplate(m_context.adapter, business, m_templateId,
                                                                  {m_name->text(), {}, m_design});
        if (!saved) {
            m_context.toasts.showError(saved.message());
            return false;
        }
    }
    // m_start follows only a successful save, so hasUnsavedChanges is false right after it.
    m_start.name = m_name->text();
    m_start.design = m_design;
    return true;
}

bool TemplateEditorDialog::hasUnsavedChanges() const
{
    return m_name->text() != m_start.name || !(m_design == m_start.design);
}

bool TemplateEditorDialog::saveUnsavedChanges()
{
    // A refused save leaves the dialog open and reports false.
    if (!save())
        return false;
    accept();
    return true;
}

void TemplateEditorDialog::reject()
{
    // Cancel, Escape and closing the window all come here, and the dialog closes only when
    // mayReject agrees.
    if (widgets::mayReject(this))
        QDialog::reject();
}

} // namespace ui::settings
