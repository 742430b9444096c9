// The program's loop (runPlayer with the demo) on the real clock, the character walking:
// passes and drawn frames per second, the process's CPU use (Mesa's render threads
// included) and the time from the start of the shell to the first drawn frame. The frame
// cost is reported as a ratio to a raw OpenGL 1.1 baseline (tests/app/raw_gl_character.h)
// drawing the same scene in the same run.
// Needs an X server and the generated character (run it from anywhere; it enters the
// build's data folder itself).
#include "app/player.h"
#include "qvtoolkit/actor/actor.h"
#include "qvtoolkit/gui/window.h"
#include "qvtoolkit/scene/scene.h"
#include "tests/app/raw_gl_character.h"
#include "tests/app/scripted_demo.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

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

// The demo's scene and character (built, configured and loaded by the demo itself) drawn in a
// window of the program's size either by the toolkit's renderer or by the raw baseline, one
// walking frame per pass of a loop that draws as fast as it can (playMotion, redraw, FLTK's
// event check: the program's pass without its frame controller and key reads).
class FrameHarness {
public:
    // False with a reason when the scene cannot be loaded or drawn raw.
    bool open(std::string& problem)
    {
        WorkingDirectory cd(std::string(QV_BINARY_DIR) + "/data");
        if (!cd.changed) {
            problem = "no data folder";
            return false;
        }
        // The demo's own render window gets no parent and is never shown.
        Fl_Group::current(nullptr);
        demo.buildSceneObjects();
        demo.buildActor();
        demo.configure();
        demo.load();
        if (demo.getActor() == nullptr || demo.getActor()->getMotions().empty()) {
            problem = "the character did not load";
            return false;
        }
        top = std::make_unique<Fl_Window>(512, 512, "raw GL baseline");
        window = new Window(*demo.getScene());
        top->end();
        window->bindScene(demo.getScene());
        top->show();
        draw(false);  // the renderer sets up the context and uploads its textures
        draw(true);   // the baseline makes its lists and textures
        problem = window->raw.problem();
        return problem.empty();
    }
    ~FrameHarness()
    {
        if (window) {
            window->make_current();
            window->raw.release();
            delete window;  // while shown: its textures are released in its context
        }
        top.reset();
    }

    // Wall and process CPU time per frame over `frames` frames, in milliseconds.
    void run(bool raw, int frames, double& wallMs, double& cpuMs)
    {
        draw(raw);
        const auto begin = Clock::now();
        const double cpuBegin = processCpuSeconds();
        for (int i = 0; i < frames; ++i) draw(raw);
        wallMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count() / frames;
        cpuMs = (processCpuSeconds() - cpuBegin) * 1000 / frames;
    }

    // Pixels that differ between the renderer's and the baseline's picture of one pose, and
    // the pixels of the renderer's picture that are not the white background.
    long differingPixels(long& drawn)
    {
        std::vector<unsigned char> engine, raw;
        window->capture = &engine;
        drawNow(false, false);
        window->capture = &raw;
        drawNow(true, false);
        window->capture = nullptr;
        if (engine.empty() || engine.size() != raw.size()) return -1;
        long differing = 0;
        drawn = 0;
        for (std::size_t i = 0; i < engine.size(); i += 4) {
            if (engine[i] != raw[i] || engine[i + 1] != raw[i + 1] || engine[i + 2] != raw[i + 2]) ++differing;
            if (engine[i] != 255 || engine[i + 1] != 255 || engine[i + 2] != 255) ++drawn;
        }
        return differing;
    }

private:
    struct Window : qv_Window {
        explicit Window(const qv_Scene& scene) : qv_Window(0, 0, 512, 512, "QV Window"), raw(scene) {}
        void draw() override
        {
            if (!useRaw) {
                qv_Window::draw();
            } else {
                if (!rawReady) rawReady = raw.setUp(w(), h());
                if (rawReady) raw.drawFrame();
            }
            if (capture) {
                capture->resize(static_cast<std::size_t>(w()) * h() * 4);
                glReadBuffer(GL_BACK);
                glReadPixels(0, 0, w(), h(), GL_RGBA, GL_UNSIGNED_BYTE, capture->data());
            }
            ++draws;
        }
        RawGLCharacter raw;
        bool useRaw = false;
        bool rawReady = false;
        std::vector<unsigned char>* capture = nullptr;
        long draws = 0;
    };

    void draw(bool raw) { drawNow(raw, true); }

    // One frame drawn (after the next pose when `play`); FLTK's check draws it, except while
    // the window is not yet on the screen, which is waited for.
    void drawNow(bool raw, bool play)
    {
        if (play) demo.getActor()->playMotion(0);
        window->useRaw = raw;
        window->redraw();
        const long before = window->draws;
        Fl::check();
        for (int wait = 0; window->draws == before && wait < 500; ++wait) Fl::wait(0.01);
    }

    Demo demo;
    std::unique_ptr<Fl_Window> top;
    Window* window = nullptr;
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
    double cpuPerFrame = 0, wallPerFrame = 0, rawWall = 0, rawCpu = 0;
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
        wallPerFrame = wall / (frames - 1) * 1000;

        // The baseline in the same iteration, right after.
        FrameHarness harness;
        std::string problem;
        if (!harness.open(problem)) {
            state.SkipWithError(("raw GL baseline: " + problem).c_str());
            return;
        }
        harness.run(true, frames - 1, rawWall, rawCpu);
    }
    state.counters["cpu_ms_per_frame"] = cpuPerFrame;
    state.counters["raw_gl_ms_per_frame"] = rawWall;
    state.counters["raw_gl_cpu_ms_per_frame"] = rawCpu;
    state.counters["ratio_to_raw_gl"] = wallPerFrame / rawWall;
    state.counters["cpu_ratio_to_raw_gl"] = cpuPerFrame / rawCpu;
}
BENCHMARK(BM_PlayerFrameWalking)->ArgName("vertex_arrays")->Arg(1)->Arg(0)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The renderer's frame against the baseline's in one harness, the two taking turns: only
// the drawing differs. Also counts the pixels in which the two pictures of one pose differ.
void BM_FrameAgainstRawGL(benchmark::State& state)
{
    FrameHarness harness;
    std::string problem;
    if (!harness.open(problem)) {
        state.SkipWithError(("raw GL baseline: " + problem).c_str());
        return;
    }
    long drawn = 0;
    const long differing = harness.differingPixels(drawn);
    double engineWall = 0, engineCpu = 0, rawWall = 0, rawCpu = 0;
    for (auto _ : state) {
        double wall, cpu;
        harness.run(false, 100, wall, cpu);
        engineWall += wall;
        engineCpu += cpu;
        harness.run(true, 100, wall, cpu);
        rawWall += wall;
        rawCpu += cpu;
        state.SetIterationTime(wall / 1000);
    }
    state.counters["renderer_ms_per_frame"] = engineWall / state.iterations();
    state.counters["renderer_cpu_ms_per_frame"] = engineCpu / state.iterations();
    state.counters["raw_gl_ms_per_frame"] = rawWall / state.iterations();
    state.counters["raw_gl_cpu_ms_per_frame"] = rawCpu / state.iterations();
    state.counters["ratio_to_raw_gl"] = engineWall / rawWall;
    state.counters["cpu_ratio_to_raw_gl"] = engineCpu / rawCpu;
    state.counters["differing_pixels"] = static_cast<double>(differing);
    state.counters["character_pixels"] = static_cast<double>(drawn);
}
BENCHMARK(BM_FrameAgainstRawGL)->Iterations(5)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
