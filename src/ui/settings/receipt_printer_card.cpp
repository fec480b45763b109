/*
 * Edits and tests this device's receipt-printer setting. The card offers a printer kind, paper
 * width, code page, and fields for network, USB-device and serial connections, and showFields
 * displays only the fields that apply to the selected kind. It is filled from the device store
 * when constructed. Save writes formSetting() back to the device store. Test builds a test receipt
 * as wide as the chosen paper allows and sends it either through a print dialog or straight to an
 * ESC/POS printer. Every outcome is reported both in the status line and as a toast.
 */
#include "receipt_printer_card.h"

#include "core/documents/escpos_encoder.h"
#include "core/documents/receipt.h"
#include "core/documents/receipt_source.h"
#include "core/identity/organisation_context.h"
#include "host/device_store.h"
#include "ui/documents/receipt_printing.h"
#include "ui/documents/receipt_printing_direct.h"
#include "ui/settings/settings_section.h"
#include "ui/settings/settings_text.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ui::settings {

namespace {

using Kind = host::ReceiptPrinterSetting::Kind;

// Builds a key under "settings:printer.", for example key("title") gives "settings:printer.title".
QString key(const char* name)
{
    return QStringLiteral("settings:printer.") + QLatin1String(name);
}

} // namespace

ReceiptPrinterCard::ReceiptPrinterCard(shell::AppContext& context, QWidget* parent)
    : QFrame(parent), m_context(context)
{
    setObjectName(QStringLiteral("receiptPrinterCard"));
    auto* section = new SettingsSection(text(key("title")), text(key("description")), this);

    m_kind = new QComboBox(section);
    m_kind->setObjectName(QStringLiteral("printerKind"));
    // The kind is stored in each item as an int, and formSetting and showFields convert it back to
    // Kind.
    m_kind->addItem(text(key("kind.system")), int(Kind::System));
    m_kind->addItem(text(key("kind.network")), int(Kind::Network));
    m_kind->addItem(text(key("kind.usb")), int(Kind::UsbDevice));
    m_kind->addItem(text(key("kind.serial")), int(Kind::SerialPort));
    section->addField(text(key("kind.label")), m_kind, QString(), true);

    m_paper = new QComboBox(section);
    m_paper->setObjectName(QStringLiteral("printerPaper"));
    // The paper items carry the paper width as data, 58 or 80.
    m_paper->addItem(text(key("paper58")), 58);
    m_paper->addItem(text(key("paper80")), 80);
    section->addField(text(key("paperWidth")), m_paper);

    m_codePage = new QComboBox(section);
    m_codePage->setObjectName(QStringLiteral("printerCodePage"));
    for (const core::documents::EscPosCodePage& page : core::documents::EscPosCodePage::all())
        m_codePage->addItem(page.name, page.name);
    QLabel* codePageLabel = section->addField(text(key("codePage")), m_codePage, text(key("codePageHint")));
    // The code-page box and its label are grouped together so that showFields hides both of them
    // for system printers.
    m_escPosFields << m_codePage << codePageLabel;

    m_host = new QLineEdit(section);
    m_host->setObjectName(QStringLiteral("printerHost"));
    m_host->setPlaceholderText(QStringLiteral("192.168.1.50"));
    m_port = new QSpinBox(section);
    m_port->setObjectName(QStringLiteral("printerPort"));
    // The range 1 to 65535 keeps the quint16 cast in formSetting lossless.
    m_port->setRange(1, 65535);
    // Each field is collected together with the label that addField returns, so the group's label
    // hides and shows along with its field.
    m_networkFields << m_host << section->addField(text(key("address")), m_host) << m_port
                    << section->addField(text(key("port")), m_port);

    m_device = new QLineEdit(section);
    m_device->setObjectName(QStringLiteral("printerDevice"));
    m_device->setPlaceholderText(QStringLiteral("/dev/usb/lp0"));
    m_usbFields << m_device << section->addField(text(key("device")), m_device, QString(), true);

    m_serial = new QLineEdit(section);
    m_serial->setObjectName(QStringLiteral("printerSerialPort"));
    m_serial->setPlaceholderText(QStringLiteral("ttyUSB0"));
    m_baud = new QComboBox(section);
    m_baud->setObjectName(QStringLiteral("printerBaud"));
    for (int baud : {9600, 19200, 38400, 57600, 115200})
        m_baud->addItem(QString::number(baud), baud);
    m_serialFields << m_serial << section->addField(text(key("serialPort")), m_serial) << m_baud
                   << section->addField(text(key("baudRate")), m_baud);

    m_status = new QLabel(section);
    m_status->setObjectName(QStringLiteral("footnote"));
    m_status->setWordWrap(true);
    m_status->hide();
    section->addWidget(m_status);

    auto* buttons = new QWidget(section);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    m_test = new QPushButton(text(key("test")), buttons);
    m_test->setObjectName(QStringLiteral("printTestReceipt"));
    m_save = new QPushButton(text(key("save")), buttons);
    m_save->setObjectName(QStringLiteral("primaryButton"));
    row->addStretch(1);
    row->addWidget(m_test);
    row->addWidget(m_save);
    section->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section);

    // The stored setting is loaded before the signals are connected, so filling the form triggers
    // neither a save nor an extra showFields call.
    fill(host::readReceiptPrinterSetting(m_context.device));
    connect(m_kind, &QComboBox::currentIndexChanged, this, &ReceiptPrinterCard::showFields);
    connect(m_save, &QPushButton::clicked, this, &ReceiptPrinterCard::save);
    connect(m_test, &QPushButton::clicked, this, &ReceiptPrinterCard::printTestReceipt);
}

void ReceiptPrinterCard::fill(const host::ReceiptPrinterSetting& setting)
{
    // qMax(0, …) turns a "not found" result of -1 into the first item, so an unknown stored paper
    // width of 76, for example, shows 58.
    m_kind->setCurrentIndex(qMax(0, m_kind->findData(int(setting.kind))));
    m_paper->setCurrentIndex(qMax(0, m_paper->findData(setting.paperWidth)));
    // The stored code page is upper-cased before the lookup, so a value that differs only in case
    // still matches an upper-case item name.
    m_codePage->setCurrentIndex(qMax(0, m_codePage->findData(setting.codePage.toUpper())));
    m_host->setText(setting.host);
    m_port->setValue(setting.port);
    m_device->setText(setting.devicePath);
    m_serial->setText(setting.serialPort);
    // A baud rate that is not in the list falls back to the first item, 9600.
    const int baud = m_baud->findData(setting.baudRate);
    m_baud->setCurrentIndex(baud >= 0 ? baud : 0);
    showFields();
}

void ReceiptPrinterCard::showFields()
{
    // The code page is shown for every kind except System. Each connection group is shown only for
    // its own kind, so Network shows the code page, address and port.
    const auto kind = Kind(m_kind->currentData().toInt());
    for (QWidget* field : std::as_const(m_escPosFields))
        field->setVisible(kind != Kind::System);
    for (QWidget* field : std::as_const(m_networkFields))
        field->setVisible(kind == Kind::Network);
    for (QWidget* field : std::as_const(m_usbFields))
        field->setVisible(kind == Kind::UsbDevice);
    for (QWidget* field : std::as_const(m_serialFields))
        field->setVisible(kind == Kind::SerialPort);
}

host::ReceiptPrinterSetting ReceiptPrinterCard::formSetting() const
{
    // Every field is read whatever the kind, so values hidden by showFields are saved as well.
    host::ReceiptPrinterSetting setting;
    setting.kind = Kind(m_kind->currentData().toInt());
    setting.paperWidth = m_paper->currentData().toInt();
    setting.codePage = m_codePage->currentData().toString();
    setting.host = m_host->text().trimmed();
    setting.port = quint16(m_port->value());
    setting.devicePath = m_device->text().trimmed();
    setting.serialPort = m_serial->text().trimmed();
    setting.baudRate = m_baud->currentData().toInt();
    return setting;
}

bool ReceiptPrinterCard::save()
{
    const bool saved = host::writeReceiptPrinterSetting(m_context.device, formSetting());
    // A failed save is reported both in the status line and as an error toast.
    report(text(key(saved ? "saved" : "saveFailed")), !saved);
    return saved;
}

QString ReceiptPrinterCard::testReceiptText(int columns) const
{
    // A receipt source, when one is set, replaces the built-in test receipt entirely.
    if (m_source)
        return m_source(columns);
    // If the store header cannot be read, a default-constructed header is used instead, so the
    // test still prints.
    const auto store =
        core::documents::readReceiptStoreHeader(m_context.adapter, m_context.organisation.organisationId());
    // Dates are formatted in the default locale's short format.
    const auto format = [](const QDate& date) { return QLocale().toString(date, QLocale::ShortFormat); };
    return core::documents::buildTestReceipt(store ? *store : core::documents::ReceiptStoreHeader{},
                                             QDateTime::currentDateTime(), format, columns,
                                             core::i18n::applicationCatalog());
}

void ReceiptPrinterCard::printTestReceipt()
{
    const host::ReceiptPrinterSetting setting = formSetting();
    // The receipt's width in columns is derived from the paper width of the unsaved form values,
    // so a test needs no save first.
    const QString receipt =
        testReceiptText(core::documents::ReceiptPaper::fromWidth(setting.paperWidth).columns());
    // Printers that are not ESC/POS go through the print dialog. A cancelled dialog reports
    // nothing; otherwise the result is reported as sent or failed.
    if (!setting.isEscPos()) {
        const auto outcome = documents::printReceiptWithDialog(this, receipt, setting.paperWidth);
        if (outcome != documents::ReceiptDialogOutcome::Cancelled)
            report(text(outcome == documents::ReceiptDialogOutcome::Sent ? "settings:guide.printSent"
                                                                         : "settings:guide.printFailed"),
                   outcome == documents::ReceiptDialogOutcome::Failed);
        return;
    }
    // The test button stays disabled until the send callback runs, which prevents overlapping
    // sends.
    m_test->setEnabled(false);
    m_status->setText(text(key("sending")));
    m_status->show();
    // The callback enables the button again and reports the failure text for result.failure,
    // counting it as a failure only when the result is not ok.
    documents::sendEscPosReceipt(setting, receipt, false, this, [this](const host::EscPosSendResult& result) {
        m_test->setEnabled(true);
        report(documents::escPosFailureText(result.failure), !result.ok());
    });
}

void ReceiptPrinterCard::report(const QString& message, bool failed)
{
    // The status line is always updated, and the toast kind follows `failed`.
    m_status->setText(message);
    m_status->show();
    if (failed)
        m_context.toasts.showError(message);
    else
        m_context.toasts.show(message);
}

} // namespace ui::settings
