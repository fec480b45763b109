/*
 * Exercises receipt printing end to end against FakePrinter, a loopback TCP server that records
 * every byte a connection sends and notes when the sender hangs up. Most tests build receipt text
 * with saleText and hand it, with a networkPrinter setting, to sendEscPosReceipt or
 * printSaleReceipt. They wait for both the result callback and the fake's closed flag, then look
 * for the init, cut, drawer and raster sequences defined below. Other cases cover a refused port,
 * a printer that never reads, absent devices, saving the setting in a DeviceStore, the PDF page
 * size, and the settings card's test button.
 */
#include "core/documents/escpos_encoder.h"
#include "core/documents/receipt.h"
#include "core/documents/receipt_source.h"
#include "core/i18n/catalog.h"
#include "core/sales/sales_fixture.h"
#include "core/settings/business_setup.h"
#include "core/settings/company_settings.h"
#include "host/escpos_settings.h"
#include "host/escpos_transport.h"
#include "support/test_support.h"
#include "ui/documents/receipt_printing.h"
#include "ui/documents/receipt_printing_direct.h"
#include "ui/documents/receipt_printing_sale.h"
#include "ui/sales/signed_in_root.h"
#include "ui/settings/preferences_page.h"
#include "ui/settings/receipt_printer_card.h"
#include "ui/shell/toast_overlay.h"

#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace core::documents;

namespace {

// A receipt printer on loopback that keeps every byte it is sent, or (when `reads` is false) accepts the
// connection and never reads, like a printer whose buffer is full.
class FakePrinter : public QObject
{
public:
    // Listening starts first, so port() is valid as soon as the object exists; port 0 lets the
    // system pick a free one. If listen fails, QVERIFY records the failure and returns from the
    // constructor, leaving a fake with no usable port.
    explicit FakePrinter(bool reads = true) : m_reads(reads)
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Loops until no connection is pending, because several may queue before the signal is
            // handled.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // A non-reading fake connects no readyRead. Its read buffer is cut to one byte and
                // its receive buffer to 1024 bytes, so the sender's writes back up quickly and a
                // large send stalls instead of finishing.
                if (!m_reads) {
                    socket->setReadBufferSize(1);
                    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 1024);
                    // Kept so the unread sockets stay open for the fake's lifetime instead of
                    // being closed.
                    m_held << socket;
                    continue;
                }
                // Every chunk from every connection is appended to the one m_bytes buffer, in
                // arrival order.
                connect(socket, &QTcpSocket::readyRead, this,
                        [this, socket] { m_bytes += socket->readAll(); });
                // Reads once more on disconnect to catch bytes that arrived with the close.
                // m_closed is set only after that, so a test waiting on closed() sees the whole
                // stream.
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    m_bytes += socket->readAll();
                    m_closed = true;
                    // Deleted later rather than at once, because the socket is the sender of the
                    // signal being handled.
                    socket->deleteLater();
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    const QByteArray& bytes() const { return m_bytes; }
    // Turns true on the first disconnect and stays true. Tests that open one connection treat it
    // as the point where all bytes have arrived.
    bool closed() const { return m_closed; }

private:
    QTcpServer m_server;
    // Fixed at construction. False means connections are accepted but never read.
    bool m_reads;
    QByteArray m_bytes;
    bool m_closed = false;
    // Sockets of a non-reading fake, held unread.
    QList<QTcpSocket*> m_held;
};

// Builds a Network-kind setting aimed at loopback; every field not set here keeps its default.
host::ReceiptPrinterSetting networkPrinter(quint16 port, int paperWidth = 58)
{
    host::ReceiptPrinterSetting setting;
    setting.kind = host::ReceiptPrinterSetting::Kind::Network;
    setting.host = QStringLiteral("127.0.0.1");
    setting.port = port;
    setting.paperWidth = paperWidth;
    return setting;
}

// Renders one fixed sale as receipt text: one line of 2 at 25, so subtotal, grand total and amount
// paid are all 50. It uses the given character width, a US English locale and the application
// catalog. Callers pass 32 characters for 58 mm paper and 48 for 80 mm.
QString saleText(const QString& itemName, const QString& mode, int width)
{
    SaleReceiptData sale;
    sale.invoiceNumber = QStringLiteral("INV-0042");
    sale.createdAt = QDateTime(QDate(2026, 3, 4), QTime(9, 30));
    ReceiptLine line;
    line.name = itemName;
    line.quantity = 2;
    line.unitPrice = 25;
    sale.lines = {line};
    // The chained assignment sets all three amounts to 50, matching the 2 × 25 line.
    sale.subtotal = sale.grandTotal = sale.amountPaid = 50;
    sale.paymentMode = mode;
    SaleReceiptOptions options;
    options.lineWidth = width;
    options.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return buildSaleReceipt(
        sale, makeReceiptStoreHeader(QStringLiteral("Corner Shop"), {QStringLiteral("Main Street")}), options,
        core::i18n::applicationCatalog());
}

// Byte sequences the tests search for in the printer stream. The explicit lengths keep embedded
// zero bytes, such as the one in kDrawer, which a plain string literal would stop at.
const QByteArray kInit("\x1b@", 2);
const QByteArray kCut("\x1dV\x42", 3);
const QByteArray kDrawer("\x1bp\x00\x19\xfa", 5);
const QByteArray kRaster("\x1dv0", 3);

} // namespace

// Each slot is one test; a slot ending in _data supplies the rows for the slot of the same name.
class TestReceiptPrinter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sendsReceiptToNetworkPrinter_data();
    void sendsReceiptToNetworkPrinter();
    void rasterDecodesToTheRenderedPicture_data();
    void rasterDecodesToTheRenderedPicture();
    void unreachablePrinterReportsInTime();
    void stuckPrinterTimesOut();
    void writesToPrinterDevice();
    void settingRoundTrip();
    void receiptPageIsRollWideAndContentTall();
    void printerCardPrintsTestReceipt();
    void savedSalePrintsAndStaysWhenPrinterFails();
};

// Each row pairs an item name's script with whether the receipt should go as text (asText true) or
// as a raster picture. Cash rows expect the drawer sequence and other modes do not. Widths 58 and
// 80 cover both paper sizes.
void TestReceiptPrinter::sendsReceiptToNetworkPrinter_data()
{
    QTest::addColumn<QString>("itemName");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("paperWidth");
    QTest::addColumn<bool>("asText");

    QTest::newRow("latin, cash: text and the drawer")
        << QStringLiteral("Café au lait") << QStringLiteral("cash") << 58 << true;
    QTest::newRow("latin, card: no drawer") << QStringLiteral("Tea") << QStringLiteral("card") << 80 << true;
    QTest::newRow("tamil, cash: a picture and the drawer")
        << QStringLiteral("பால் ஒரு லிட்டர்") << QStringLiteral("cash") << 58 << false;
    QTest::newRow("chinese, bank: a picture, no drawer")
        << QStringLiteral("大米五公斤") << QStringLiteral("bank") << 80 << false;
    QTest::newRow("arabic, cash") << QStringLiteral("حليب طازج") << QStringLiteral("cash") << 58 << false;
}

void TestReceiptPrinter::sendsReceiptToNetworkPrinter()
{
    QFETCH(QString, itemName);
    QFETCH(QString, mode);
    QFETCH(int, paperWidth);
    QFETCH(bool, asText);

    FakePrinter printer;
    // The character width follows the paper: 48 for 80 mm, 32 for 58 mm.
    const QString text = saleText(itemName, mode, paperWidth == 80 ? 48 : 32);
    const bool cash = mode == QLatin1String("cash");
    QObject context;
    // The callback stores its result in this local, which lives past the wait below.
    std::optional<host::EscPosSendResult> result;
    ui::documents::sendEscPosReceipt(networkPrinter(printer.port(), paperWidth), text, cash, &context,
                                     [&](const host::EscPosSendResult& sent) { result = sent; });
    // Waits up to five seconds for both the callback and the close, so the byte checks read a
    // complete stream and not a partial one.
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value() && printer.closed(), 5000);
    QVERIFY2(result->ok(), qPrintable(result->detail));

    const QByteArray& bytes = printer.bytes();
    QVERIFY(bytes.startsWith(kInit));
    QCOMPARE(bytes.contains(kRaster), !asText);
    // The stream must end with the cut plus the byte 4. For cash the drawer sequence must follow
    // that cut. On failure the last 16 bytes are printed as hex.
    const QByteArray cut = kCut + char(4);
    const QByteArray tail = cash ? cut + kDrawer : cut;
    QVERIFY2(bytes.endsWith(tail), bytes.right(16).toHex().constData());
    // Exactly one drawer sequence for a cash sale and none otherwise, so it is neither repeated
    // nor sent for card or bank.
    QCOMPARE(bytes.count(kDrawer), cash ? 1 : 0);
    // A text receipt carries the code-page selection bytes and readable ASCII. The accented item
    // name is then checked in its single-byte form.
    if (asText) {
        QVERIFY(bytes.contains(QByteArray("\x1bt\x00", 3)));
        QVERIFY(bytes.contains("INV-0042"));
        QVERIFY(bytes.contains("Corner Shop"));
        if (itemName.startsWith(QLatin1String("Caf")))
            QVERIFY(bytes.contains("Caf\x82 au lait")); // é in code page 437
    } else {
        // For a picture receipt, decodeRaster rebuilds the bitmap. Its width must be the roll's
        // dot width, 576 for 80 mm and 384 for 58 mm. The invoice number must not appear as raw
        // bytes, because all text was drawn.
        const MonoBitmap picture = decodeRaster(bytes);
        QCOMPARE(picture.width, paperWidth == 80 ? 576 : 384);
        QVERIFY(picture.height > 0);
        QVERIFY(!bytes.contains("INV-0042"));
    }
}

// Two non-Latin scripts, one for each paper width, both expected to go as a picture.
void TestReceiptPrinter::rasterDecodesToTheRenderedPicture_data()
{
    QTest::addColumn<QString>("itemName");
    QTest::addColumn<int>("paperWidth");
    QTest::newRow("hindi on 58 mm") << QStringLiteral("दूध एक लीटर") << 58;
    QTest::newRow("chinese on 80 mm") << QStringLiteral("大米五公斤") << 80;
}

void TestReceiptPrinter::rasterDecodesToTheRenderedPicture()
{
    QFETCH(QString, itemName);
    QFETCH(int, paperWidth);
    // Port 9100 is never contacted: only encoding runs here, and the setting supplies the paper
    // width.
    host::ReceiptPrinterSetting setting = networkPrinter(9100, paperWidth);
    const QString text = saleText(itemName, QStringLiteral("card"), paperWidth == 80 ? 48 : 32);
    // The false flag means no drawer sequence. asText must be false because the item name is not
    // in a text code page.
    const ui::documents::EscPosReceipt job = ui::documents::encodeEscPosReceipt(text, setting, false);
    QVERIFY(!job.asText);
    // Several bands: a long receipt is sent in blocks and comes back whole.
    const QImage rendered = ui::documents::renderReceiptImage(text, ReceiptPaper::fromWidth(paperWidth));
    // More than 256 rows means the image spans several bands, so the block-by-block encoding is
    // really exercised.
    QVERIFY(rendered.height() > 256);
    // Decoding the encoded job must give back exactly the bitmap made from the rendered image.
    // Comparing the images rebuilt from both bitmaps also checks the fromMonoBitmap round trip.
    const MonoBitmap decoded = decodeRaster(job.bytes);
    QCOMPARE(decoded, ui::documents::toMonoBitmap(rendered));
    QCOMPARE(ui::documents::fromMonoBitmap(decoded),
             ui::documents::fromMonoBitmap(ui::documents::toMonoBitmap(rendered)));
    // The picture holds ink: text was drawn, not a blank page.
    QVERIFY(decoded.bits.count('\0') < decoded.bits.size());
    // KORVANE_RECEIPT_PICTURES=<folder> keeps the pictures for looking at.
    const QString pictures = qEnvironmentVariable("KORVANE_RECEIPT_PICTURES");
    // Saved only when the variable names a folder; the file name carries the paper width.
    if (!pictures.isEmpty())
        QVERIFY(ui::documents::fromMonoBitmap(decoded).save(
            QDir(pictures).filePath(QStringLiteral("receipt-%1mm.png").arg(paperWidth))));
}

void TestReceiptPrinter::unreachablePrinterReportsInTime()
{
    // Nobody listens on the port: the message comes, the caller's receipt is as it was.
    quint16 port = 0;
    {
        // Binding port 0 and letting the server go out of scope leaves a port the system just
        // handed out with nothing listening, so the later connection is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    const QString text = saleText(QStringLiteral("Tea"), QStringLiteral("cash"), 32);
    const QString kept = text;
    QObject context;
    std::optional<host::EscPosSendResult> result;
    ui::documents::sendEscPosReceipt(networkPrinter(port), text, true, &context,
                                     [&](const host::EscPosSendResult& sent) { result = sent; });
    // The refusal is expected within three seconds, long before any send time limit.
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 3000);
    QCOMPARE(result->failure, host::EscPosFailure::Refused);
    const QString message = ui::documents::escPosFailureText(result->failure);
    // The user-facing message must exist and must not contain 'settings:', the prefix of the
    // catalog keys used later in this file.
    QVERIFY(!message.isEmpty() && !message.contains(QLatin1String("settings:")));
    QCOMPARE(text, kept);
}

void TestReceiptPrinter::stuckPrinterTimesOut()
{
    // A printer that takes the connection but no bytes: more than every buffer between here and there,
    // and a short time limit.
    FakePrinter stuck(false);
    // Calls the host layer directly, with a 300 ms limit as the last argument.
    host::EscPosConnection connection;
    connection.host = QStringLiteral("127.0.0.1");
    connection.port = stuck.port();
    // 48 × 1024 × 1024 = 50,331,648 bytes, far more than the fake's 1024-byte receive buffer plus
    // the sender's buffers can hold. Writing therefore blocks, and only the time limit ends the
    // send.
    const QByteArray bytes(48 * 1024 * 1024, 'x');
    const host::EscPosSendResult result = host::sendToEscPosPrinter(connection, bytes, 300);
    QCOMPARE(result.failure, host::EscPosFailure::TimedOut);
}

// The device path is an ordinary file created empty in a temp folder. The send writes into it, and
// the test reads it back whole to compare with what was encoded.
void TestReceiptPrinter::writesToPrinterDevice()
{
    support::TempFolder folder;
    host::EscPosConnection device;
    device.kind = host::EscPosConnection::Kind::UsbDevice;
    device.devicePath = folder.file(QStringLiteral("lp0"));
    QFile file(device.devicePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Encodes with the code page looked up by name. The check further down confirms that page's
    // selection bytes were emitted.
    const QByteArray bytes = *encodeTextReceipt(
        QStringLiteral("Tea\n"), EscPosCodePage::named(QStringLiteral("cp858")), {true, false});
    QVERIFY(host::sendToEscPosPrinter(device, bytes).ok());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QVERIFY(bytes.contains(QByteArray("\x1bt\x13", 3)));

    // A path that was never created reports NotFound, and so does a serial port name that does not
    // exist.
    device.devicePath = folder.file(QStringLiteral("unplugged"));
    QCOMPARE(host::sendToEscPosPrinter(device, bytes).failure, host::EscPosFailure::NotFound);
    host::EscPosConnection serial;
    serial.kind = host::EscPosConnection::Kind::SerialPort;
    serial.serialPort = QStringLiteral("ttyKorvaneMissing0");
    QCOMPARE(host::sendToEscPosPrinter(serial, bytes).failure, host::EscPosFailure::NotFound);
}

// Stores an unrelated pos-settings entry first, to check that writing the printer setting keeps
// the store's other keys.
void TestReceiptPrinter::settingRoundTrip()
{
    support::TempFolder folder;
    host::DeviceStore store(folder.file(QStringLiteral("device-store.json")));
    QVERIFY(
        store.set(QStringLiteral("pos-settings"), QJsonObject{{QStringLiteral("printShelfLocation"), true}}));
    // With no printer stored, reading yields the System kind.
    QCOMPARE(host::readReceiptPrinterSetting(store).kind, host::ReceiptPrinterSetting::Kind::System);
    host::ReceiptPrinterSetting setting = networkPrinter(9101, 80);
    setting.codePage = QStringLiteral("CP858");
    QVERIFY(host::writeReceiptPrinterSetting(store, setting));
    // Read through a second DeviceStore opened on the same path, so every field must survive being
    // written out and read back.
    const host::ReceiptPrinterSetting read = host::readReceiptPrinterSetting(host::DeviceStore(store.path()));
    QCOMPARE(read.kind, host::ReceiptPrinterSetting::Kind::Network);
    QCOMPARE(read.host, QStringLiteral("127.0.0.1"));
    QCOMPARE(read.port, quint16(9101));
    QCOMPARE(read.paperWidth, 80);
    QCOMPARE(read.codePage, QStringLiteral("CP858"));
    // The point of sale's other device settings stay.
    QCOMPARE(store.value(QStringLiteral("pos-settings"))
                 .toObject()
                 .value(QStringLiteral("printShelfLocation"))
                 .toBool(),
             true);
}

// Checks the page size computed for 100 lines on an 80 mm roll, then prints those lines to a PDF
// and compares the printer's page with it.
void TestReceiptPrinter::receiptPageIsRollWideAndContentTall()
{
    // 100 lines on 80 mm: 2 mm + 100 x 1.2 x font, plus 10 mm, rounded up.
    const auto page = ui::documents::ReceiptPageGeometry::of(100, ReceiptPaper::fromWidth(80));
    // 48 × 0.6 = 28.8, 72 / 28.8 = 2.5, and × 0.98 gives 2.45. The expected height is ceil(2 + 100
    // × 2.45 × 1.2 + 10) = ceil(2 + 294 + 10) = 306 mm.
    const double font = 72.0 / (48 * 0.6) * 0.98;
    QCOMPARE(page.widthMm, 80.0);
    QCOMPARE(page.heightMm, std::ceil(2 + 100 * font * 1.2 + 10));
    // The text starts 4 mm from the left edge of the 80 mm page.
    QCOMPARE(page.leftMm, 4.0);

    support::TempFolder folder;
    const QString pictures = qEnvironmentVariable("KORVANE_RECEIPT_PICTURES");
    // The PDF goes to the pictures folder when that is set, otherwise to the temp folder.
    const QString path =
        (pictures.isEmpty() ? folder.path() : pictures) + QStringLiteral("/receipt-80mm.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("Line %1\n").arg(i);
    QVERIFY(ui::documents::printReceipt(printer, text, 80));
    // printReceipt must leave the printer in full-page mode with zero margins and a page of the
    // roll's width by the computed height, here 80 by 306 mm.
    QVERIFY(printer.fullPage());
    QCOMPARE(printer.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(0, 0, 0, 0));
    const QSizeF size = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    QCOMPARE(qRound(size.width()), 80);
    QCOMPARE(qRound(size.height()), int(page.heightMm));
    QVERIFY(QFileInfo(path).size() > 0);
}

void TestReceiptPrinter::printerCardPrintsTestReceipt()
{
    // A signed-in app whose company name and city are set below, so the test receipt can be
    // checked for them.
    SignedInRoot app;
    QVERIFY(app.start());
    // Past the first-run business question, which stands in for every screen of a new business.
    QVERIFY(core::settings::skipBusinessSetup(app.files().device(), app.owner()));
    QVERIFY(
        core::settings::updateCompanySettings(app.adapter(), app.owner(),
                                              {{QStringLiteral("name"), QStringLiteral("Asha General Store")},
                                               {QStringLiteral("addressCity"), QStringLiteral("Pune")}}));
    auto* page = app.open<ui::settings::PreferencesPage>(QStringLiteral("/settings/preferences"));
    QVERIFY(page);
    auto* card = page->findChild<ui::settings::ReceiptPrinterCard*>();
    QVERIFY(card);
    // The host field stays hidden until the Network kind is chosen in the kind box.
    QVERIFY(!card->hostField()->isVisibleTo(card));

    // A network printer: the test receipt arrives with the shop's name, cut, and no drawer pulse.
    FakePrinter printer;
    // The Network entry is picked by its item data, not by its position in the list.
    card->kindBox()->setCurrentIndex(
        card->kindBox()->findData(int(host::ReceiptPrinterSetting::Kind::Network)));
    QVERIFY(card->hostField()->isVisibleTo(card));
    const QString pictures = qEnvironmentVariable("KORVANE_RECEIPT_PICTURES");
    if (!pictures.isEmpty())
        QVERIFY(card->grab().save(QDir(pictures).filePath(QStringLiteral("printer-card.png"))));
    card->hostField()->setText(QStringLiteral("127.0.0.1"));
    card->portField()->setValue(printer.port());
    QTest::mouseClick(card->testButton(), Qt::LeftButton);
    // Waits for the connection to close before checking the bytes. They must include the heading,
    // the company name and city written above, and end with the cut, with no drawer sequence.
    QTRY_VERIFY_WITH_TIMEOUT(printer.closed(), 5000);
    QVERIFY(printer.bytes().startsWith(kInit));
    QVERIFY(printer.bytes().contains("TEST RECEIPT"));
    QVERIFY(printer.bytes().contains("Asha General Store"));
    QVERIFY(printer.bytes().contains("Pune"));
    QVERIFY(printer.bytes().endsWith(QByteArray(kCut + char(4))));
    QCOMPARE(printer.bytes().count(kDrawer), 0);
    const QString sent = core::i18n::text(QStringLiteral("settings:printer.sent"));
    // Compared with the catalog's text for the sent key, so the check follows the translation.
    QTRY_VERIFY(app.toasted(sent));

    // Saved on this device, and read back as saved.
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    // Read at once after the click, with no wait, so the save must already be on the device store
    // by then.
    const host::ReceiptPrinterSetting saved = host::readReceiptPrinterSetting(app.files().device());
    QCOMPARE(saved.kind, host::ReceiptPrinterSetting::Kind::Network);
    QCOMPARE(saved.port, printer.port());

    // A printer that is off: the message, and the button works again.
    quint16 deadPort = 0;
    {
        // The same free-port trick as before: nothing listens on deadPort, so the test receipt is
        // refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        deadPort = probe.serverPort();
    }
    card->portField()->setValue(deadPort);
    QTest::mouseClick(card->testButton(), Qt::LeftButton);
    const QString refused = core::i18n::text(QStringLiteral("settings:printer.errors.refused"));
    QTRY_VERIFY_WITH_TIMEOUT(app.toasted(refused), 3000);
    // The refusal shows both as a toast and in the card's status label, and the test button must
    // be enabled again afterwards.
    QCOMPARE(card->statusLabel()->text(), refused);
    QVERIFY(card->testButton()->isEnabled());
}

void TestReceiptPrinter::savedSalePrintsAndStaysWhenPrinterFails()
{
    SalesFixture f;
    const QString soap = f.product(QStringLiteral("Neem soap"), 10);
    core::sales::SaleInvoiceInput input =
        f.invoice(f.party(QStringLiteral("Asha Verma")), {SalesFixture::line(soap, 2, 12.5, 0, 10)});
    input.payment.status = QStringLiteral("paid");
    input.payment.mode = QStringLiteral("cash");
    const core::Result<QString> id = core::sales::createInvoice(f.adapter(), SalesFixture::context(), input);
    QVERIFY(id.ok());
    // A second business's invoice is not this business's receipt.
    const QString otherSoap = f.product(QStringLiteral("Other soap"), 5, {}, SalesFixture::kOther);
    core::sales::SaleInvoiceInput other = f.invoice(
        f.party(QStringLiteral("Someone"), 0, SalesFixture::kOther), {SalesFixture::line(otherSoap, 1, 3)});
    const core::Result<QString> otherId =
        core::sales::createInvoice(f.adapter(), SalesFixture::context(SalesFixture::kOther), other);
    QVERIFY(otherId.ok());
    // readSaleReceipt is limited to one business: the other business's invoice id fails under
    // kBusiness.
    QVERIFY(!core::documents::readSaleReceipt(f.adapter(), SalesFixture::kBusiness, *otherId).ok());

    const core::Result<SaleReceiptData> sale =
        core::documents::readSaleReceipt(f.adapter(), SalesFixture::kBusiness, *id);
    QVERIFY(sale.ok());
    QCOMPARE(sale->customerName, QStringLiteral("Asha Verma"));
    QCOMPARE(sale->paymentMode, QStringLiteral("cash"));
    // 2 × 12.5 = 25, and 25 plus 10% is 27.5, which agrees with the line's last argument of 10.
    QCOMPARE(sale->grandTotal, 27.5);
    // Built with an empty store header and default options. The catalog supplies the 'Paid (Cash)'
    // wording.
    const QString text = buildSaleReceipt(*sale, {}, {}, core::i18n::applicationCatalog());
    QVERIFY(text.contains(QStringLiteral("Neem soap")));
    QVERIFY(text.contains(QStringLiteral("Paid (Cash)")));

    // The invoice total and the item's stock, taken before the failed send and compared with the
    // values after it.
    const QVariant totalBefore =
        f.value(QStringLiteral("SELECT total FROM sale_invoices WHERE id = ?"), {*id});
    const QVariant stockBefore =
        f.value(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {soap});
    quint16 deadPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        deadPort = probe.serverPort();
    }
    QObject context;
    std::optional<host::EscPosSendResult> result;
    // A cash receipt sent to the dead port. The send must fail and report back without touching
    // the database.
    ui::documents::sendEscPosReceipt(networkPrinter(deadPort), text, true, &context,
                                     [&](const host::EscPosSendResult& sent) { result = sent; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 3000);
    QVERIFY(!result->ok());
    // The sale, its stock and its payment are as saved.
    QCOMPARE(f.value(QStringLiteral("SELECT total FROM sale_invoices WHERE id = ?"), {*id}), totalBefore);
    QCOMPARE(f.value(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {soap}), stockBefore);
    // Exactly one payment row still exists for the invoice.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM payment_ins WHERE invoice_id = ?"), {*id}).toInt(),
             1);

    // Through this device's setting: the receipt reaches the printer with the drawer pulse of a cash sale;
    // a card sale's receipt comes without it.
    support::TempFolder folder;
    // A fresh device store in a temp folder holds the printer setting that printSaleReceipt is
    // given.
    host::DeviceStore device(folder.file(QStringLiteral("device-store.json")));
    QWidget window;
    ui::shell::ToastOverlay toasts(&window);
    FakePrinter printer;
    QVERIFY(host::writeReceiptPrinterSetting(device, networkPrinter(printer.port())));
    // Given the business, the invoice id, the device store and the toast overlay, printSaleReceipt
    // must deliver the receipt to the stored printer and post the sent toast. The cash payment
    // adds one drawer sequence.
    ui::documents::printSaleReceipt(f.adapter(), SalesFixture::kBusiness, *id, device, toasts, &window);
    QTRY_VERIFY_WITH_TIMEOUT(printer.closed(), 5000);
    QVERIFY(printer.bytes().contains("Neem soap"));
    QVERIFY(printer.bytes().contains("Paid (Cash)"));
    QCOMPARE(printer.bytes().count(kDrawer), 1);
    QTRY_VERIFY(toasts.messages().contains(core::i18n::text(QStringLiteral("settings:printer.sent"))));

    // A second invoice, paid by card. Its receipt goes to a new fake written into the same store,
    // so its bytes are not mixed with the first receipt's.
    input = f.invoice(f.party(QStringLiteral("Ravi")), {SalesFixture::line(soap, 1, 12.5)});
    input.payment.status = QStringLiteral("paid");
    input.payment.mode = QStringLiteral("card");
    const core::Result<QString> card =
        core::sales::createInvoice(f.adapter(), SalesFixture::context(), input);
    QVERIFY(card.ok());
    FakePrinter second;
    QVERIFY(host::writeReceiptPrinterSetting(device, networkPrinter(second.port())));
    ui::documents::printSaleReceipt(f.adapter(), SalesFixture::kBusiness, *card, device, toasts, &window);
    QTRY_VERIFY_WITH_TIMEOUT(second.closed(), 5000);
    QVERIFY(second.bytes().contains("Paid (Card)"));
    // A card sale's receipt carries no drawer sequence.
    QCOMPARE(second.bytes().count(kDrawer), 0);
}

QTEST_MAIN(TestReceiptPrinter)
#include "tst_receipt_printer.moc"
