#pragma once

#include "core/identity/branches.h"
#include "ui/widgets/unsaved_changes.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::settings {

// /settings/team: the branches of the business, with adding, renaming and archiving (every branch but the
// main one has an Archive button, which asks first). Inviting people needs a cloud account, which this
// edition does not have, so the page says so instead of offering it. Left with a name or code typed into
// the form and not added or saved, it asks first.
class TeamSettingsPage : public QWidget, public widgets::UnsavedChanges
{
    Q_OBJECT

public:
    explicit TeamSettingsPage(shell::AppContext& context, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* codeField() const { return m_code; }
    QPushButton* submitButton() const { return m_submit; }
    QListWidget* branchList() const { return m_list; }

    // The Archive button of a branch's row; nullptr for the main branch or an unknown id.
    QPushButton* archiveButton(const QString& branchId) const;

    // Puts a branch into the form for renaming.
    void editBranch(const QString& id);

    // Asks "Archive {{name}}?" and, when confirmed, archives the branch (it goes to the trash) and says
    // "Branch archived"; a failure shows its message.
    void archiveBranch(const QString& id);

    // The reason the last add or rename was refused, shown under the form; empty while there is none.
    QString formError() const;

    // Whether the form holds something else than it was filled with: nothing for a new branch, the
    // branch's own name and code for a rename.
    bool hasUnsavedChanges() const override;
    // Adds or renames as the form's button does; false when that was refused (the form says why).
    bool saveUnsavedChanges() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reload();
    void addRowButtons(QListWidgetItem* item, const core::identity::Branch& branch);
    void submit();
    void clearForm();
    // Puts the focus on a branch's row of the list (else on the name field).
    void focusBranch(const QString& id);
    void updateSubmit();

    shell::AppContext& m_context;
    QList<core::identity::Branch> m_branches;
    QString m_editingId;
    QListWidget* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_code = nullptr;
    QPushButton* m_submit = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_formError = nullptr; // why the last add or rename was refused, under the form
};

} // namespace ui::settings
