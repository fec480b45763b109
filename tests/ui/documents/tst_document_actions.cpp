/*
 * Drives the invoice detail's download action inside a signed-in application that has one stored
 * invoice. The save dialog is answered by a handler registered before the click. Both data rows
 * share one output folder but write under different names, so the cancelled row cannot find the
 * file the saved row wrote.
 */
#include "core/sales/sale_invoices.h"
#include "core/settings/company_settings.h"
#include "ui/sales/invoice_detail.h"
#include "ui/sales/invoices_page.h"
#include "ui/sales/signed_in_root.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

// The sale invoice detail's "Download PDF": the save dialog offers the document's safe file name, the
// PDF lands where the person chose and a toast says so; a cancelled dialog writes nothing.
class TestDocumentActions : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignedInRoot> m_app;
    std::unique_ptr<support::TempFolder> m_out;
    QString m_invoice;

private Q_SLOTS:
    void initTestCase()
    {
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start());
        m_out = std::make_unique<support::TempFolder>();
        // A business whose setup is done, so the screens open rather than the setup.
        QVERIFY(core::settings::updateCompanySettings(
            m_app->adapter(), m_app->owner(),
            {{QStringLiteral("name"), QStringLiteral("Asha General Store")},
             {QStringLiteral("businessType"), QStringLiteral("general")}}));
        core::sales::SaleContext sale{{m_app->owner(), QStringLiteral("u"), QStringLiteral("Owner")}};
        core::sales::SaleInvoiceInput input;
        // The slashes in this number come back as underscores in the file name the dialog offers.
        input.invoiceNumber = QStringLiteral("INV/2026/7");
        input.date = QStringLiteral("2026-09-15");
        core::sales::SaleLineInput line;
        line.itemName = QStringLiteral("Green tea");
        line.quantity = 3;
        line.unitPrice = 10;
        input.lines << line;
        const auto id = core::sales::createInvoice(m_app->adapter(), sale, input);
        QVERIFY(id);
        m_invoice = *id;
    }
    void cleanupTestCase() { m_app.reset(); }

    void download_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("saved where chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void download()
    {
        QFETCH(bool, accept);
        auto* page =
            m_app->open<ui::sales::InvoicesPage>(QStringLiteral("/sale/invoices?invoiceId=") + m_invoice);
        // When the route lands elsewhere, the message names the current path and the class of the
        // page that opened.
        QVERIFY2(page,
                 qPrintable(m_app->root().currentPath() + QLatin1Char(' ') +
                            QString::fromLatin1(m_app->root().currentPage()->metaObject()->className())));
        // The detail shows the invoice only after the page opens, so its id is polled until it
        // matches.
        QTRY_COMPARE(page->detail()->invoiceId(), m_invoice);
        QPushButton* download = page->detail()->button(QStringLiteral("downloadInvoice"));
        QVERIFY(download && download->isEnabled());
        const QString target =
            m_out->file(accept ? QStringLiteral("chosen.pdf") : QStringLiteral("cancelled.pdf"));
        QString offered;
        SignedInRoot::whenDialog<QFileDialog>([&](QFileDialog* dialog) {
            // The name the dialog preselected is read before the dialog is answered.
            offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            if (!accept) {
                dialog->reject();
                return;
            }
            dialog->selectFile(target);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        download->click();
        QCOMPARE(offered, QStringLiteral("INV_2026_7.pdf"));
        const QString saved = QStringLiteral("PDF saved: ") + target;
        if (!accept) {
            // A cancelled dialog is checked at once: no file exists and no toast announces one.
            QVERIFY(!QFileInfo::exists(target));
            QVERIFY(!m_app->toasted(saved));
            return;
        }
        // The toast appears after the file is written, so it is polled for; the first five bytes
        // must be the PDF header.
        QTRY_VERIFY(m_app->toasted(saved));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(5), QByteArray("%PDF-"));
    }
};

QTEST_MAIN(TestDocumentActions)
#include "tst_document_actions.moc"
