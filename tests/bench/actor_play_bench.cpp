// One frame of motion playback (playMotion): for the small stick character of the test
// fixtures (4 objects), for the player's generated character (18 objects) with each of its
// three motions, and for a synthetic character of 200 objects in a four-way tree whose
// motion has 50 keys on every track, blending with every interpolation type. The synthetic
// files are written at the first use.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "qvtoolkit/actor/actor.h"
#include "qvtoolkit/math/quaternion.h"

namespace {

constexpr int kObjects = 200;  // including the base object
constexpr int kKeys = 50;

bool writeSynthetic(const std::string& dir)
{
    std::FILE* mqo = std::fopen((dir + "/synthetic.mqo").c_str(), "wb");
    if (!mqo) return false;
    std::fprintf(mqo, "Metasequoia Document\nFormat Text Ver 1.0\n\nMaterial 1 {\n"
                      "\t\"grey\" shader(3) col(0.500 0.500 0.500 1.000) dif(0.800) amb(0.600) "
                      "emi(0.000) spc(0.000) power(5.00)\n}\n");
    for (int i = 1; i < kObjects; ++i) {
        const double x = i % 10, y = i / 10;
        std::fprintf(mqo, "Object \"part%d\" {\n\tdepth 0\n\tvertex 3 {\n\t\t%g %g 0\n\t\t%g %g 0\n"
                          "\t\t%g %g 0\n\t}\n\tface 1 {\n\t\t3 V(0 1 2) M(0)\n\t}\n}\n",
                     i, x, y, x + 1, y, x, y + 1);
    }
    std::fprintf(mqo, "Eof\n");
    std::fclose(mqo);

    std::FILE* qvc = std::fopen((dir + "/synthetic.qvc").c_str(), "wb");
    if (!qvc) return false;
    std::fprintf(qvc, "QVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n");
    for (int i = 1; i < kObjects; ++i) std::fprintf(qvc, "%d,%d\n", i, (i - 1) / 4);
    std::fprintf(qvc, "[ENUM PARENT TABLE END]\n[ENUM JOINT POSITION BEGIN]\n");
    for (int i = 0; i < kObjects; ++i) std::fprintf(qvc, "%d,%d,0\n", i % 10, i / 10);
    std::fprintf(qvc, "[ENUM JOINT POSITION END]\n");
    std::fclose(qvc);

    std::FILE* qvm = std::fopen((dir + "/synthetic.qvm").c_str(), "wb");
    if (!qvm) return false;
    auto keys = [&](int object) {
        for (int k = 0; k < kKeys; ++k) {
            qv_Quaternion q;
            q.setAngle(0.05 * ((object + k) % 13), 0.03 * ((object * 3 + k) % 11), 0.02 * (k % 7));
            // Spans 1 to 4 and types 0 to 4 in turn (a first key of type 5 would hide the object).
            std::fprintf(qvm, "%.9f,%.9f,%.9f,%.9f,%d,%d,%g,%d,%d\n", q.s, q.v.x, q.v.y, q.v.z,
                         object % 10, object / 10, 0.1 * (k % 5), 1 + (object + k) % 4, (object + k) % 5);
        }
    };
    std::fprintf(qvm, "QVM_HEADER_0.2\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n");
    keys(0);
    std::fprintf(qvm, "[PARENT OBJECT KEYFRAME DATA END]\n[CHILD OBJECT KEYFRAME DATA BEGIN]\n");
    for (int i = 1; i < kObjects; ++i) {
        std::fprintf(qvm, "[part%d BEGIN]\n", i);
        keys(i);
        std::fprintf(qvm, "[part%d END]\n", i);
    }
    std::fprintf(qvm, "[CHILD OBJECT KEYFRAME DATA END]\n");
    std::fclose(qvm);
    return true;
}

// Loads the character and its motion; an error message on failure.
bool load(Actor& actor, const std::string& stem, const std::string& motion, benchmark::State& state)
{
    if (!actor.loadObject(stem + ".mqo") || !actor.loadJoint(stem + ".qvc") || !actor.loadMotion(motion)) {
        state.SkipWithError(("cannot load " + stem).c_str());
        return false;
    }
    return true;
}

void playFrames(Actor& actor, benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(actor.playMotion(0));
    state.counters["objects"] = actor.getObjectCount();
    state.counters["length"] = actor.getMotionLengths()[0];
}

void BM_PlayMotionStick(benchmark::State& state)
{
    const std::string dir = std::string(QV_FIXTURE_DIR) + "/qvm/";
    Actor actor;
    if (!load(actor, dir + "stick", dir + "swing.qvm", state)) return;
    playFrames(actor, state);
}
BENCHMARK(BM_PlayMotionStick)->Unit(benchmark::kMicrosecond);

// The player's character (made by qv_character in the build's data folder) with one of its
// motions.
void playCharacter(benchmark::State& state, const char* motion)
{
    const std::string dir = std::string(QV_BINARY_DIR) + "/data/girl/";
    Actor actor;
    if (!actor.loadObject(dir + "girl.mqo") || !actor.loadJoint(dir + "girl_setup.qvc") ||
        !actor.loadMotion(dir + motion)) {
        state.SkipWithError("cannot load the generated character");
        return;
    }
    playFrames(actor, state);
}

void BM_PlayMotionCharacterWalk(benchmark::State& state) { playCharacter(state, "walk.qvm"); }
BENCHMARK(BM_PlayMotionCharacterWalk)->Unit(benchmark::kMicrosecond);
void BM_PlayMotionCharacterPunch(benchmark::State& state) { playCharacter(state, "punch2.qvm"); }
BENCHMARK(BM_PlayMotionCharacterPunch)->Unit(benchmark::kMicrosecond);
void BM_PlayMotionCharacterKick(benchmark::State& state) { playCharacter(state, "kick2.qvm"); }
BENCHMARK(BM_PlayMotionCharacterKick)->Unit(benchmark::kMicrosecond);

void BM_PlayMotionSynthetic200(benchmark::State& state)
{
    const std::string dir = (std::filesystem::temp_directory_path() / "qv_bench_actor").string();
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    static const bool written = writeSynthetic(dir);
    Actor actor;
    if (!written || !load(actor, dir + "/synthetic", dir + "/synthetic.qvm", state)) return;
    playFrames(actor, state);
}
BENCHMARK(BM_PlayMotionSynthetic200)->Unit(benchmark::kMicrosecond);

}  // namespace
