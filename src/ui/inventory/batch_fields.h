#pragma once

#include "core/inventory/batch_identity.h"
#include "core/settings/effective_profile.h"

#include <QWidget>
#include <optional>

class QFormLayout;
class QLineEdit;

namespace ui::inventory {

// The details that name a batch, as every batch dialog asks for them: "Batch number", "Manufacture date
// (MM/YYYY)", "Expiry (MM/YYYY)" and "MRP", each shown only when the business profile shows that field.
// read() checks them in order (required fields filled, then dates readable as month and year) and answers
// the details or the first message.
class BatchFields : public QWidget
{
    Q_OBJECT

public:
    BatchFields(const core::settings::EffectiveProfile& profile, QWidget* parent = nullptr);

    // Fills the fields (dates stored as YYYY-MM-DD are shown as MM/YYYY).
    void setDetails(const core::inventory::BatchDetails& details);

    struct Reading
    {
        std::optional<core::inventory::BatchDetails> details;
        QString error;
    };
    Reading read() const;

    QLineEdit* numberField() const { return m_number; }
    QLineEdit* manufactureField() const { return m_manufacture; }
    QLineEdit* expiryField() const { return m_expiry; }
    QLineEdit* mrpField() const { return m_mrp; }

private:
    core::settings::EffectiveProfile m_profile;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_manufacture = nullptr;
    QLineEdit* m_expiry = nullptr;
    QLineEdit* m_mrp = nullptr;
};

} // namespace ui::inventory
