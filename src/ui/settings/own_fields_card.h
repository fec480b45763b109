#pragma once

#include "core/settings/own_field.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ui::settings {

// The "Your fields" card: how many of the 20 fields are in use, "Add a field", and one row per active
// field (name, kind and state, "Search"/"Print" tags, "Edit", "Remove"). Removed fields are listed
// behind "Show removed fields (n)", each with "Restore" and "Delete". The card only reports what the
// person asks for; the screen does it.
class OwnFieldsCard : public QFrame
{
    Q_OBJECT

public:
    explicit OwnFieldsCard(QWidget* parent = nullptr);

    void setFields(const QList<core::settings::OwnField>& fields);
    void setEditable(bool editable);

    QPushButton* addButton() const { return m_add; }
    QPushButton* removedToggle() const { return m_toggle; }
    // The button of a field's row ("edit", "remove", "restore" or "delete"), or nullptr.
    QPushButton* actionButton(const QString& fieldId, const QString& action) const;
    QString usageText() const;

Q_SIGNALS:
    void addRequested();
    void editRequested(const QString& id);
    void removeRequested(const QString& id);
    void restoreRequested(const QString& id);
    void deleteRequested(const QString& id);

private:
    void rebuild();
    QWidget* row(const core::settings::OwnField& field);

    QList<core::settings::OwnField> m_fields;
    bool m_editable = true;
    bool m_showRemoved = false;
    QLabel* m_usage = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_toggle = nullptr;
    QLabel* m_empty = nullptr;
    QVBoxLayout* m_active = nullptr;
    QVBoxLayout* m_removed = nullptr;
};

} // namespace ui::settings
