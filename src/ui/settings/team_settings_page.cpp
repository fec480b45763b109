/*
 * Lists the business's branches, each row with a Rename button and, except for the main branch, an
 * Archive button, and uses one form both to add a branch and to rename one. The list is read from
 * the adapter when the page is built and again, queued, whenever the adapter signals a change, so
 * writes made here or elsewhere appear without being pushed. m_editingId decides what the form
 * does: empty means Submit creates a branch, otherwise it renames that branch, and clearForm
 * returns to adding. A refusal shows as a toast and under the form, and unsaved changes are
 * measured against what the form was filled with.
 */
#include "team_settings_page.h"

#include "core/data/adapter.h"
#include "core/i18n/catalog.h"
#include "core/identity/organisation_context.h"
#include "core/safety/branch_archive.h"
#include "settings_scroll_area.h"
#include "settings_text.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace ui::settings {

TeamSettingsPage::TeamSettingsPage(shell::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("teamSettings"));
    setAttribute(Qt::WA_StyledBackground);

    auto* title = new QLabel(text("settings:team.title"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    auto* description = new QLabel(text("settings:team.description"), this);
    description->setObjectName(QStringLiteral("pageSubtitle"));

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("card"));
    auto* cardTitle = new QLabel(text("settings:team.branches.title"), card);
    cardTitle->setObjectName(QStringLiteral("cardTitle"));
    m_list = new QListWidget(card);
    m_list->setObjectName(QStringLiteral("branchList"));
    m_list->setMinimumHeight(120);
    // Activating a row (double-click or Enter) puts its branch into the form; the empty-list
    // placeholder has no flags and no id, so editBranch finds nothing and does nothing.
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { editBranch(item->data(Qt::UserRole).toString()); });

    m_name = new QLineEdit(card);
    m_name->setObjectName(QStringLiteral("branchName"));
    m_name->setPlaceholderText(text("settings:team.branches.name"));
    m_name->setAccessibleName(text("settings:team.branches.name"));
    m_code = new QLineEdit(card);
    m_code->setObjectName(QStringLiteral("branchCode"));
    m_code->setPlaceholderText(text("settings:team.branches.code"));
    m_code->setAccessibleName(text("settings:team.branches.code"));
    m_code->setMaxLength(12);
    m_code->setFixedWidth(110);
    // Only user edits fire textEdited, so the setText here does not re-enter; the cursor is
    // restored because setText moves it to the end, e.g. typing "a" between "M" and "N" gives
    // "MAN" with the cursor still after the "A".
    connect(m_code, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const int cursor = m_code->cursorPosition();
        m_code->setText(typed.toUpper());
        m_code->setCursorPosition(cursor);
    });
    m_submit = new QPushButton(text("settings:team.branches.add"), card);
    m_submit->setObjectName(QStringLiteral("submitBranch"));
    m_submit->setProperty("primary", true);
    m_cancel = new QPushButton(text("settings:team.branches.cancel"), card);
    m_cancel->setObjectName(QStringLiteral("cancelEdit"));
    m_cancel->hide();
    for (QLineEdit* field : {m_name, m_code}) {
        // textChanged also fires for setText and clear, so the button's state follows editBranch
        // and clearForm as well as typing; Return goes to submit, which ignores it while the
        // button is disabled.
        connect(field, &QLineEdit::textChanged, this, &TeamSettingsPage::updateSubmit);
        connect(field, &QLineEdit::returnPressed, this, &TeamSettingsPage::submit);
    }
    connect(m_submit, &QPushButton::clicked, this, &TeamSettingsPage::submit);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // The id is copied because clearForm empties m_editingId, and the focus then returns to
        // the row of the branch whose edit was cancelled.
        const QString editing = m_editingId;
        clearForm();
        focusBranch(editing);
    });

    auto* form = new QHBoxLayout;
    form->addWidget(m_name, 1);
    form->addWidget(m_code);
    form->addWidget(m_cancel);
    form->addWidget(m_submit);

    m_formError = new QLabel(card);
    m_formError->setObjectName(QStringLiteral("fieldError"));
    m_formError->setWordWrap(true);
    m_formError->hide();
    for (QLineEdit* field : {m_name, m_code})
        connect(field, &QLineEdit::textEdited, m_formError, &QLabel::hide);

    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(20, 16, 20, 16);
    inner->addWidget(cardTitle);
    inner->addWidget(m_list);
    inner->addLayout(form);
    inner->addWidget(m_formError);

    auto* note = new QLabel(text("settings:team.offlineNote"), this);
    note->setObjectName(QStringLiteral("footnote"));
    note->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(description);
    layout->addSpacing(8);
    layout->addWidget(card);
    layout->addWidget(note);
    layout->addStretch(1);

    // Queued, so the list is rebuilt after the slot that made the write returns instead of inside
    // it, while that slot's own row button would be removed by the rebuild.
    connect(&m_context.adapter, &core::data::Adapter::changed, this, &TeamSettingsPage::reload,
            Qt::QueuedConnection);
    reload();
    updateSubmit();
    // Focusing the page puts the focus in the name field.
    setFocusProxy(m_name);
}

void TeamSettingsPage::reload()
{
    const auto listed =
        core::identity::branches::list(m_context.adapter, m_context.organisation.organisationId());
    // A failed read keeps the previous rows and m_branches as they were.
    if (!listed)
        return;
    m_branches = *listed;
    m_list->clear();
    if (m_branches.isEmpty()) {
        auto* empty = new QListWidgetItem(text("settings:team.branches.empty"), m_list);
        // The placeholder has no flags, so it cannot be selected or activated, and gets no row
        // buttons.
        empty->setFlags(Qt::NoItemFlags);
        empty->setToolTip(text("settings:team.branches.emptyHint"));
    }
    for (const auto& branch : m_branches) {
        // A row reads as name then code in brackets, e.g. "Downtown (DT)".
        QString line = branch.name + QStringLiteral(" (") + branch.code + QLatin1Char(')');
        // "Main (MAIN)" says it already; the mark is for a main branch named otherwise.
        const bool saysMain =
            branch.name.trimmed().compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0 ||
            branch.code.trimmed().compare(QLatin1String("MAIN"), Qt::CaseInsensitive) == 0;
        // A main branch called "Head Office" with code "HO" gets the main mark; one named "main"
        // or coded "MAIN" does not, in any letter case.
        if (branch.isMain && !saysMain)
            line += QLatin1Char(' ') + text("settings:team.branches.main");
        auto* item = new QListWidgetItem(line, m_list);
        item->setData(Qt::UserRole, branch.id);
        item->setToolTip(line);
        addRowButtons(item, branch);
    }
    // Rows without a button are as tall as those with one.
    int rowHeight = 0;
    // The tallest size hint wins; the second loop is skipped while no row reported a height.
    for (int i = 0; i < m_list->count(); ++i)
        rowHeight = qMax(rowHeight, m_list->item(i)->sizeHint().height());
    for (int i = 0; rowHeight > 0 && i < m_list->count(); ++i)
        m_list->item(i)->setSizeHint(QSize(0, rowHeight));
}

void TeamSettingsPage::addRowButtons(QListWidgetItem* item, const core::identity::Branch& branch)
{
    // A see-through row over the item: the list still draws the branch's text, the button sits at the end.
    auto* row = new QWidget(m_list);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 6, 2);
    layout->setSpacing(6);
    layout->addStretch(1);
    auto* rename =
        new QPushButton(widgets::icon(QStringLiteral("pencil")), text("settings:team.branches.rename"), row);
    rename->setObjectName(QStringLiteral("renameBranch"));
    // The id property lets a row's button be matched to its branch without looking up the list
    // item.
    rename->setProperty("branchId", branch.id);
    rename->setAccessibleName(text("settings:team.branches.rename") + QLatin1Char(' ') + branch.name);
    rename->setCursor(Qt::PointingHandCursor);
    layout->addWidget(rename);
    connect(rename, &QPushButton::clicked, this, [this, id = branch.id] { editBranch(id); });
    // The hint and item widget are set here with only Rename, so a main branch row is complete
    // when the method returns early below.
    item->setSizeHint(QSize(0, row->sizeHint().height()));
    m_list->setItemWidget(item, row);
    // The main branch is where everything without a branch lives: it is renamed, never archived.
    if (branch.isMain)
        return;
    auto* archive = new QPushButton(text("settings:team.branches.archive"), row);
    archive->setObjectName(QStringLiteral("archiveBranch"));
    archive->setProperty("branchId", branch.id);
    archive->setAccessibleName(text("settings:team.branches.archive") + QLatin1Char(' ') + branch.name);
    archive->setCursor(Qt::PointingHandCursor);
    layout->addWidget(archive);
    connect(archive, &QPushButton::clicked, this, [this, id = branch.id] { archiveBranch(id); });
    // Set again after Archive is added, so the row's hint covers both buttons.
    item->setSizeHint(QSize(0, row->sizeHint().height()));
    m_list->setItemWidget(item, row);
}

// Finds the item whose stored id matches, then its Archive child; null for a main branch's row,
// which has no such button, for a row without a widget, and for an unknown id.
QPushButton* TeamSettingsPage::archiveButton(const QString& branchId) const
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        if (item->data(Qt::UserRole).toString() != branchId)
            continue;
        QWidget* row = m_list->itemWidget(item);
        return row ? row->findChild<QPushButton*>(QStringLiteral("archiveBranch")) : nullptr;
    }
    return nullptr;
}

void TeamSettingsPage::archiveBranch(const QString& id)
{
    const auto branch =
        std::find_if(m_branches.cbegin(), m_branches.cend(),
                     [&id](const core::identity::Branch& candidate) { return candidate.id == id; });
    // Only branches from the last reload can be archived; an unknown id returns before any dialog.
    if (branch == m_branches.cend())
        return;
    // The name is copied because the iterator is not used after the modal dialog, whose event loop
    // can run a queued reload that replaces m_branches.
    const QString name = branch->name;
    const bool confirmed = widgets::ConfirmDialog::ask(
        this, {.title = core::i18n::text(QStringLiteral("settings:team.branches.archiveTitle"),
                                         {{QStringLiteral("name"), name}}),
               .message = text("settings:team.branches.archiveDetail"),
               .confirmText = text("settings:team.branches.archive"),
               .kind = widgets::ConfirmDialog::Kind::Destructive});
    if (!confirmed)
        return;
    const auto author = m_context.organisation.authorStamp();
    // A failed author stamp becomes the status, so both failures take the same error path below.
    const core::Status archived =
        author ? core::safety::archiveBranch(m_context.adapter, *author, id) : core::Status(author.error());
    if (!archived) {
        // An empty message falls back to the generic failure text.
        m_context.toasts.showError(archived.message().isEmpty() ? text("settings:team.branches.failed")
                                                                : archived.message());
        return;
    }
    if (m_editingId == id)
        clearForm();
    // An archived branch can no longer be the one the lists are limited to.
    if (m_context.organisation.activeBranchId() == id)
        m_context.organisation.setActiveBranchId({});
    m_context.toasts.show(text("settings:team.branches.archived"), shell::ToastOverlay::Kind::Success);
    // The list follows the adapter's change signal; the button that was clicked goes with it.
}

void TeamSettingsPage::editBranch(const QString& id)
{
    // An unknown id leaves the form as it is; otherwise the form switches to renaming, with the
    // Save label and Cancel shown.
    for (const auto& branch : m_branches) {
        if (branch.id != id)
            continue;
        m_editingId = id;
        m_name->setText(branch.name);
        m_code->setText(branch.code);
        m_submit->setText(text("settings:team.branches.save"));
        m_cancel->show();
        m_name->setFocus();
        return;
    }
}

QString TeamSettingsPage::formError() const
{
    // Empty whenever the label is hidden, even if it still holds an older text.
    return m_formError->isHidden() ? QString() : m_formError->text();
}

void TeamSettingsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The same width rule as every settings page: centred, at most the settings width.
    const int side = settingsSideMargin(width());
    layout()->setContentsMargins(side, 24, side, 24);
}

bool TeamSettingsPage::hasUnsavedChanges() const
{
    // The baseline is empty in add mode and the branch's stored name and code in rename mode; if
    // the edited branch is gone from the list, the baseline stays empty. Editing "Downtown"/"DT"
    // and typing "Downtown East" gives true.
    QString name;
    QString code;
    for (const auto& branch : m_branches) {
        if (!m_editingId.isEmpty() && branch.id == m_editingId) {
            name = branch.name;
            code = branch.code;
        }
    }
    return m_name->text() != name || m_code->text() != code;
}

bool TeamSettingsPage::saveUnsavedChanges()
{
    // submit does nothing while a field is blank, so with a name typed and the code empty the form
    // keeps its text and false is returned.
    submit();
    return !hasUnsavedChanges();
}

void TeamSettingsPage::clearForm()
{
    m_editingId.clear();
    m_name->clear();
    m_code->clear();
    m_submit->setText(text("settings:team.branches.add"));
    m_cancel->hide();
}

void TeamSettingsPage::updateSubmit()
{
    // A field holding only spaces counts as empty.
    m_submit->setEnabled(!m_name->text().trimmed().isEmpty() && !m_code->text().trimmed().isEmpty());
}

void TeamSettingsPage::submit()
{
    // Return in a field and saveUnsavedChanges both arrive here, so the disabled state is checked
    // again.
    if (!m_submit->isEnabled())
        return;
    const QString organisation = m_context.organisation.organisationId();
    core::Status status;
    if (m_editingId.isEmpty()) {
        const auto created =
            core::identity::branches::create(m_context.adapter, organisation, m_name->text(), m_code->text());
        // Only success or failure of the create is used; the new branch appears through reload.
        status = created ? core::Status() : core::Status(created.error());
    } else {
        status = core::identity::branches::rename(m_context.adapter, organisation, m_editingId,
                                                  m_name->text(), m_code->text());
    }
    if (!status) {
        const QString reason =
            status.message().isEmpty() ? text("settings:team.branches.failed") : status.message();
        m_context.toasts.showError(reason);
        // Said at the form too, where the person is looking; a branch that is gone leaves the form.
        m_formError->setText(reason);
        m_formError->show();
        if (status.error().is(core::ErrorCode::NotFound))
            clearForm();
        return;
    }
    m_formError->hide();
    m_context.toasts.show(
        text(m_editingId.isEmpty() ? "settings:team.branches.added" : "settings:team.branches.updated"),
        shell::ToastOverlay::Kind::Success);
    // The id is kept across clearForm, and reload is called directly so the renamed row exists
    // before focusBranch searches for it.
    const QString renamed = m_editingId;
    clearForm();
    reload();
    // The focus stays where the work was: on the renamed branch, or in the form for the next one.
    if (!renamed.isEmpty())
        focusBranch(renamed);
    else
        m_name->setFocus();
}

void TeamSettingsPage::focusBranch(const QString& id)
{
    // Selects the matching row and focuses the list; without a match the focus goes to the name
    // field.
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->data(Qt::UserRole).toString() == id) {
            m_list->setCurrentRow(i);
            m_list->setFocus();
            return;
        }
    }
    m_name->setFocus();
}

} // namespace ui::settings
