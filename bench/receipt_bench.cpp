// Receipts: building the text of a sale receipt (58 mm, 32 columns) and turning it into the raster picture an
// ESC/POS printer gets (drawn by Qt, one bit per dot, the GS v 0 blocks), each for a receipt of 10 lines and
// one of 100. Line names mix Latin, Tamil, Chinese and Arabic, so the grapheme and width rules do their full
// work. The goal is a 100-line receipt costing at most 11 times a 10-line one (linear in the lines).

#include "core/documents/escpos_encoder.h"
#include "core/documents/receipt.h"
#include "core/i18n/catalog.h"
#include "interleaved.h"
#include "time_collector.h"
#include "ui/documents/receipt_printing.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace core::documents;

SaleReceiptData saleOf(int lineCount)
{
    static const QStringList names = {
        QStringLiteral("Paracetamol 500 mg tablets strip of ten for fever"),
        QStringLiteral("பாராசிட்டமால் மாத்திரை ஐநூறு மில்லிகிராம்"),
        QStringLiteral("对乙酰氨基酚片五百毫克退烧用每盒十片装"),
        QStringLiteral("باراسيتامول أقراص خمسمائة ملليغرام"),
    };
    SaleReceiptData sale;
    sale.invoiceNumber = QStringLiteral("INV-1000");
    sale.createdAt = QDateTime(QDate(2026, 3, 4), QTime(9, 30));
    sale.customerName = QStringLiteral("Asha Verma");
    double total = 0;
    for (int i = 0; i < lineCount; ++i) {
        ReceiptLine line;
        line.name = names.at(i % names.size());
        line.quantity = 1 + i % 3;
        line.unitPrice = 10 + i;
        line.discountPercent = i % 4 == 0 ? 5 : 0;
        total += line.quantity * line.unitPrice * (1 - line.discountPercent / 100);
        sale.lines << line;
    }
    sale.subtotal = sale.grandTotal = sale.amountPaid = total;
    sale.paymentMode = QStringLiteral("cash");
    return sale;
}

QString receiptOf(int lineCount)
{
    SaleReceiptOptions options;
    options.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return buildSaleReceipt(saleOf(lineCount), makeReceiptStoreHeader(QStringLiteral("Corner Shop"), {}),
                            options, core::i18n::applicationCatalog());
}

void receiptText(benchmark::State& state, int lineCount)
{
    const SaleReceiptData sale = saleOf(lineCount);
    const ReceiptStoreHeader store = makeReceiptStoreHeader(QStringLiteral("Corner Shop"), {});
    SaleReceiptOptions options;
    options.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildSaleReceipt(sale, store, options, core::i18n::applicationCatalog()));
}

void receiptRaster(benchmark::State& state, int lineCount)
{
    const QString text = receiptOf(lineCount);
    const ReceiptPaper paper = ReceiptPaper::fromWidth(58);
    for (auto _ : state) {
        const QImage picture = ui::documents::renderReceiptImage(text, paper);
        benchmark::DoNotOptimize(encodeRasterReceipt(ui::documents::toMonoBitmap(picture), {true, true}));
    }
}

void BM_ReceiptText_10(benchmark::State& state)
{
    receiptText(state, 10);
}
void BM_ReceiptText_100(benchmark::State& state)
{
    receiptText(state, 100);
}
void BM_ReceiptRaster_10(benchmark::State& state)
{
    receiptRaster(state, 10);
}
void BM_ReceiptRaster_100(benchmark::State& state)
{
    receiptRaster(state, 100);
}

BENCHMARK(BM_ReceiptText_10)->Apply(bench::medianOf<9>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiptText_100)->Apply(bench::medianOf<9>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiptRaster_10)->Apply(bench::medianOf<9>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiptRaster_100)->Apply(bench::medianOf<9>)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::initializeInterleaved(argc, argv);
    bench::TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();
    for (const char* name : {"BM_ReceiptText", "BM_ReceiptRaster"}) {
        const double ten = times.times[std::string(name) + "_10"];
        const double hundred = times.times[std::string(name) + "_100"];
        std::printf("%s: 10 lines %.1f us, 100 lines %.1f us", name, ten, hundred);
        if (ten > 0)
            std::printf(", 100 / 10: %.2f (goal at most 11)", hundred / ten);
        std::printf("\n");
    }
    return 0;
}
