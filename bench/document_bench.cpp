// Printed documents: the PDF of a 500-line sale invoice against a 100-line one (the goal is at most 5.5
// times, i.e. linear in the lines, pagination with carried totals included), and the 100-line PDF against
// drawing the same texts with QPainter alone on the same PDF device (no layout, shaping of whole cells,
// pagination or font checks), to show what the document renderer costs over bare drawing. Each case runs
// nine times, the runs interleaved in random order; the medians are compared and the ratios printed.

#include "core/documents/document_model.h"
#include "core/i18n/catalog.h"
#include "interleaved.h"
#include "time_collector.h"
#include "ui/documents/document_renderer.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

core::documents::DocumentModel invoiceOf(int lines)
{
    core::documents::DocumentInput input;
    input.documentType = QStringLiteral("sale-invoice");
    input.documentNumber = QStringLiteral("INV-1001");
    input.date = QStringLiteral("2026-01-15");
    input.dueDate = QStringLiteral("2026-02-14");
    input.party.name = QStringLiteral("Sample Customer");
    input.party.address = QStringLiteral("5 Canal Bank");
    input.party.city = QStringLiteral("Lahore");
    qint64 total = 0;
    for (int i = 1; i <= lines; ++i) {
        core::documents::DocumentItem item;
        item.index = i;
        item.name = QStringLiteral("Paracetamol 500mg tablets, strip of ten, line %1").arg(i);
        item.quantity = 1 + i % 4;
        item.unit = QStringLiteral("box");
        item.unitPriceMinor = 5000 + i;
        item.amountMinor = qint64(item.quantity) * item.unitPriceMinor;
        item.taxPercent = 5;
        total += item.amountMinor;
        input.items << item;
    }
    input.subtotalMinor = total;
    input.totalMinor = total;
    input.taxMinor = total / 21;
    input.lineAmountsIncludeTax = true;
    input.amountDueMinor = total;
    core::documents::DocumentCompany company{QStringLiteral("Your Business")};
    company.phone = QStringLiteral("0300 1234567");
    return core::documents::buildDocumentModel(input, company, {}, core::i18n::applicationCatalog());
}

void renderPdf(benchmark::State& state, int lines)
{
    const core::documents::DocumentModel model = invoiceOf(lines);
    for (auto _ : state) {
        const auto pdf = ui::documents::renderDocumentPdf(model);
        if (!pdf) {
            state.SkipWithError(qPrintable(pdf.error().message));
            return;
        }
        benchmark::DoNotOptimize(pdf->bytes.size());
    }
}

void BM_DocumentPdf100(benchmark::State& state)
{
    renderPdf(state, 100);
}

void BM_DocumentPdf500(benchmark::State& state)
{
    renderPdf(state, 500);
}

// The same cells drawn one by one with QPainter::drawText at fixed places, 40 rows a page.
void BM_PainterOnly100(benchmark::State& state)
{
    const core::documents::DocumentModel model = invoiceOf(100);
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans")});
    font.setPointSizeF(9);
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            ui::documents::preparePdfWriter(model, writer);
            QPainter painter(&writer);
            painter.setFont(font);
            for (const QString& text : {model.title, model.seller.name, model.party.name, model.number})
                painter.drawText(QPointF(40, 40), text);
            for (int row = 0; row < model.rows.size(); ++row) {
                if (row > 0 && row % 40 == 0)
                    writer.newPage();
                const double y = 80 + (row % 40) * 18;
                double x = 40;
                for (const core::documents::ModelColumn& column : model.columns) {
                    painter.drawText(QPointF(x, y), model.rows.at(row).cells.value(column.id));
                    x += column.id == QLatin1String("item") ? 200 : 45;
                }
            }
            for (const core::documents::ModelTotal& total : model.totals) {
                painter.drawText(QPointF(300, 800), total.label);
                painter.drawText(QPointF(450, 800), total.value);
            }
        }
        benchmark::DoNotOptimize(bytes.size());
    }
}

BENCHMARK(BM_DocumentPdf100)->Apply(bench::medianOf<9>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentPdf500)->Apply(bench::medianOf<9>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PainterOnly100)->Apply(bench::medianOf<9>)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    bench::initializeInterleaved(argc, argv);
    bench::TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();
    const double small = times.times["BM_DocumentPdf100"];
    const double large = times.times["BM_DocumentPdf500"];
    const double bare = times.times["BM_PainterOnly100"];
    if (small > 0)
        std::printf("500-line PDF / 100-line PDF: %.2f (goal at most 5.50)\n", large / small);
    if (bare > 0)
        std::printf("100-line PDF / the same texts with QPainter alone: %.2f\n", small / bare);
    return 0;
}
