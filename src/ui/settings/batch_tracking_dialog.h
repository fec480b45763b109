#pragma once

#include "ui/widgets/unsaved_changes.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace ui::shell {
class LiveQuery;
struct AppContext;
} // namespace ui::shell

namespace ui::settings {

// Asked before batch tracking goes on: the warning about older apps, the note that a hidden expiry date
// becomes optional, and the items that still hold stock past their expiry date, each with a "New expiry
// date" read as month and year (Save) or "Clear date". Those corrections are written at once; the list
// follows the data. "Turn on batch tracking" accepts, Cancel or Esc declines; the screen writes the
// switch itself. Closed with a new expiry date typed and not saved, it asks first.
class BatchTrackingDialog : public QDialog, public widgets::UnsavedChanges
{
    Q_OBJECT

public:
    BatchTrackingDialog(shell::AppContext& context, bool expiryHidden, QWidget* parent = nullptr);

    QPushButton* turnOnButton() const { return m_turnOn; }
    // The row inputs and buttons of an item, or nullptr when it is not listed.
    QLineEdit* expiryField(const QString& itemId) const;
    QPushButton* rowButton(const QString& itemId, const QString& action) const;
    int listedItems() const;

    // Whether a row holds a new expiry date typed and not saved with its Save.
    bool hasUnsavedChanges() const override;
    // Saves every typed date as its row's Save does; false while one of them was refused.
    bool saveUnsavedChanges() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void saveExpiry(const QString& itemId, bool clear);

    shell::AppContext& m_context;
    shell::LiveQuery* m_expired = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_none = nullptr;
    QLabel* m_hint = nullptr;
    QScrollArea* m_list = nullptr; // as tall as its rows, up to a limit: no empty gap under a short list
    QPushButton* m_turnOn = nullptr;
};

} // namespace ui::settings
