// The core's conversions and one keystroke recalculation, each timed side by
// side with its C library baseline; the run ends with a table of the ratios,
// and with the time and the allocations of one fit.
// Figures to read, not a pass/fail test.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "core/Conversions.h"
#include "core/Fields.h"
#include "core/MemoryFieldSet.h"

#include "fit/ContainerProfile.h"
#include "fit/FitPlan.h"

#include "bench/LibcBaseline.h"

using namespace quorvel;

// Every allocation of the program is counted, so that the fit's figure can
// show that its arithmetic makes none.
namespace {
std::atomic<std::size_t> g_allocations{0};
}  // namespace

// GCC pairs the free() below with the replaced operator new it cannot see
// through and warns of a mismatch; the pair is malloc and free, which match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

// Texts as the fields hold them: typed figures, a few with an exponent or a
// trailing unit, and the values the recalculation writes.
const std::vector<std::string> kRealTexts = {
    "25", "29.97", "23.976", "754.39", "0", "30", "650", "87.89", "1e3", "12.5%", "-754.39", "0.125",
};
const std::vector<std::string> kLongTexts = {
    "150000", "100", "0", "15", "120", "910", "-7", "135000", "2147483647", "6000", "86", "12",
};
const std::vector<double> kMegabytes = {
    754.39453125, 87.890625, 0.0, 452.63671875, 629.2877197265625, 703.125, 3894.915, -754.39453125,
    18859.86328125, 2.675, 99.995, 1257324.21875,
};

// One keystroke each, across every kind; the same list for both calculators.
struct Keystroke {
    int id;
    const char* text;
};
const Keystroke kKeystrokes[] = {
    {IDC_FRAMES, "90000"}, {IDC_FPS, "29.97"}, {IDC_MINUTES, "90"}, {IDC_SECONDS, "30"},
    {IDC_AUDIO_KBYTE, "16"}, {IDC_AUDIO_KBIT, "128"}, {IDC_VIDEO_KBIT, "1200"}, {IDC_GAIN, "30"},
    {IDC_DISKSPACE, "700"}, {IDC_FPS, "25"},
};
constexpr std::size_t kKeystrokeCount = std::size(kKeystrokes);

template <typename Inputs, typename Conversion>
void TimeEach(benchmark::State& state, const Inputs& inputs, Conversion convert) {
    for (auto _ : state)
        for (const auto& input : inputs) benchmark::DoNotOptimize(convert(input));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}

void BM_ParseReal(benchmark::State& state) {
    TimeEach(state, kRealTexts, [](const std::string& text) { return ParseReal(text); });
}
void BM_Strtod(benchmark::State& state) { TimeEach(state, kRealTexts, bench::LibcParseReal); }
void BM_ParseLong(benchmark::State& state) {
    TimeEach(state, kLongTexts, [](const std::string& text) { return ParseLong(text); });
}
void BM_Strtol(benchmark::State& state) { TimeEach(state, kLongTexts, bench::LibcParseLong); }
void BM_FormatMegabytes(benchmark::State& state) {
    TimeEach(state, kMegabytes, [](double value) { return FormatMegabytes(value); });
}
void BM_SnprintfMegabytes(benchmark::State& state) { TimeEach(state, kMegabytes, bench::LibcFormatMegabytes); }

// One keystroke from the list per iteration, round and round.
template <typename Edit>
void TimeKeystrokes(benchmark::State& state, Edit edit) {
    std::size_t next = 0;
    for (auto _ : state) {
        const Keystroke& keystroke = kKeystrokes[next];
        next = (next + 1) % kKeystrokeCount;
        edit(keystroke.id, keystroke.text);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Keystroke(benchmark::State& state) {
    CMemoryCalculator calculator;
    calculator.Open();
    TimeKeystrokes(state, [&](int id, const char* text) { calculator.Edit(id, text); });
    benchmark::DoNotOptimize(calculator.Text(IDC_BYTES));
}

void BM_LibcKeystroke(benchmark::State& state) {
    CMemoryFieldSet fields;
    bench::CLibcCalculator calculator(fields);
    fields.SetChangeListener([&calculator](int id) { calculator.OnFieldChange(id); });
    for (const OpeningFigure& figure : kOpeningFigures) fields.WriteFieldText(figure.id, figure.text);
    TimeKeystrokes(state, [&](int id, const char* text) { fields.WriteFieldText(id, text); });
    benchmark::DoNotOptimize(fields.ReadFieldText(IDC_BYTES));
}

// One fit: the figures read from the ten texts, then the budget and the rate.
void BM_Fit(benchmark::State& state) {
    const std::string texts[kFields.size()] = {"135000", "29.97", "75", "4", "16", "128",
                                               "933",    "0",     "700", "734003200 Bytes"};
    FieldTextViews views;
    for (std::size_t i = 0; i < views.size(); ++i) views[i] = texts[i];
    const fit::ContainerProfile& profile = *fit::FindContainerProfile("mkv");
    const std::optional<double> target = 734003200.0;
    const std::size_t before = g_allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(views);
        const fit::FitResult result = fit::PlanFit(fit::ReadFitFigures(views, target), profile, 1.0);
        benchmark::DoNotOptimize(result);
    }
    const std::size_t allocations = g_allocations.load() - before;
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
}
constexpr const char* kFitBenchmark = "fit";

struct Comparison {
    const char* ours;
    void (*oursFunction)(benchmark::State&);
    const char* baseline;
    void (*baselineFunction)(benchmark::State&);
    const char* perItem;  // what one item is, for the table
};

const Comparison kComparisons[] = {
    {"ParseReal", BM_ParseReal, "strtod", BM_Strtod, "text"},
    {"ParseLong", BM_ParseLong, "strtol", BM_Strtol, "text"},
    {"FormatMegabytes", BM_FormatMegabytes, "snprintf(\"%15.2lf\")+trim", BM_SnprintfMegabytes, "value"},
    {"keystroke recalculation", BM_Keystroke, "libc keystroke recalculation", BM_LibcKeystroke, "keystroke"},
};

constexpr double kAim = 3.0;

// Prints as the console reporter does and keeps each benchmark's CPU time
// per item for the table at the end.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    // A reporter of our own is not told about --benchmark_color; colour only
    // a terminal, so that a saved or piped run stays plain text.
    CRatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const auto items = run.counters.find("items_per_second");
            // CPU seconds per item; the items counter already divides by the time.
            if (items != run.counters.end() && items->second.value > 0)
                m_secondsPerItem[run.benchmark_name()] = 1.0 / items->second.value;
            const auto allocations = run.counters.find("allocations");
            if (allocations != run.counters.end()) m_allocationsPerItem[run.benchmark_name()] = allocations->second.value;
        }
        ConsoleReporter::ReportRuns(reports);
    }

    void PrintRatios() const {
        std::printf("\n%-25s %-30s %12s %12s %8s\n", "quorvel", "baseline", "quorvel ns", "baseline ns",
                    "speed-up");
        for (const Comparison& comparison : kComparisons) {
            const auto ours = m_secondsPerItem.find(comparison.ours);
            const auto baseline = m_secondsPerItem.find(comparison.baseline);
            if (ours == m_secondsPerItem.end() || baseline == m_secondsPerItem.end()) continue;
            const double ratio = baseline->second / ours->second;
            std::printf("%-25s %-30s %12.1f %12.1f %7.2fx%s\n", comparison.ours, comparison.baseline,
                        ours->second * 1e9, baseline->second * 1e9, ratio,
                        ratio >= kAim ? "" : "  (below the 3x aim)");
        }
        std::printf("ns are CPU time per %s; speed-up is baseline time / quorvel time.\n",
                    "text, value or keystroke");
        const auto fit = m_secondsPerItem.find(kFitBenchmark);
        const auto allocations = m_allocationsPerItem.find(kFitBenchmark);
        if (fit != m_secondsPerItem.end() && allocations != m_allocationsPerItem.end())
            std::printf("\none fit (the figures read from the texts, the budget, the rate): %.1f ns, %g allocations "
                        "(aim: under 1000 ns, none)\n",
                        fit->second * 1e9, allocations->second);
    }

private:
    std::map<std::string, double> m_secondsPerItem;
    std::map<std::string, double> m_allocationsPerItem;
};

}  // namespace

int main(int argc, char** argv) {
    for (const Comparison& comparison : kComparisons) {
        benchmark::RegisterBenchmark(comparison.ours, comparison.oursFunction);
        benchmark::RegisterBenchmark(comparison.baseline, comparison.baselineFunction);
    }
    benchmark::RegisterBenchmark(kFitBenchmark, BM_Fit);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
