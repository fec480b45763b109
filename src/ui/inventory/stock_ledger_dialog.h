#pragma once

#include <QDialog>

class QLabel;
class QTableWidget;

namespace ui::shell {
struct AppContext;
}

namespace ui::inventory {

// "Stock Ledger: {{name}}": every movement of one item (purchases, sales, sales returns, adjustments and
// moves, returns to suppliers, opening stock), newest first, with the running balance over the rows that
// count (hidden for a service; "-" on rows that do not count). Read once when opened.
class StockLedgerDialog : public QDialog
{
    Q_OBJECT

public:
    StockLedgerDialog(shell::AppContext& context, const QString& itemId, const QString& name, bool product,
                      QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QLabel* errorLabel() const { return m_error; }

    enum Column { Date, Type, Reference, Party, Quantity, Price, Status, Balance, Batch };

private:
    QTableWidget* m_table = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace ui::inventory
