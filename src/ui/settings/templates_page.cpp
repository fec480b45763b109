/*
 * Lists a business's own invoice templates and lets the user choose which design each document
 * kind uses. Two live queries, one for templates and one for invoice settings, both feed read(),
 * which builds a DesignSources snapshot in m_sources and then rebuilds the template rows and the
 * per-kind default pickers from it. Row actions (edit, duplicate, rename, delete) write through
 * core::settings and then refresh the queries whose rowsChanged signal calls read() again. Buttons
 * that change anything are shown or enabled only when the organisation grants settings.business,
 * and openEditor checks this permission again.
 */
#include "templates_page.h"

#include "core/identity/organisation_context.h"
#include "core/safety/delete_with_trash.h"
#include "core/settings/design_choices.h"
#include "settings_scroll_area.h"
#include "settings_section.h"
#include "settings_text.h"
#include "template_editor_dialog.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/page_header.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace ui::settings {

namespace {

QString kindName(const QString& kind)
{
    // The kind is appended to "settings:templates.kinds." to form the translation key, so each
    // document kind needs its own entry under that prefix.
    return text(QStringLiteral("settings:templates.kinds.") + kind);
}

// A group heading inside a drop-down list: shown, never chosen.
void addHeading(QComboBox* box, const QString& heading)
{
    // The heading is added as an ordinary item and then disabled in the model, so it shows in the
    // list but cannot be picked. The count-1 index is the item just added. With a model other than
    // QStandardItemModel, the heading stays selectable.
    box->addItem(heading);
    if (auto* model = qobject_cast<QStandardItemModel*>(box->model()))
        model->item(box->count() - 1)->setEnabled(false);
}

} // namespace

QString designName(const QString& id)
{
    // An id that matches no design choice is shown as it is, so a template based on an unknown
    // design still gets a label.
    if (const core::settings::DesignChoice* choice = core::settings::findDesignChoice(id))
        return text(choice->nameKey);
    return id;
}

TemplatesPage::TemplatesPage(shell::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_templatesQuery(new shell::LiveQuery(context.adapter, this)),
      m_settingsQuery(new shell::LiveQuery(context.adapter, this))
{
    setObjectName(QStringLiteral("templatesPage"));
    auto* header = new widgets::PageHeader(text("settings:templates.title"),
                                           text("settings:templates.description"), this);
    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(16);

    // The read-only note appears only when the user lacks the permission that every change on this
    // page needs.
    if (!mayChange()) {
        auto* note = new QLabel(text("settings:templates.readOnly"), body);
        note->setObjectName(QStringLiteral("readOnlyNote"));
        note->setWordWrap(true);
        bodyLayout->addWidget(note);
    }

    auto* mine = new SettingsSection(text("settings:templates.mine"),
                                     text("settings:templates.mineDescription"), body);
    auto* rows = new QWidget(mine);
    m_templateRows = new QVBoxLayout(rows);
    m_templateRows->setContentsMargins(0, 0, 0, 0);
    m_templateRows->setSpacing(8);
    mine->addWidget(rows);
    auto* start = new QWidget(mine);
    auto* startLayout = new QHBoxLayout(start);
    startLayout->setContentsMargins(0, 8, 0, 0);
    m_base = new QComboBox(start);
    m_base->setObjectName(QStringLiteral("baseDesign"));
    // The base-design list holds only built-in designs, with each id stored as item data. New
    // passes that id with no template id, so the editor starts from the built-in design.
    for (const core::settings::DesignChoice& choice : core::settings::builtInDesignChoices())
        m_base->addItem(text(choice.nameKey), choice.id);
    m_new = new QPushButton(text("settings:templates.new"), start);
    m_new->setProperty("primary", true);
    startLayout->addWidget(new QLabel(text("settings:templates.baseDesign"), start));
    startLayout->addWidget(m_base);
    startLayout->addWidget(m_new);
    startLayout->addStretch(1);
    mine->addWidget(start);
    // Without permission, the whole base-design row and New button are hidden, not just disabled.
    start->setVisible(mayChange());
    connect(m_new, &QPushButton::clicked, this, [this] { openEditor(m_base->currentData().toString()); });
    bodyLayout->addWidget(mine);

    auto* defaults = new SettingsSection(text("settings:templates.defaults"),
                                         text("settings:templates.defaultsDescription"), body);
    // Each document kind gets one picker, stored in m_defaults under its kind so that fillDefaults
    // can refill every picker after each read().
    for (const QString& kind : core::settings::designDocumentKinds()) {
        auto* picker = new QComboBox(defaults);
        picker->setObjectName(QStringLiteral("default-") + kind);
        picker->setEnabled(mayChange());
        defaults->addField(kindName(kind), picker);
        m_defaults.insert(kind, picker);
        connect(picker, &QComboBox::activated, this, [this, kind, picker] {
            const QString id = picker->currentData().toString();
            // A heading carries no data, so its id is empty. Choosing the design the kind already
            // resolves to is ignored, so no write happens for a no-op choice.
            if (id.isEmpty() || id == core::settings::designIdForKind(kind, m_sources))
                return;
            // Only this kind's entry is written. read() then rebuilds the pickers from the queried
            // rows, so after a failed write the picker shows the stored choice again.
            const core::Status saved =
                core::settings::setDesignDefaults(m_context.adapter, ownerId(), {{kind, id}});
            if (!saved)
                m_context.toasts.showError(saved.message());
            read();
        });
    }
    bodyLayout->addWidget(defaults);
    bodyLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 12);
    layout->setSpacing(16);
    layout->addWidget(header);
    layout->addWidget(settingsScrollArea(body, this), 1);

    // Either query's change re-runs read(). The explicit read() below fills the page at once from
    // whatever rows the queries already hold.
    connect(m_templatesQuery, &shell::LiveQuery::rowsChanged, this, &TemplatesPage::read);
    connect(m_settingsQuery, &shell::LiveQuery::rowsChanged, this, &TemplatesPage::read);
    const core::data::SqlQuery templates = core::settings::invoiceTemplatesQuery(ownerId());
    m_templatesQuery->setQuery(templates.sql, templates.params);
    const core::data::SqlQuery settings = core::settings::invoiceSettingsQuery(ownerId());
    m_settingsQuery->setQuery(settings.sql, settings.params);
    read();
}

bool TemplatesPage::mayChange() const
{
    return m_context.organisation.can(QStringLiteral("settings.business"));
}

QString TemplatesPage::ownerId() const
{
    return m_context.organisation.organisationId();
}

void TemplatesPage::read()
{
    core::settings::DesignSources sources;
    // invoiceSettingsOrDefaults supplies settings when no row is stored. A missing
    // pdfTemplateDefaults becomes an empty JSON object, so a lookup by kind finds nothing.
    sources.templates = core::settings::templatesFromRows(m_templatesQuery->rows());
    const core::settings::InvoiceSettings settings = core::settings::invoiceSettingsOrDefaults(
        core::settings::invoiceSettingsFromRows(m_settingsQuery->rows()));
    sources.pdfTemplate = settings.pdfTemplate;
    sources.defaults = settings.pdfTemplateDefaults.value_or(QJsonObject());
    m_sources = sources;
    fillTemplates();
    fillDefaults();
}

void TemplatesPage::fillTemplates()
{
    // The old row widgets are deleted with deleteLater rather than delete, because fillTemplates
    // can run from a click inside one of these rows (rename does this), and that widget must
    // outlive its own handler.
    while (QLayoutItem* item = m_templateRows->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const QList<core::settings::InvoiceTemplate> usable =
        core::settings::usableTemplates(m_sources.templates);
    if (usable.isEmpty()) {
        // The empty-state label is created without a parent. addWidget reparents it into the rows
        // container.
        auto* empty = new QLabel(text("settings:templates.empty"));
        empty->setObjectName(QStringLiteral("templatesEmpty"));
        empty->setWordWrap(true);
        m_templateRows->addWidget(empty);
        return;
    }
    for (const core::settings::InvoiceTemplate& stored : usable)
        m_templateRows->addWidget(templateRow(stored));
}

QWidget* TemplatesPage::templateRow(const core::settings::InvoiceTemplate& stored)
{
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("templateRow"));
    row->setProperty("templateId", stored.id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    auto* name = new widgets::ElidedLabel(row);
    name->setText(stored.name);
    name->setObjectName(QStringLiteral("templateName"));
    QStringList kinds;
    // This collects every document kind whose stored default is this template's id. For example,
    // if two kinds point at it, the footnote reads the base design name, " · ", then defaultFor
    // with both kind names joined by ", ".
    for (const QString& kind : core::settings::designDocumentKinds())
        if (m_sources.defaults.value(kind).toString() == stored.id)
            kinds << kindName(kind);
    auto* meta = new widgets::ElidedLabel(row);
    meta->setObjectName(QStringLiteral("footnote"));
    meta->setText(designName(stored.baseDesign) + QStringLiteral(" · ") +
                  (kinds.isEmpty() ? text("settings:templates.notDefault")
                                   : text("settings:templates.defaultFor",
                                          {{QStringLiteral("types"), kinds.join(QStringLiteral(", "))}})));
    texts->addWidget(name);
    texts->addWidget(meta);
    layout->addLayout(texts, 1);

    // Renaming happens in the row: the name becomes a field with its own Save.
    auto* nameField = new QLineEdit(stored.name, row);
    nameField->setObjectName(QStringLiteral("renameField"));
    auto* saveName = new QPushButton(text("settings:templates.saveName"), row);
    // The field and its Save button start hidden and appear only when Rename is pressed.
    nameField->hide();
    saveName->hide();
    texts->addWidget(nameField);
    layout->addWidget(saveName);
    // Save is disabled while the text is blank. commitName repeats the check because pressing
    // Return bypasses the button.
    connect(nameField, &QLineEdit::textChanged, saveName,
            [saveName](const QString& typed) { saveName->setEnabled(!typed.trimmed().isEmpty()); });
    // The id is copied because the list that stored comes from is a local in fillTemplates and is
    // gone once the row is built.
    const QString id = stored.id;
    auto commitName = [this, id, nameField] {
        if (!nameField->text().trimmed().isEmpty())
            rename(id, nameField->text());
    };
    connect(saveName, &QPushButton::clicked, this, commitName);
    connect(nameField, &QLineEdit::returnPressed, this, commitName);

    // Edit, Duplicate, Rename and Delete exist only with permission. Without it, the hidden rename
    // field can never be shown.
    if (mayChange()) {
        auto button = [&](const char* key) {
            auto* action = new QPushButton(text(QLatin1String(key)), row);
            // Each button's object name is the key's last dot-separated part, e.g.
            // "settings:templates.edit" becomes "edit".
            action->setObjectName(QString::fromLatin1(key).section(QLatin1Char('.'), -1));
            layout->addWidget(action);
            return action;
        };
        QPushButton* edit = button("settings:templates.edit");
        QPushButton* copy = button("settings:templates.duplicate");
        QPushButton* renameButton = button("settings:templates.rename");
        QPushButton* deleteButton = button("settings:templates.delete");
        const QString base = stored.baseDesign;
        connect(edit, &QPushButton::clicked, this, [this, base, id] { openEditor(base, id); });
        connect(copy, &QPushButton::clicked, this, [this, id] { duplicate(id); });
        // The row is the connection's context, so the lambda goes away with the row. Nothing swaps
        // the label back; the rebuild in rename() replaces the whole row.
        connect(renameButton, &QPushButton::clicked, row, [name, nameField, saveName, renameButton] {
            name->hide();
            renameButton->hide();
            nameField->show();
            saveName->show();
            nameField->setFocus();
            nameField->selectAll();
        });
        connect(deleteButton, &QPushButton::clicked, this, [this, id] { remove(id); });
    }
    return row;
}

void TemplatesPage::fillDefaults()
{
    const QList<core::settings::InvoiceTemplate> usable =
        core::settings::usableTemplates(m_sources.templates);
    for (auto it = m_defaults.constBegin(); it != m_defaults.constEnd(); ++it) {
        QComboBox* picker = it.value();
        // Signals are blocked while the picker is cleared, refilled and reselected, so the rebuild
        // does not report a change of selection.
        const QSignalBlocker quiet(picker);
        picker->clear();
        addHeading(picker, text("settings:templates.designsGroup"));
        for (const core::settings::DesignChoice& choice : core::settings::builtInDesignChoices())
            picker->addItem(text(choice.nameKey), choice.id);
        // The "mine" heading is added only when at least one usable template exists.
        if (!usable.isEmpty()) {
            addHeading(picker, text("settings:templates.mineGroup"));
            for (const core::settings::InvoiceTemplate& stored : usable)
                picker->addItem(stored.name, stored.id);
        }
        // findData returns -1 when the resolved id is not among the items, which leaves the picker
        // with no selection.
        picker->setCurrentIndex(picker->findData(core::settings::designIdForKind(it.key(), m_sources)));
    }
}

void TemplatesPage::openEditor(const QString& baseDesign, const QString& templateId)
{
    // The dialog is not opened at all without permission.
    if (!mayChange())
        return;
    TemplateEditorDialog::Start start;
    start.baseDesign = baseDesign;
    // A stored template is edited from its saved design, or an empty Design if none is stored.
    // Otherwise the editor starts as a new template named after the base design, using that
    // built-in design.
    if (const core::settings::InvoiceTemplate* stored = m_sources.findTemplate(templateId)) {
        start.templateId = stored->id;
        start.name = stored->name;
        start.design = stored->spec.value_or(core::documents::Design());
    } else {
        start.name = designName(baseDesign);
        start.design = core::documents::builtInDesign(baseDesign).value_or(core::documents::Design());
    }
    // The dialog runs modally. Templates are refreshed afterwards whether it was accepted or not.
    TemplateEditorDialog dialog(m_context, start, this);
    if (dialog.exec() == QDialog::Accepted)
        m_context.toasts.show(text("settings:templates.saved"), shell::ToastOverlay::Kind::Success);
    m_templatesQuery->refresh();
}

void TemplatesPage::duplicate(const QString& templateId)
{
    const core::settings::InvoiceTemplate* stored = m_sources.findTemplate(templateId);
    // A template with no stored design has nothing to copy, so duplicating it does nothing.
    if (!stored || !stored->spec)
        return;
    // The copy gets a name built from copyName around the original name, plus the same base design
    // and design.
    const auto created = core::settings::createTemplate(
        m_context.adapter, ownerId(),
        text("settings:templates.copyName", {{QStringLiteral("name"), stored->name}}), stored->baseDesign,
        *stored->spec);
    if (!created)
        m_context.toasts.showError(created.error().message);
    m_templatesQuery->refresh();
}

void TemplatesPage::rename(const QString& templateId, const QString& name)
{
    // Only the name is passed in the update.
    const core::Status saved =
        core::settings::updateTemplate(m_context.adapter, ownerId(), templateId, {name, {}, {}});
    if (!saved)
        m_context.toasts.showError(saved.message());
    // fillTemplates rebuilds the rows straight away from m_sources, which ends the inline rename
    // state. The new name appears once the refreshed rows reach read().
    m_templatesQuery->refresh();
    fillTemplates();
}

void TemplatesPage::remove(const QString& templateId)
{
    const core::settings::InvoiceTemplate* stored = m_sources.findTemplate(templateId);
    if (!stored)
        return;
    // Cancelling the confirmation leaves the template untouched.
    if (!widgets::ConfirmDialog::ask(
            this, {text("settings:templates.deleteTitle"),
                   text("settings:templates.deleteMessage", {{QStringLiteral("name"), stored->name}}),
                   text("settings:templates.deleteTrash"),
                   text("settings:templates.delete"),
                   {},
                   widgets::ConfirmDialog::Kind::Destructive}))
        return;
    // Removal needs an author stamp. If one cannot be made, the error is shown and nothing is
    // removed.
    const core::Result<core::identity::AuthorStamp> author = m_context.organisation.authorStamp();
    if (!author) {
        m_context.toasts.showError(author.error().message);
        return;
    }
    // deleteWithTrash is given two callbacks: one that removes the template, to the trash or for
    // good as its flag says, and one that puts a DeleteForGoodQuestion to the user and returns
    // their answer.
    const core::Status deleted = core::safety::deleteWithTrash(
        [&](bool forGood) {
            return core::settings::removeTemplate(m_context.adapter, *author, templateId, forGood);
        },
        [this](const core::safety::DeleteForGoodQuestion& question) {
            return widgets::ConfirmDialog::ask(this, {question.title,
                                                      question.message,
                                                      {},
                                                      question.confirmText,
                                                      {},
                                                      widgets::ConfirmDialog::Kind::Destructive});
        });
    if (deleted)
        m_context.toasts.show(text("settings:templates.deleted"), shell::ToastOverlay::Kind::Success);
    else
        m_context.toasts.showError(deleted.message());
    // Both queries are refreshed because the default pickers are built from the settings rows as
    // well as the template rows.
    m_templatesQuery->refresh();
    m_settingsQuery->refresh();
}

} // namespace ui::settings
