/*
 * Builds the modal preset dialog: a business-type combo, a scrolling body of "changes", "kept" and
 * notes labels, a closing line and three buttons. Each time the type changes, updatePreview
 * rebuilds the preview by comparing the chosen type with the stored type, profile and definitions,
 * then refills the labels and hides any section that has no lines. Keep and Use record their
 * choice and accept. Cancel and Esc go through reject, which closes only when widgets::mayReject
 * allows it, and leave the choice at None. The dialog writes nothing itself; the caller reads
 * choice() and type() once it has closed.
 */
#include "preset_dialog.h"

#include "core/i18n/catalog.h"
#include "core/settings/business_types.h"
#include "settings_scroll_area.h"
#include "settings_text.h"
#include "ui/widgets/unsaved_changes.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui::settings {

namespace {

// Creates a word-wrapped label, owned by `parent`, whose text can be selected with the mouse; the
// object name selects its style.
QLabel* label(const QString& objectName, QWidget* parent)
{
    auto* created = new QLabel(parent);
    created->setObjectName(objectName);
    created->setWordWrap(true);
    created->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return created;
}

// Prefixes each line with a bullet and joins the lines with newlines, so {"A", "B"} becomes "•
// A\n•  B" and an empty list becomes an empty string.
QString bullets(const QStringList& lines)
{
    QStringList marked;
    for (const QString& line : lines)
        marked << QStringLiteral("•  ") + line;
    return marked.join(QLatin1Char('\n'));
}

} // namespace

PresetDialog::PresetDialog(const QString& currentType, const QString& chosenType, const QJsonObject& stored,
                           const QString& definitions, QWidget* parent)
    : QDialog(parent), m_currentType(currentType.trimmed()), m_stored(stored), m_definitions(definitions)
{
    setObjectName(QStringLiteral("presetDialog"));
    setModal(true);
    setMinimumWidth(520);

    m_title = label(QStringLiteral("confirmTitle"), this);
    // The window title reuses the type-label text rather than a key of its own.
    setWindowTitle(text("business:preview.typeLabel"));

    auto* typeLabel = new QLabel(text("business:preview.typeLabel"), this);
    typeLabel->setObjectName(QStringLiteral("fieldLabel"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("presetType"));
    typeLabel->setBuddy(m_type);
    for (const QString& key : core::settings::businessTypeKeys())
        m_type->addItem(core::settings::businessTypeLabel(key), key);
    // findData returns -1 when the chosen type is blank or not a known key, and the combo then
    // falls back to the first type.
    const int chosen = m_type->findData(chosenType.trimmed());
    m_type->setCurrentIndex(chosen < 0 ? 0 : chosen);
    // Connected only after the initial index is set, because updatePreview writes to m_changes and
    // the other body labels, which do not exist yet at this point.
    connect(m_type, &QComboBox::currentIndexChanged, this, &PresetDialog::updatePreview);

    auto* body = new QWidget;
    m_changesTitle = label(QStringLiteral("subsectionTitle"), body);
    m_changesTitle->setText(text("business:preview.changesHeading"));
    m_changes = label(QStringLiteral("presetChanges"), body);
    m_keptTitle = label(QStringLiteral("subsectionTitle"), body);
    m_keptTitle->setText(text("business:preview.keptHeading"));
    m_kept = label(QStringLiteral("presetKept"), body);
    m_notes = label(QStringLiteral("presetNotes"), body);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 8, 0);
    bodyLayout->setSpacing(6);
    bodyLayout->addWidget(m_changesTitle);
    bodyLayout->addWidget(m_changes);
    bodyLayout->addSpacing(4);
    bodyLayout->addWidget(m_keptTitle);
    bodyLayout->addWidget(m_kept);
    bodyLayout->addSpacing(4);
    bodyLayout->addWidget(m_notes);
    bodyLayout->addStretch(1);
    QScrollArea* scroll = settingsScrollArea(body, this);
    scroll->setMinimumHeight(300);
    // Keeps the scroll area out of the focus chain, so Tab moves only through the type box and the
    // buttons.
    scroll->setFocusPolicy(Qt::NoFocus);

    m_closing = label(QStringLiteral("confirmDetail"), this);

    auto* cancel = new QPushButton(text("business:preview.cancel"), this);
    cancel->setObjectName(QStringLiteral("presetCancel"));
    m_keep = new QPushButton(text("business:preview.keep"), this);
    m_keep->setObjectName(QStringLiteral("presetKeep"));
    m_use = new QPushButton(text("business:preview.use"), this);
    m_use->setObjectName(QStringLiteral("presetUse"));
    m_use->setProperty("primary", true);
    m_use->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Keep and Use set m_choice before accepting; Cancel leaves it at None.
    connect(m_keep, &QPushButton::clicked, this, [this] {
        m_choice = Choice::Keep;
        accept();
    });
    connect(m_use, &QPushButton::clicked, this, [this] {
        m_choice = Choice::Use;
        accept();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_keep);
    buttons->addWidget(m_use);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(8);
    layout->addWidget(m_title);
    layout->addSpacing(4);
    layout->addWidget(typeLabel);
    layout->addWidget(m_type);
    layout->addSpacing(6);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_closing);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // Puts the default "Use" button straight after the type box in the tab order, followed by Keep
    // and then Cancel.
    setTabOrder(m_type, m_use);
    setTabOrder(m_use, m_keep);
    setTabOrder(m_keep, cancel);
    // Fills the preview for the initial type, since the index-changed connection only reacts to
    // later changes.
    updatePreview();
    m_type->setFocus();
    widgets::askBeforeDiscarding(this, m_use);
}

void PresetDialog::reject()
{
    // The dialog closes only when mayReject returns true; otherwise it stays open with the current
    // choice and type unchanged.
    if (widgets::mayReject(this))
        QDialog::reject();
}

QString PresetDialog::type() const
{
    // Returns the business-type key stored as item data, not the translated label that is shown.
    return m_type->currentData().toString();
}

void PresetDialog::updatePreview()
{
    // The whole preview is rebuilt for each change and kept in m_preview, so preview() always
    // matches the type currently selected.
    m_preview = core::settings::buildPresetPreview(m_currentType, type(), m_stored, m_definitions);
    m_title->setText(m_preview.title);
    // A heading and its list are hidden together when the list is empty; the text is still set, so
    // it is blank rather than stale.
    m_changesTitle->setVisible(!m_preview.changes.isEmpty());
    m_changes->setVisible(!m_preview.changes.isEmpty());
    m_changes->setText(bullets(m_preview.changes));
    m_keptTitle->setVisible(!m_preview.kept.isEmpty());
    m_kept->setVisible(!m_preview.kept.isEmpty());
    m_kept->setText(bullets(m_preview.kept));
    m_notes->setVisible(!m_preview.notes.isEmpty());
    // Notes are joined line by line without bullets, unlike the changes and kept lists.
    m_notes->setText(m_preview.notes.join(QLatin1Char('\n')));
    m_closing->setText(m_preview.closing);
}

} // namespace ui::settings
