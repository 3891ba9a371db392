// Setting up a large stage and tearing the last attempt down, as a retry does: 10,000 and
// 100,000 characters from placements whose copies byte makes 100 characters each, every
// one with three flows of waits. The stage is written as the files store it and read by
// the game's own stage loader; each iteration is one SetStage over the stage the last one
// left. The two sizes show whether the cost grows with the count alone.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_machine.h"
#include "core/log.h"
#include "data/cmd_types.h"
#include "support/stage_harness.h"

namespace {

constexpr int kCopiesEach = 100;
constexpr int16_t kStageColumns = 200;
constexpr int16_t kStageRows = 30;
constexpr int16_t kFloorRow = kStageRows - 1;

cStage LargeStage(int placements) {
    wftest::StageSpec spec = wftest::StoredStage(kStageColumns, kStageRows, 2, kFloorRow - 1);
    wftest::CmdSpec wait = wftest::Cmd(kCmdWait);
    wait.useTime = 10;
    for (int i = 0; i < placements; ++i) {
        const int16_t x = static_cast<int16_t>(4 + i % (kStageColumns - 8));
        const int16_t y = static_cast<int16_t>(kFloorRow - 1 - i / (kStageColumns - 8) % 20);
        wftest::DefSpec& c = wftest::StoredChara(spec, x, y, 10);
        c.values["copies"] = kCopiesEach - 1;
        for (int8_t trigger = 0; trigger < 3; ++trigger)
            c.flows.push_back(wftest::Flow(trigger, {wait, wait}));
    }
    return wftest::LoadStoredStage(spec);
}

void BM_SetStage(benchmark::State& state) {
    const int charas = static_cast<int>(state.range(0));
    wftest::StageHarness harness(LargeStage(charas / kCopiesEach), wftest::RunKind::kFree);
    // The game sets up without the trace file the harness keeps for the tests.
    TraceSetup(0, nullptr);
    for (auto _ : state) harness.Start(1);
    const StageRun& run = harness.Run();
    state.counters["characters"] = static_cast<double>(run.objects.charas.size());
    state.counters["hero"] = harness.Hero() ? 1 : 0;
    // The characters the set-up leaves runnable (m_bRunnable, the flag by which the play
    // frame's walk takes a character; set only on an active one).
    int64_t active = 0;
    for (const cStageChara& c : run.objects.charas) active += !c.m_bRemoved && c.m_bRunnable;
    state.counters["active"] = static_cast<double>(active);
    state.counters["characters_per_s"] =
        benchmark::Counter(static_cast<double>(run.objects.charas.size()),
                           benchmark::Counter::kIsIterationInvariantRate);
    if (run.objects.charas.size() != static_cast<size_t>(charas) || !harness.Hero())
        state.SkipWithError("the stage did not set up whole");
}
BENCHMARK(BM_SetStage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
