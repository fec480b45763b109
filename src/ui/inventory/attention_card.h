#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace ui::shell {
struct AppContext;
}

namespace ui::inventory {

// "Needs attention" above the items list (batches module on): the stock rows of tracked items below zero,
// each with its item (a button that opens it), batch label and on hand, and for stock.adjust "Fix" when
// fixable, else "Only expired stock is left; correct it with an adjustment.". Hidden when nothing needs
// attention; "Could not check stock that needs attention." when the read fails. Follows every write.
class AttentionCard : public QFrame
{
    Q_OBJECT

public:
    explicit AttentionCard(shell::AppContext& context, QWidget* parent = nullptr);

    int rowCount() const { return m_count; }
    QLabel* errorLabel() const { return m_error; }

    void reload();

Q_SIGNALS:
    void itemChosen(const QString& itemId);

private:
    shell::AppContext& m_context;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_error = nullptr;
    int m_count = 0;
    bool m_pending = false;
    bool m_fixing = false;
};

} // namespace ui::inventory
