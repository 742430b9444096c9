// Times one read of a file by any of the toolkit's readers, for the cost-per-byte check
// (reader_slope.py runs it on inputs of growing size from worst_inputs.py):
//
//     qv_reader_slope [--runs N] READER FILE
//
// READER: bmp, png, jpeg (qv_Image from the file), mqo (qv_IndexFaceSet::loadMetasequoia of
// the object "o", textured), actor_object (Actor::loadObject), actor_joint and actor_motion
// (Actor::loadJoint / loadMotion on the stick character of the test fixtures, whose model
// is loaded before the clock starts), x (loadDirectX), bvh (qv_BVHMotion::readBVHFile), and
// the mesh readers stl, dxf, smf, vrml, hrc, 3dc (the mesh's entry point, merging on).
// Every run reads into a fresh target, from the file name: file bytes, parse, build.
// Prints one line: ok=0|1 bytes=... cpu_ms=... wall_ms=... ns_per_byte=... (the smallest
// CPU time of the runs, user and system of every thread, and the wall time of that run;
// ns_per_byte is CPU time per input byte).
// Exit status 0 when every read succeeded, 1 when one failed (the times are still printed:
// a refused input's cost counts too), 2 for bad arguments.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "qvtoolkit/actor/actor.h"
#include "qvtoolkit/base/output.h"
#include "qvtoolkit/formats/bvh/bvh_motion.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "tests/bench/mesh_read_entry.h"
#include "tests/bench/cpu_time.h"

namespace {

// The character's readers report through the output channel: keep the timing line alone.
class SilentSinks : public qv_OutputSinks {
public:
    void alert(const std::string&) override {}
    void addWindowLines(qv_OutputWindowKind, const std::vector<std::string>&) override {}
    void clearWindow(qv_OutputWindowKind) override {}
    void destroyWindow(qv_OutputWindowKind) override {}
};

const std::string STICK = std::string(QV_FIXTURE_DIR) + "/qvm/stick.mqo";

struct Times {
    double cpu = 0;
    double wall = 0;
};

// Runs READ once with the clocks around it; PREPARE (not timed) makes its fresh target.
template <typename Target, typename Prepare, typename Read>
bool timedRun(Prepare prepare, Read read, Times& times)
{
    Target target;
    if (!prepare(target)) return false;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuMilliseconds();
    const bool ok = read(target);
    times.cpu = cpuMilliseconds() - cpuStart;
    times.wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return ok;
}

bool readOnce(const std::string& reader, const std::string& file, Times& times)
{
    auto nothing = [](auto&) { return true; };
    if (reader == "bmp") return timedRun<qv_Image>(nothing, [&](qv_Image& i) { return i.loadBMP(file); }, times);
    if (reader == "png") return timedRun<qv_Image>(nothing, [&](qv_Image& i) { return i.loadPNG(file); }, times);
    if (reader == "jpeg") return timedRun<qv_Image>(nothing, [&](qv_Image& i) { return i.loadJPEG(file); }, times);
    if (reader == "mqo") {
        return timedRun<qv_IndexFaceSet>(
            nothing, [&](qv_IndexFaceSet& m) { return m.loadMetasequoia(file, "o", 1, 1, 0); }, times);
    }
    if (reader == "actor_object") {
        return timedRun<Actor>(nothing, [&](Actor& a) { return a.loadObject(file); }, times);
    }
    auto stick = [](Actor& a) { return a.loadObject(STICK); };
    if (reader == "actor_joint") return timedRun<Actor>(stick, [&](Actor& a) { return a.loadJoint(file); }, times);
    if (reader == "actor_motion") return timedRun<Actor>(stick, [&](Actor& a) { return a.loadMotion(file); }, times);
    if (reader == "x") {
        return timedRun<qv_IndexFaceSet>(nothing, [&](qv_IndexFaceSet& m) { return m.loadDirectX(file, "", -1, 1); },
                                         times);
    }
    if (reader == "bvh") {
        return timedRun<qv_BVHMotion>(nothing, [&](qv_BVHMotion& b) { return b.readBVHFile(file); }, times);
    }
    return timedRun<qv_IndexFaceSet>(nothing, [&](qv_IndexFaceSet& m) { return readMeshFile(reader, file, 1, m); },
                                     times);
}

bool knownReader(const std::string& reader)
{
    for (const char* name : {"bmp", "png", "jpeg", "mqo", "actor_object", "actor_joint", "actor_motion", "x", "bvh",
                             "stl", "dxf", "smf", "vrml", "hrc", "3dc"}) {
        if (reader == name) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 1;
    std::string reader, file;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (reader.empty()) {
            reader = argv[i];
        } else if (file.empty()) {
            file = argv[i];
        } else {
            reader.clear();
            break;
        }
    }
    if (!knownReader(reader) || file.empty()) {
        std::fprintf(stderr, "usage: %s [--runs N] READER FILE\n", argv[0]);
        return 2;
    }
    static SilentSinks sinks;
    qv_setOutputSinks(&sinks);
    setErrorOutput(QV_ERROUT_NONE);

    std::error_code error;
    const auto bytes = std::filesystem::file_size(file, error);
    if (error || bytes == 0) {
        std::fprintf(stderr, "cannot size %s\n", file.c_str());
        return 2;
    }
    Times best{std::numeric_limits<double>::max(), 0};
    bool ok = true;
    for (int r = 0; r < runs; ++r) {
        Times times;
        ok = readOnce(reader, file, times) && ok;
        if (times.cpu < best.cpu) best = times;
    }
    std::printf("ok=%d bytes=%llu cpu_ms=%.1f wall_ms=%.1f ns_per_byte=%.2f\n", ok ? 1 : 0,
                static_cast<unsigned long long>(bytes), best.cpu, best.wall, best.cpu * 1e6 / static_cast<double>(bytes));
    return ok ? 0 : 1;
}
