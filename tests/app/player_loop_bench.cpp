// The program's loop (runPlayer with the demo) on the real clock, the character walking:
// passes and drawn frames per second, the process's CPU use (Mesa's render threads
// included) and the time from the start of the shell to the first drawn frame.
// Needs an X server and the generated character (run it from anywhere; it enters the
// build's data folder itself).
#include "app/player.h"
#include "tests/app/scripted_demo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

using Clock = std::chrono::steady_clock;

// The first second of walking is left out: the first frame (texture uploads, Mesa's first
// use of its pipelines) can take longer than a frame, and the passes that catch up with
// the schedule after it come in a burst. Measured from step 60 on, one pass per scheduled
// frame is what remains.
constexpr int WARM_UP_STEPS = 60;

struct TimedDemo : ScriptedDemo {
    Clock::time_point start;
    double firstDrawMs = -1;
    Clock::time_point measureStart, measureEnd;
    double cpuStart = 0, cpuEnd = 0;
    int passes = 0, drawn = 0;

    void preEventStep(bool drawFlag) override
    {
        if (step >= WARM_UP_STEPS && step < totalSteps()) {
            ++passes;
            if (drawFlag) ++drawn;
        }
        ScriptedDemo::preEventStep(drawFlag);
    }
    void postEventStep() override
    {
        if (firstDrawMs < 0 && getWindow()->hasBeenDrawn())
            firstDrawMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ScriptedDemo::postEventStep();
        if (step == WARM_UP_STEPS) {
            measureStart = Clock::now();
            cpuStart = processCpuSeconds();
        } else if (step == totalSteps()) {
            measureEnd = Clock::now();
            cpuEnd = processCpuSeconds();
        }
    }
};

// Runs `seconds` of walking at 60 passes per second.
void BM_PlayerLoopWalking(benchmark::State& state)
{
    const int seconds = static_cast<int>(state.range(0));
    double passesPerSecond = 0, drawnPerSecond = 0, cpuPercent = 0, firstDraw = 0;
    for (auto _ : state) {
        TimedDemo demo;
        demo.script = {{1, "1"}, {WARM_UP_STEPS + 60 * seconds - 1, ""}};
        WorkingDirectory cd(std::string(QV_BINARY_DIR) + "/data");
        if (!cd.changed) {
            state.SkipWithError("no data folder");
            return;
        }
        demo.start = Clock::now();
        runPlayer(demo, qv_systemClock());
        const double wall = std::chrono::duration<double>(demo.measureEnd - demo.measureStart).count();
        state.SetIterationTime(wall);
        passesPerSecond = demo.passes / wall;
        drawnPerSecond = demo.drawn / wall;
        cpuPercent = 100 * (demo.cpuEnd - demo.cpuStart) / wall;
        firstDraw = demo.firstDrawMs;
    }
    state.counters["passes_per_s"] = passesPerSecond;
    state.counters["drawn_per_s"] = drawnPerSecond;
    state.counters["cpu_percent"] = cpuPercent;
    state.counters["first_draw_ms"] = firstDraw;
}
BENCHMARK(BM_PlayerLoopWalking)->Arg(5)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

// The loop as fast as it can go (fake clock): the time one walking frame of the 512 x 512
// window costs, drawing included, which is what leaves room for 60 per second. The
// argument switches the drawers' vertex arrays (on is the engine's default).
void BM_PlayerFrameWalking(benchmark::State& state)
{
    const int frames = 300;
    const bool vertexArrays = state.range(0) != 0;
    double cpuPerFrame = 0;
    for (auto _ : state) {
        ScriptedDemo demo;
        demo.script = {{1, "1"}, {frames - 1, ""}};
        demo.atFirstStep = [&](ScriptedDemo& d) { d.getWindow()->setVertexArrayMode(vertexArrays); };
        Clock::time_point begin, end;
        double cpuBegin = 0, cpuEnd = 0;
        demo.afterEveryStep = [&](ScriptedDemo& d) {
            if (d.step == 1) {
                begin = Clock::now();
                cpuBegin = processCpuSeconds();
            } else if (d.step == frames) {
                end = Clock::now();
                cpuEnd = processCpuSeconds();
            }
        };
        WorkingDirectory cd(std::string(QV_BINARY_DIR) + "/data");
        FakeClock clock;
        runPlayer(demo, clock);
        const double wall = std::chrono::duration<double>(end - begin).count();
        state.SetIterationTime(wall / (frames - 1));
        cpuPerFrame = (cpuEnd - cpuBegin) / (frames - 1) * 1000;
    }
    state.counters["cpu_ms_per_frame"] = cpuPerFrame;
}
BENCHMARK(BM_PlayerFrameWalking)->ArgName("vertex_arrays")->Arg(1)->Arg(0)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
