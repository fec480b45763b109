/*
 * Checks that host::isAllowedShellTarget accepts only http and https addresses and paths ending in
 * lower-case ".pdf", and that host::openWithShell turns down a target outside that rule and fills
 * in its error text.
 */
#include "host/shell_open.h"

#include <QTest>

class TestShellOpen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rejected rows cover edge cases: a scheme that only ends another word, an upper-case
    // extension, ".pdf" followed by another extension, a file URL, other schemes, and an empty
    // string.
    void acceptsOnlyWebAddressesAndPdfFiles_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://example.com/help" << true;
        QTest::newRow("http") << "http://localhost:8080/" << true;
        QTest::newRow("pdf path") << "/home/shop/Downloads/Invoice INV-0001.pdf" << true;
        QTest::newRow("windows pdf path") << "C:\\Users\\shop\\Downloads\\receipt.pdf" << true;
        QTest::newRow("executable") << "/usr/bin/xterm" << false;
        QTest::newRow("script") << "C:\\Temp\\run.bat" << false;
        QTest::newRow("file url of a program") << "file:///usr/bin/xterm" << false;
        QTest::newRow("javascript url") << "javascript:alert(1)" << false;
        QTest::newRow("ftp") << "ftp://example.com/file" << false;
        QTest::newRow("scheme not at the start") << "xhttps://example.com" << false;
        QTest::newRow("upper-case extension") << "/tmp/report.PDF" << false;
        QTest::newRow("pdf in the middle") << "/tmp/report.pdf.exe" << false;
        QTest::newRow("empty") << "" << false;
    }
    void acceptsOnlyWebAddressesAndPdfFiles()
    {
        QFETCH(QString, target);
        QFETCH(bool, allowed);
        QCOMPARE(host::isAllowedShellTarget(target), allowed);
    }

    // Only the refusal is tested. A program path must make openWithShell return false and leave a
    // non-empty message.
    void refusedTargetsAreNotOpened()
    {
        QString error;
        QVERIFY(!host::openWithShell(QStringLiteral("/usr/bin/xterm"), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestShellOpen)
#include "tst_shell_open.moc"
