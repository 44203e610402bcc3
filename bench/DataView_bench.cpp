// Times the flash view of a full 2 MB image (131,073 rows) as the main window shows it: the check
// values and grid of RefreshDataViews, the model handed to a QTableView, its first paint, and a
// scroll to the last row with its paint. Runs on the offscreen platform; target below 50 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <random>

#include "frontend/DataViews.h"
#include "frontend/HexGridGeometry.h"
#include "frontend/HexTableModel.h"
#include "link/DefinVQX4.h"

namespace {

using namespace quenby;
using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point t0) {
    return std::chrono::duration<double, std::milli>(TClock::now() - t0).count();
}

// The HexViewer part of the main window: one table view over one model, laid out as at start-up.
class TGridWindow final : public IDataViewsWindow {
public:
    TGridWindow() {
        view.resize(900, 600);
        view.verticalHeader()->hide();
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.setModel(&model);
        ApplyHexGridGeometry(view);
    }
    void ShowGridRows(TDataGrid grid, const THexGrid &rows) override {
        if (grid == TDataGrid::HexViewer) model.SetGrid(rows);
    }
    void RepaintFlashBytes(std::uint32_t first, std::uint32_t last) override {
        model.BytesChanged(gImageBuf.data(), first, last);
    }
    void SetStatusPanel(int, const QString &) override {}
    void SetUicrTabCaption(const QString &) override {}
    void SetUicrTabVisible(bool) override {}
    void SetWriteUicrChecked(bool) override {}
    void SetWriteUicrVisible(bool) override {}
    void SetWriteNvmChecked(bool) override {}
    void SetBusyCursor(bool) override {}

    HexTableModel model;
    QTableView view;
};

void BM_FlashViewOfTwoMegabytes(benchmark::State &state) {
    std::mt19937 rng(2048);
    for (auto &b : gImageBuf) b = static_cast<std::uint8_t>(rng());
    gChipFamily = '$';
    gChipSeries = 0x20;
    gDataRangeStart = 0;
    gDataRangeEnd = static_cast<std::uint32_t>(kImageBufSize - 1);
    for (auto _ : state) {
        state.PauseTiming();
        TGridWindow window;
        TDataViews views(window);
        state.ResumeTiming();

        const auto t0 = TClock::now();
        views.RefreshDataViews();
        const double refreshMs = MsSince(t0);
        const auto t1 = TClock::now();
        const QPixmap first = window.view.grab();
        const double paintMs = MsSince(t1);
        const auto t2 = TClock::now();
        window.view.scrollToBottom();
        const QPixmap last = window.view.grab();
        const double scrollMs = MsSince(t2);
        const double totalMs = MsSince(t0);

        state.PauseTiming();
        if (window.model.rowCount() != 131073 || first.isNull() || last.isNull()) {
            state.SkipWithError("the view was not built or not painted");
            return;
        }
        state.counters["refresh_ms"] = refreshMs;
        state.counters["first_paint_ms"] = paintMs;
        state.counters["scroll_end_ms"] = scrollMs;
        std::printf(
            "2 MB flash view, %d rows: checks and grid %.2f ms, first paint %.2f ms, "
            "scroll to end %.2f ms, total %.2f ms (target below 50 ms)\n",
            window.model.rowCount(), refreshMs, paintMs, scrollMs, totalMs);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FlashViewOfTwoMegabytes)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
