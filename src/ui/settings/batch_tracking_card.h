#pragma once

#include "core/settings/batch_options.h"

#include <QFrame>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ui::settings {

// The "Batches and expiry" card. The switch never changes by itself: pressing it asks the screen
// (toggleRequested), which confirms first and writes. While tracking is on the card offers "Sell at batch
// MRP" (reported at once) and the two day counts, checked as whole days from 1 to 365 and reported by
// their Save.
class BatchTrackingCard : public QFrame
{
    Q_OBJECT

public:
    explicit BatchTrackingCard(QWidget* parent = nullptr);

    // Shows the stored state. The day inputs are refilled only when the stored options change.
    void setState(bool on, const core::settings::BatchOptions& options);
    void setEditable(bool editable);

    QAbstractButton* trackingSwitch() const { return m_switch; }
    QAbstractButton* sellAtMrpBox() const { return m_sellAtMrp; }
    QLineEdit* nearExpiryField() const { return m_nearExpiry; }
    QLineEdit* pushLeadField() const { return m_pushLead; }
    QPushButton* saveOptionsButton() const { return m_saveOptions; }
    QString daysError() const;
    // Whether the day inputs hold something else than the stored options ("Save options" not pressed).
    bool hasUnsavedDays() const;

Q_SIGNALS:
    void toggleRequested(bool on);
    void sellAtMrpChanged(bool on);
    void optionsSaveRequested(int nearExpiryDays, int pushLeadDays);

private:
    void saveOptions();

    bool m_on = false;
    std::optional<core::settings::BatchOptions> m_shown;
    QAbstractButton* m_switch = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_options = nullptr;
    QAbstractButton* m_sellAtMrp = nullptr;
    QLineEdit* m_nearExpiry = nullptr;
    QLineEdit* m_pushLead = nullptr;
    QPushButton* m_saveOptions = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace ui::settings
