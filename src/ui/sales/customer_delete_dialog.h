#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::sales {

// "Delete Customer": asks before a party goes to the trash. The party's entry count is read when the
// dialog opens. With entries, it says how many, offers "Deactivate", and the box "Also delete all their
// invoices, bills, payments and history" is ticked and locked; without, the box is free and the warning
// follows it. Confirming deletes (with the documents when the box is ticked or there are entries) through
// the keep-or-delete-for-good rule, shows the toast and accepts; a refusal's message is shown as it is.
class CustomerDeleteDialog : public QDialog
{
    Q_OBJECT

public:
    CustomerDeleteDialog(shell::AppContext& context, const QString& customerId, const QString& name,
                         const QString& type, QWidget* parent = nullptr);

    int entryCount() const { return m_entries; }
    QCheckBox* documentsBox() const { return m_documents; }
    QLabel* warningLabel() const { return m_warning; }
    QPushButton* deactivateButton() const { return m_deactivate; }
    QPushButton* deleteButton() const { return m_delete; }

    // Deletes as the dialog says; false when it did not happen.
    bool confirm();
    // Sets the party inactive.
    bool deactivate();

private:
    void updateWarning();

    shell::AppContext& m_context;
    QString m_id;
    int m_entries = 0;
    QCheckBox* m_documents = nullptr;
    QLabel* m_warning = nullptr;
    QPushButton* m_deactivate = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace ui::sales
