#pragma once

#include "host/result_row.h"

#include <QDialog>

class QPushButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::purchases {

// "Delete Purchase Invoice": the warning that stock and balances are reversed, the linked lines ("Stock
// will be reversed") and payments ("Will be deleted"), and the deletion through the trash (asking to
// delete for good when the trash cannot keep it). Refusals show their own message.
class PurchaseDeleteDialog : public QDialog
{
    Q_OBJECT

public:
    PurchaseDeleteDialog(shell::AppContext& context, const host::Row& purchase, QWidget* parent = nullptr);

    QPushButton* deleteButton() const { return m_delete; }
    bool confirm();

private:
    shell::AppContext& m_context;
    QString m_id;
    QPushButton* m_delete = nullptr;
};

} // namespace ui::purchases
