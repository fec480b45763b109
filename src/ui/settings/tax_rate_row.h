#pragma once

#include "core/settings/tax_rates.h"

#include <QFrame>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace ui::settings {

// One tax rate in the list of the tax and invoice screen. It shows the name, the rate and whether it is
// the default, with Set Default, Edit and Delete; while editing, the name and rate are fields of their own
// with Save and Cancel. Enter in a field asks to save the rate and Esc to cancel; nothing is written
// here, the screen does that on the signals. A long name is cut with an ellipsis (the whole name in its
// tooltip), so the buttons always stay in view. A row without an id is a draft: a rate not yet stored.
//
// Style sheet: the row is "taxRateRow"; "taxRateName", "taxRateValue", "taxDefaultBadge" and
// "taxInactiveBadge" show the rate.
class TaxRateRow : public QFrame
{
    Q_OBJECT

public:
    explicit TaxRateRow(const core::settings::TaxRate& rate, QWidget* parent = nullptr);

    const core::settings::TaxRate& rate() const { return m_rate; }

    // Shows the fields with `name` and `rate` as typed, the name selected and focused.
    void startEditing(const QString& name, const QString& rate);
    bool isEditing() const;
    QString typedName() const;
    QString typedRate() const;
    // The rate typed, when it is a number from 0 to 100 (an empty field reads as 0); nothing otherwise.
    std::optional<double> typedRateValue() const;
    // Marks the rate field as refused until it is typed in again.
    void markRateRefused();

    // The rate as shown: "17.5%".
    static QString rateText(double rate);
    // The rate in a field: "17.5".
    static QString rateInput(double rate);

    QLineEdit* nameEdit() const { return m_nameEdit; }
    QLineEdit* rateEdit() const { return m_rateEdit; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* defaultButton() const { return m_makeDefault; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void editRequested(const QString& id);
    // Save or Enter while editing; `rate` is typedRateValue(), nothing when the rate cannot be stored.
    void saveRequested(const QString& id, const QString& name, std::optional<double> rate);
    void cancelRequested(const QString& id);
    void makeDefaultRequested(const QString& id);
    void deleteRequested(const QString& id);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void requestSave();

    core::settings::TaxRate m_rate;
    QStackedWidget* m_modes = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_rateEdit = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_makeDefault = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace ui::settings
