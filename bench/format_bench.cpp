// Money on screen: 100,000 amounts written through formatCurrency (the company currency and locale with the
// user's separators: euros in en-US with "," decimals and "." groups) against ICU's own number formatter used
// directly for the same locale, currency and precision, each result turned into a QString as a screen needs
// it. The goal is formatCurrency costing at most 1.3 times the direct use. Each case runs nine times, the
// runs interleaved in random order; the medians are compared and the ratio printed.
//
// Also the language switch: switching the interface language (the catalogs of the language already read
// once) and telling the open screens, against drawing the sale form once. A switch must cost less than a
// frame, so it is printed beside the drawing time of the form.

#include "core/i18n/catalog.h"
#include "core/i18n/currency_format.h"
#include "interleaved.h"
#include "time_collector.h"
#include "ui/shell/theme.h"
#include "ui/widgets/screen_format.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <unicode/numberformatter.h>
#include <vector>

namespace {

constexpr int kAmounts = 100000;

const std::vector<double>& amounts()
{
    static const std::vector<double> values = [] {
        std::vector<double> list;
        list.reserve(kAmounts);
        // Deterministic spread from cents to millions, negatives included.
        quint64 state = 0x9e3779b97f4a7c15ULL;
        for (int i = 0; i < kAmounts; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            const double cents = double(state >> 24 & 0x3fffffff) - double(1 << 28);
            list.push_back(cents / 100.0);
        }
        return list;
    }();
    return values;
}

core::i18n::FormatSettings euros()
{
    core::i18n::FormatSettings settings;
    settings.currency = QStringLiteral("EUR");
    settings.locale = QStringLiteral("en-US");
    settings.decimalSeparator = QStringLiteral(",");
    settings.thousandsSeparator = QStringLiteral(".");
    return settings;
}

void BM_FormatCurrency(benchmark::State& state)
{
    const core::i18n::FormatSettings settings = euros();
    for (auto _ : state) {
        qsizetype total = 0;
        for (double amount : amounts())
            total += core::i18n::formatCurrency(amount, settings).size();
        benchmark::DoNotOptimize(total);
    }
}

void BM_IcuDirect(benchmark::State& state)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::CurrencyUnit unit(u"EUR", status);
    const icu::number::LocalizedNumberFormatter formatter =
        icu::number::NumberFormatter::withLocale(icu::Locale("en", "US"))
            .unit(unit)
            .roundingMode(UNUM_ROUND_HALFUP)
            .precision(icu::number::Precision::fixedFraction(2));
    for (auto _ : state) {
        qsizetype total = 0;
        for (double amount : amounts()) {
            UErrorCode error = U_ZERO_ERROR;
            const icu::UnicodeString text = formatter.formatDouble(amount, error).toString(error);
            total += QString::fromUtf16(text.getBuffer(), text.length()).size();
        }
        benchmark::DoNotOptimize(total);
    }
}

// A form of the sale form's size and kind: fields, buttons and a lines table.
QWidget* saleFormLike()
{
    static QWidget* form = [] {
        auto* widget = new QWidget;
        auto* layout = new QFormLayout(widget);
        for (int i = 0; i < 12; ++i)
            layout->addRow(core::i18n::text(QStringLiteral("sales:form.customer")), new QLineEdit(widget));
        auto* table = new QTableWidget(30, 7, widget);
        for (int row = 0; row < 30; ++row)
            for (int column = 0; column < 7; ++column)
                table->setItem(row, column, new QTableWidgetItem(QStringLiteral("Item %1").arg(row)));
        layout->addRow(table);
        layout->addRow(new QPushButton(core::i18n::text(QStringLiteral("common:save")), widget));
        widget->resize(1180, 820);
        widget->show();
        return widget;
    }();
    return form;
}

void BM_DrawSaleForm(benchmark::State& state)
{
    QWidget* form = saleFormLike();
    for (auto _ : state)
        benchmark::DoNotOptimize(form->grab());
}

void BM_SwitchLanguage(benchmark::State& state)
{
    saleFormLike();
    // Both catalogs read once, as after the first switch.
    core::i18n::setLanguage(QStringLiteral("de"));
    core::i18n::setLanguage(QStringLiteral("en"));
    bool german = false;
    for (auto _ : state) {
        german = !german;
        core::i18n::setLanguage(german ? QStringLiteral("de") : QStringLiteral("en"));
        ui::widgets::ScreenFormatNotifier::instance().languageSwitched();
        QCoreApplication::processEvents();
    }
}

BENCHMARK(BM_FormatCurrency)->Apply(bench::medianOf<9>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcuDirect)->Apply(bench::medianOf<9>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawSaleForm)->Apply(bench::medianOf<9>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwitchLanguage)->Apply(bench::medianOf<9>)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ui::shell::applyTheme(application);
    bench::initializeInterleaved(argc, argv);
    bench::TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();
    const double full = times.times["BM_FormatCurrency"];
    const double direct = times.times["BM_IcuDirect"];
    if (direct > 0)
        std::printf("formatCurrency / ICU direct: %.2f (goal at most 1.30)\n", full / direct);
    std::printf("language switch: %.1f us; drawing the sale form once: %.1f us\n",
                times.times["BM_SwitchLanguage"], times.times["BM_DrawSaleForm"]);
    return 0;
}
