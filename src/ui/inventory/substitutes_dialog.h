#pragma once

#include "host/result_row.h"

#include <QDialog>

class QLabel;
class QVBoxLayout;

namespace ui::shell {
struct AppContext;
}

namespace ui::inventory {

// "Substitutes for {{name}}": the active items with the same generic name and strength, in-stock ones
// first, at most 20, each with its dosage form and stock; read-only. "No other active item has this generic
// name and strength." when there are none.
class SubstitutesDialog : public QDialog
{
    Q_OBJECT

public:
    SubstitutesDialog(shell::AppContext& context, const host::Row& item, QWidget* parent = nullptr);

    // The substitute rows shown ("name" and "detail" lines), for tests.
    QStringList shownNames() const { return m_names; }
    QLabel* statusLabel() const { return m_status; }

private:
    QLabel* m_status = nullptr;
    QStringList m_names;
};

} // namespace ui::inventory
