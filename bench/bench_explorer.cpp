// The main window on a register of 100,000 patients (VELTA_BENCH_PATIENTS): from a confirmed login to the window
// shown with the register, a surname search, and moving the current patient.
#include "BenchRegister.h"
#include "data/Unit_DataModule.h"
#include "ui/form_explorer.h"
#include <QApplication>
#include <QLineEdit>
#include "BenchMain.h"

namespace {
void BM_LoginToMainWindow(benchmark::State& state)
{
    TBenchRegister& r = BenchRegister();
    // HspGID is set to 1 on the shared register info once, before the loop, so every login in the
    // loop sees the same value.
    r.info->HspGID = 1;
    for (auto _ : state) {
        // Each iteration builds a new data module and explorer form and shows the form, so the
        // timed cost is the whole path from login to a shown window, not a reused form.
        TDM dm(*r.info);
        TExplorerForm form(dm, *r.info);
        form.show();
        // Processing pending events lets the work queued by show() run inside the timed iteration.
        // PersonTotal() is then kept alive so its count is used.
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.PersonTotal());
    }
}
BENCHMARK(BM_LoginToMainWindow)->Unit(benchmark::kMillisecond);

void BM_LocatePerson(benchmark::State& state)
{
    TBenchRegister& r = BenchRegister();
    TDM dm(*r.info);
    TExplorerForm form(dm, *r.info);
    form.show();
    const QString prefixes[] = {QString::fromUtf8("МО"), QString::fromUtf8("ЯБ"), QString::fromUtf8("ГЕ"),
                                QString::fromUtf8("АА")};
    int i = 0;
    // i++ % 4 cycles through the four prefixes (0, 1, 2, 3, 0, ...), so the searches take turns
    // over the same four surnames' starts.
    for (auto _ : state)
        benchmark::DoNotOptimize(form.LocatePerson(prefixes[i++ % 4]));
}
BENCHMARK(BM_LocatePerson)->Unit(benchmark::kMillisecond);

void BM_MovePersonInWindow(benchmark::State& state)
{
    TBenchRegister& r = BenchRegister();
    TDM dm(*r.info);
    TExplorerForm form(dm, *r.info);
    form.show();
    int row = 0;
    for (auto _ : state) {
        // The row advances 1, 2, …, 4999, then wraps to 0. The form is shown before the loop, so
        // only SetPersonRow is timed.
        row = (row + 1) % 5000;
        dm.SetPersonRow(row);
    }
}
BENCHMARK(BM_MovePersonInWindow)->Unit(benchmark::kMicrosecond);
} // namespace

VELTA_BENCH_MAIN(QApplication)
