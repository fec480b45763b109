#pragma once

#include "core/result.h"
#include "core/sales/party.h"
#include "host/result_row.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace ui::shell {
struct AppContext;
}

namespace ui::sales {

// The party form, for a new party or an edit, in three tabs: "Basic Info" (name, type, phone, e-mail and,
// for a new party, the opening balance), "Address & Tax" (address, city, state, ZIP, tax id and, for a
// pharmacy with batches on and a party that is not only a supplier, the minimum shelf life) and "Credit
// Settings" (credit limit, editable only with "credit.override" and otherwise never sent; credit days;
// notes). Empty number fields mean "not given". Saving checks the fields (messages under them, the form
// stays open), writes through createCustomer / updateCustomer and accepts; a failed write shows "Failed
// to save customer" (or a refusal's own message). Enter saves from a one-line field; Esc cancels.
class CustomerFormDialog : public QDialog
{
    Q_OBJECT

public:
    // `existing`: the stored row of the party to edit; none for a new party.
    CustomerFormDialog(shell::AppContext& context, std::optional<host::Row> existing,
                       QWidget* parent = nullptr);

    // The id written (the new party's, or the edited one's) once accepted.
    const QString& savedId() const { return m_savedId; }

    QTabWidget* tabs() const { return m_tabs; }
    QLineEdit* nameField() const { return m_name; }
    QComboBox* typeBox() const { return m_type; }
    QLineEdit* emailField() const { return m_email; }
    QLineEdit* openingField() const { return m_opening; }
    QLineEdit* shelfLifeField() const { return m_shelfLife; }
    QWidget* shelfLifeRow() const { return m_shelfLifeRow; }
    QLineEdit* creditLimitField() const { return m_creditLimit; }
    QLineEdit* creditDaysField() const { return m_creditDays; }
    QPushButton* saveButton() const { return m_save; }
    // The message shown under the field named by its catalog key, or empty.
    QString errorText() const;

    // Checks and saves; false when something stopped it (the form shows why).
    bool save();

    // Closed with anything typed or chosen (Esc, Cancel), it asks first whether to save them.
    void reject() override;

private:
    QWidget* basicTab();
    QWidget* addressTab();
    QWidget* creditTab();
    void updateShelfLifeRow();
    void showError(QWidget* field, const QString& message);
    void clearErrors();
    std::optional<core::sales::PartyFields> readFields();

    shell::AppContext& m_context;
    std::optional<host::Row> m_existing;
    QString m_savedId;
    bool m_mayEditLimit = false;

    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_opening = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_city = nullptr;
    QLineEdit* m_state = nullptr;
    QLineEdit* m_zip = nullptr;
    QLineEdit* m_taxId = nullptr;
    QWidget* m_shelfLifeRow = nullptr;
    QLineEdit* m_shelfLife = nullptr;
    QLineEdit* m_creditLimit = nullptr;
    QLineEdit* m_creditDays = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace ui::sales
