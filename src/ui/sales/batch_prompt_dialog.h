#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui::sales {

// "Batch numbers": before a pharmacy's sale is saved, the medicine lines added during this edit that would
// be sold without a batch. Each row shows the item, its quantity (or "{{quantity}} of {{total}} have no
// batch" for part of a line), "Batch number" and, when the expiry field is shown, "Expiry" (MM/YYYY, read
// as in the form). "Save" keeps what was typed (a row left blank keeps its line as it is) and accepts;
// "Skip" accepts without anything typed; Esc closes without saving the sale.
class BatchPromptDialog : public QDialog
{
    Q_OBJECT

public:
    struct Entry
    {
        int line = 0; // the form line
        QString itemName;
        QString quantityText; // "Qty 3" or "2 of 5 have no batch"
    };

    BatchPromptDialog(const QList<Entry>& entries, bool showExpiry, QWidget* parent = nullptr);

    // After Save: what was typed per entry (empty texts when left blank); after Skip: all empty.
    QString batchNumber(int entry) const;
    QString expiryText(int entry) const;
    bool skipped() const { return m_skipped; }

    QLineEdit* batchField(int entry) const { return m_batch.value(entry); }
    QLineEdit* expiryField(int entry) const { return m_expiry.value(entry); }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* skipButton() const { return m_skip; }
    QLabel* errorLabel() const { return m_error; }

private:
    void trySave();

    QList<QLineEdit*> m_batch;
    QList<QLineEdit*> m_expiry;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_skip = nullptr;
    bool m_skipped = false;
};

} // namespace ui::sales
