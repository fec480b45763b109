// Adding a line to the sale form by scanning: a keyboard-wedge scanner types a barcode into the item field
// and presses Enter; the item is found by its code, the line is added to the lines table, its quantity is
// brought into view as the form does, and the event loop lays out and paints what changed. Between scans the
// quantity is closed as the cashier's Enter closes it (untimed). Measured with the new line as the 1st of the
// invoice, as the 100th and as the 300th (the lines before it already in the table); the goal is the 100th
// costing at most 1.2 times the 1st. The lines table has the size it has in the sale form: the form at the
// size it opens with (1180 x 820), and the form maximized on a 1920 x 1080 screen, where more lines are shown
// and a new line moves more of them up. The shop holds 2,000 items. Runs offscreen
// (QT_QPA_PLATFORM=offscreen) in the application's light theme. Each case runs nine times, the runs of all
// cases interleaved in random order, and the medians are compared. Prints the ratios.

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "host/database.h"
#include "interleaved.h"
#include "time_collector.h"
#include "ui/sales/invoice_lines_table.h"
#include "ui/shell/theme.h"
#include "ui/widgets/item_picker.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr int kItems = 2000;
const QString kBusiness = QStringLiteral("4c1d7a52-0e7b-4d5e-9b1f-2a3c4d5e6f70");

QString barcodeOf(int i)
{
    return QStringLiteral("89%1").arg(i, 11, 10, QLatin1Char('0'));
}

struct Till
{
    QTemporaryDir dir;
    std::unique_ptr<host::Database> db;
    std::unique_ptr<core::data::Adapter> adapter;
    std::unique_ptr<QWidget> window;
    ui::widgets::ItemPicker* picker = nullptr;
    ui::sales::InvoiceLinesTable* table = nullptr;

    Till()
    {
        const QString folder = dir.path();
        db = std::make_unique<host::Database>([folder](QString*) { return folder; });
        const QString error = core::data::createSchema(*db);
        if (!error.isEmpty())
            qFatal("schema: %s", qPrintable(error));
        adapter = std::make_unique<core::data::Adapter>(*db);
        const auto written = adapter->write([](core::data::Executor& tx) -> core::Status {
            const auto done = tx.execute(
                QStringLiteral(
                    "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                    "INSERT INTO items (id, user_id, name, sku, barcode, type, unit, sale_price, tax_rate, "
                    "stock_quantity, is_active, created_at, updated_at) "
                    "SELECT 'item-' || x, ?, 'Item ' || x, 'SKU-' || x, '89' || substr('00000000000' || x, "
                    "-11), 'product', 'pcs', 10 + x % 50, 5, 1000, 1, '2026-01-01T00:00:00.000Z', "
                    "'2026-01-01T00:00:00.000Z' FROM n")
                    .arg(kItems - 1),
                {kBusiness});
            return done ? core::Status() : core::Status(done.error());
        });
        if (!written)
            qFatal("items: %s", qPrintable(written.message()));

        window = std::make_unique<QWidget>();
        picker = new ui::widgets::ItemPicker(*adapter, kBusiness, QStringLiteral("sale_price"), window.get());
        picker->setEmptiesAfterChoice(true);
        ui::sales::LinesSetup setup;
        setup.today = QDate(2026, 9, 15);
        setup.businessId = kBusiness;
        table = new ui::sales::InvoiceLinesTable(*adapter, setup, window.get());
        QObject::connect(picker, &ui::widgets::ItemPicker::chosen, table, [this](const host::Row& item) {
            // As the sale form does: the line, then its quantity in view for typing.
            table->addItem(item, false);
            table->editQuantity(table->lineCount() - 1);
        });
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(picker);
        layout->addWidget(table);
        window->show();
        settle();
    }

    // The lines table at the size the sale form gives it.
    void sizeTable(QSize size)
    {
        if (table->size() == size)
            return;
        table->setFixedSize(size);
        window->adjustSize();
        settle();
    }

    // What the cashier's Enter after a line's quantity does in the form: the quantity is committed, its
    // editor closed, and the item field takes the focus for the next scan. Not part of the next scan.
    void finishLine()
    {
        table->commitEditing();
        picker->setFocus();
        settle();
    }

    // What the scanner does, then the table painted with the new line.
    void scan(int item)
    {
        picker->setText(barcodeOf(item));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(picker, &enter);
        // What the event loop does next before the user sees the line: lay out, then paint what changed
        // (the form scrolls the new line into view itself).
        settle();
    }

    // Runs the event loop until it has nothing left to do now: the layouts and paints a change leads to are
    // all counted where the change is made (a timer started while events are processed fires in a later
    // pass), and widgets let go (a closed cell editor) are deleted as the application's own loop deletes
    // them when it gets control back.
    static void settle()
    {
        QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
        for (int pass = 0; pass < 64; ++pass) {
            const bool busy = loop->processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!busy)
                break;
        }
    }
};

// Made on first use, destroyed in main() while the application still exists (widgets need it).
std::unique_ptr<Till> g_till;

Till& till()
{
    if (!g_till)
        g_till = std::make_unique<Till>();
    return *g_till;
}

constexpr int kLinesAt[] = {1, 100, 300};

// The lines table's size in the sale form (its frame and header included), as the form lays it out at these
// window sizes; the form gives the table what its header, totals and payment leave over, 220 pixels at least.
struct FormSize
{
    const char* name;
    QSize table;
};
constexpr FormSize kFormSizes[] = {
    {"form at its opening size, 1180 x 820", QSize(1118, 220)},
    {"form maximized on 1920 x 1080", QSize(1872, 309)},
};

void BM_ScanAddsLine(benchmark::State& state)
{
    const int at = int(state.range(0));
    const FormSize& size = kFormSizes[state.range(1)];
    Till& t = till();
    t.sizeTable(size.table);
    while (t.table->lineCount() > 0)
        t.table->removeLine(t.table->lineCount() - 1);
    t.finishLine();
    for (int i = 0; i < at - 1; ++i) {
        t.scan(i % kItems);
        t.finishLine();
    }
    int next = at;
    for (auto _ : state) {
        t.scan(next++ % kItems);
        state.PauseTiming();
        if (t.table->lineCount() != at)
            state.SkipWithError("the scan did not add a line");
        t.table->removeLine(t.table->lineCount() - 1);
        t.finishLine();
        state.ResumeTiming();
    }
    state.SetLabel(QStringLiteral("line %1, %2").arg(at).arg(QLatin1String(size.name)).toStdString());
}
std::vector<int64_t> formSizeArgs()
{
    std::vector<int64_t> indexes(std::size(kFormSizes));
    std::iota(indexes.begin(), indexes.end(), 0);
    return indexes;
}
BENCHMARK(BM_ScanAddsLine)
    ->ArgsProduct({{std::begin(kLinesAt), std::end(kLinesAt)}, formSizeArgs()})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(bench::medianOf<9>);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Drawn as the application draws it: its style, palette and style sheet.
    ui::shell::applyTheme(app);
    bench::initializeInterleaved(argc, argv);
    bench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_till.reset();
    for (int form = 0; form < int(std::size(kFormSizes)); ++form) {
        std::map<int, double> micros;
        for (const int at : kLinesAt) {
            const auto found = reporter.timesByArgs.find(std::to_string(at) + "/" + std::to_string(form));
            if (found != reporter.timesByArgs.end())
                micros[at] = found->second;
        }
        std::printf("%s:\n", kFormSizes[form].name);
        if (micros.count(1) && micros.count(100) && micros[1] > 0)
            std::printf("  scan -> line shown: line 1 %.1f us, line 100 %.1f us, ratio %.2f (goal <= 1.20)\n",
                        micros[1], micros[100], micros[100] / micros[1]);
        // Past the first screen of lines the cost should stay flat: the view repaints what is visible.
        if (micros.count(100) && micros.count(300) && micros[100] > 0)
            std::printf("  line 300 against line 100: %.1f us against %.1f us, ratio %.2f\n", micros[300],
                        micros[100], micros[300] / micros[100]);
    }
    std::fflush(stdout);
    return 0;
}
