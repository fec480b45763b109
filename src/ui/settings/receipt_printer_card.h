#pragma once

#include "host/escpos_settings.h"

#include <QFrame>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace ui::shell {
struct AppContext;
}

namespace ui::settings {

class SettingsSection;

// The "Receipt printer" card: how this computer prints receipts - through the system's print window, or
// straight to an ESC/POS printer on the network (address and port), on USB (the printer device) or on a
// serial port - with the roll width and the printer's character set. "Save" keeps the choice on this
// device; "Print test receipt" prints the test receipt with what the form holds now, and says within a few
// seconds when the printer cannot be reached.
class ReceiptPrinterCard : public QFrame
{
    Q_OBJECT

public:
    explicit ReceiptPrinterCard(shell::AppContext& context, QWidget* parent = nullptr);

    // The setting as the form has it now.
    host::ReceiptPrinterSetting formSetting() const;
    bool save();
    void printTestReceipt();

    QComboBox* kindBox() const { return m_kind; }
    QLineEdit* hostField() const { return m_host; }
    QSpinBox* portField() const { return m_port; }
    QLineEdit* deviceField() const { return m_device; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* testButton() const { return m_test; }
    QLabel* statusLabel() const { return m_status; }

    // The test receipt's text at a width (the default reads the company's name and address).
    void setTestReceiptSource(std::function<QString(int columns)> source) { m_source = std::move(source); }

private:
    void fill(const host::ReceiptPrinterSetting& setting);
    void showFields();
    QString testReceiptText(int columns) const;
    void report(const QString& message, bool failed);

    shell::AppContext& m_context;
    std::function<QString(int)> m_source;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_host = nullptr;
    QSpinBox* m_port = nullptr;
    QLineEdit* m_device = nullptr;
    QLineEdit* m_serial = nullptr;
    QComboBox* m_baud = nullptr;
    QComboBox* m_codePage = nullptr;
    QComboBox* m_paper = nullptr;
    QList<QWidget*> m_networkFields;
    QList<QWidget*> m_usbFields;
    QList<QWidget*> m_serialFields;
    QList<QWidget*> m_escPosFields;
    QPushButton* m_save = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace ui::settings
