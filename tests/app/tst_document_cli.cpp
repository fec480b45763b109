/*
 * Seeds a temporary data folder with one account, one sale invoice and one estimate, then runs the
 * program's document command as a separate process and checks its exit code, its output and the
 * file it writes. initTestCase builds the data once, and every test shares it. Each test passes
 * its arguments through run(), which adds "document" in front of them and clears every display
 * variable. Success rows check the PDF header, its size and the MediaBox width. Failure rows check
 * the exit code and the error text, and check that nothing was printed to standard output and no
 * file was left behind.
 */
#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/identity/local_accounts.h"
#include "core/sales/estimates.h"
#include "core/sales/sale_invoices.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

// Turns a UTF-8 literal into a QString; every string in the file goes through it.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// korvane-offline document, run as a script runs it: no display, its own data folder, the exit code, the
// file written and the lines printed.
class TestDocumentCli : public QObject
{
    Q_OBJECT

private:
    // Owns the temporary folder for the whole test case: the data folder, the home folder and each
    // output file live inside it. It is created in initTestCase.
    std::unique_ptr<support::TempFolder> m_folder;

    // The folder seeded in initTestCase and handed to the child process as KORVANE_DATA_DIR.
    QString data() const { return m_folder->file(s("data")); }

    // What one run of the child reports; code stays -1 unless the process exited normally, so a
    // crash never matches an expected code.
    struct Run
    {
        int code = -1;
        QString out, err;
    };

    // Points the data folder and HOME into the temporary folder so the child never touches the
    // user's own files. Removes QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY so the command must
    // work with no display at all. Waits at most 300000 ms.
    Run run(const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(s("KORVANE_DATA_DIR"), data());
        env.insert(s("HOME"), m_folder->file(s("home")));
        env.remove(s("QT_QPA_PLATFORM"));
        env.remove(s("DISPLAY"));
        env.remove(s("WAYLAND_DISPLAY"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(s(KORVANE_EXECUTABLE), QStringList{s("document")} + arguments);
        process.waitForFinished(300000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

private Q_SLOTS:
    // Runs once before every test. It creates the schema (an empty error string means success) and
    // an account used as the author. It then records an invoice with one line of 2 at 12.5 and an
    // estimate with the same line, whose numbers the tests below look up.
    void initTestCase()
    {
        m_folder = std::make_unique<support::TempFolder>();
        auto db = support::databaseIn(data());
        QCOMPARE(core::data::createSchema(*db), QString());
        core::data::Adapter adapter(*db);
        const auto account = core::identity::local_accounts::createAccount(adapter, s("Asha"), s("pass1"));
        QVERIFY(account.ok());
        core::sales::SaleContext context;
        context.author = {account->id, account->id, s("Asha")};
        core::sales::SaleInvoiceInput invoice;
        invoice.invoiceNumber = s("INV/2026/7");
        invoice.date = s("2026-08-31");
        core::sales::SaleLineInput line;
        line.itemName = s("Green tea");
        line.quantity = 2;
        line.unitPrice = 12.5;
        invoice.lines << line;
        const core::Result<QString> id = core::sales::createInvoice(adapter, context, invoice);
        // The error message is only built when the call failed.
        QVERIFY2(id, qPrintable(id ? QString() : id.error().message));
        core::sales::EstimateInput estimate;
        estimate.estimateNumber = s("EST-0007");
        estimate.date = s("2026-08-30");
        estimate.lines << line;
        const core::Result<QString> quoted = core::sales::createEstimate(adapter, context, estimate);
        QVERIFY2(quoted, qPrintable(quoted ? QString() : quoted.error().message));
    }

    // Saved in the language and design asked for; without them, in the business's own design.
    void savesTheDocument_data()
    {
        // options are extra arguments, folder keeps each row's file apart, and page is the start
        // of the expected MediaBox.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("English") << QStringList{s("--language"), s("en")} << s("en") << QByteArray("0 0 595");
        QTest::newRow("Arabic") << QStringList{s("--language"), s("ar")} << s("ar") << QByteArray("0 0 595");
        QTest::newRow("the compact A5 design")
            << QStringList{s("--design"), s("compact-a5")} << s("a5") << QByteArray("0 0 420");
    }
    void savesTheDocument()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, folder);
        QFETCH(QByteArray, page);
        // Each row writes into its own subfolder, created first, because the command does not
        // create missing folders (see the last failure row).
        const QString out = m_folder->file(folder + s("/invoice.pdf"));
        QDir().mkpath(QFileInfo(out).path());
        // The number is given in lower case while it was stored in upper case, so the lookup must
        // ignore case.
        const Run r = run(QStringList{s("sale-invoice"), s("inv/2026/7"), s("--out"), out} + options);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        QVERIFY(pdf.startsWith("%PDF-"));
        // A real one-page document is well over 1000 bytes; this rules out a file holding little
        // more than a header.
        QVERIFY(pdf.size() > 1000);
        // The page size of the design: A5 is 420 points wide, A4 595.
        QVERIFY2(pdf.contains(QByteArray(QByteArray("/MediaBox [") + page)),
                 pdf.mid(pdf.indexOf("/MediaBox"), 40).constData());
        // Standard output names the path with the platform's separators and reports the page
        // count.
        QVERIFY2(r.out.startsWith(s("Saved ") + QDir::toNativeSeparators(out) + s(" (1 page)")),
                 qPrintable(r.out));
    }

    // An estimate prints from the command line too, found by its number whatever its case.
    void savesAnEstimate()
    {
        const QString out = m_folder->file(s("estimate.pdf"));
        // Lower-case "est-0007" must still find the estimate stored as "EST-0007".
        const Run r = run({s("estimate"), s("est-0007"), s("--out"), out});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF-"));
        QVERIFY2(r.out.startsWith(s("Saved ")), qPrintable(r.out));
    }

    void failuresAndUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // A relative name, which failuresAndUsage turns into a path inside the temporary folder.
        const QString out = s("x.pdf");
        // Argument errors exit with 2 and print the usage text. Requests that parse but cannot be
        // carried out, such as an unknown design, a missing record or a failed write, exit with 1.
        QTest::newRow("no number") << QStringList{s("sale-invoice")} << 2
                                   << s("Usage: korvane-offline document");
        QTest::newRow("no --out") << QStringList{s("sale-invoice"), s("INV/2026/7")} << 2 << s("Usage:");
        QTest::newRow("unknown kind")
            << QStringList{s("receipt"), s("1"), s("--out"), out} << 2 << s("Usage:");
        QTest::newRow("unknown option")
            << QStringList{s("sale-invoice"), s("1"), s("--out"), out, s("--paper"), s("A5")} << 2
            << s("Usage:");
        QTest::newRow("unknown design")
            << QStringList{s("sale-invoice"), s("INV/2026/7"), s("--out"), out, s("--design"), s("Fancy")}
            << 1 << s("No design or template named Fancy.");
        // Unlike an unknown design, an unknown language is rejected while the arguments are
        // parsed, so it exits with 2.
        QTest::newRow("unknown language")
            << QStringList{s("sale-invoice"), s("1"), s("--out"), out, s("--language"), s("xx")} << 2
            << s("Unknown document language: xx");
        QTest::newRow("credit note not yet")
            << QStringList{s("credit-note"), s("CN-1"), s("--out"), out} << 1 << s("not available yet");
        QTest::newRow("no such estimate")
            << QStringList{s("estimate"), s("EST-404"), s("--out"), out} << 1 << s("EST-404");
        QTest::newRow("no such invoice")
            << QStringList{s("sale-invoice"), s("INV-404"), s("--out"), out} << 1 << s("INV-404");
        // The number belongs to a sale invoice, so looking for it among purchases fails and the
        // number is echoed back.
        QTest::newRow("no such purchase")
            << QStringList{s("purchase"), s("INV/2026/7"), s("--out"), out} << 1 << s("INV/2026/7");
        // The folder "missing/folder" is never created under the temporary folder, so the write
        // itself must fail.
        QTest::newRow("folder cannot be written")
            << QStringList{s("sale-invoice"), s("INV/2026/7"), s("--out"), s("missing/folder/x.pdf")} << 1
            << s("cannot be written");
    }
    void failuresAndUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        // indexOf gives -1 for the two rows without --out. Otherwise the name after it is
        // rewritten into the temporary folder, so no failing run writes into the working
        // directory. That same path is then checked to be absent.
        const int out = int(arguments.indexOf(s("--out")));
        if (out >= 0)
            arguments[out + 1] = m_folder->file(arguments[out + 1]);
        const Run r = run(arguments);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // A failure prints nothing on standard output, not even a partial "Saved" line.
        QVERIFY(r.out.isEmpty());
        if (out >= 0)
            QVERIFY(!QFileInfo::exists(arguments[out + 1]));
    }
};

// The test process itself needs no widgets, so it runs without a GUI application.
QTEST_GUILESS_MAIN(TestDocumentCli)
#include "tst_document_cli.moc"
