// reader_bench FORMAT FILE [--runs N] [--parse] [--play] [--object NAME]
//
// Times one toolkit reader on one file, in the form the reader benchmark kit expects
// (PROJECT_CMD): every run reads the file anew into a fresh target, and the line printed
// holds median_ms (the median run, end to end) with what the read produced, so that the
// result can be checked against the kit's manifest.
//
//   x    qv_IndexFaceSet::loadDirectX (file bytes, parse, mesh build with its edges and
//        normals, skeleton, influences, the rest pose); with --parse also parse_ms, the
//        reader from bytes already in memory into a mesh that only keeps the lists it is
//        given (no mesh build).
//   bvh  qv_BVHMotion::readBVHFile.
//   mqo  qv_IndexFaceSet::loadMetasequoia of one object (default "torus", the kit's file):
//        file bytes, parse, seams, mesh build with its edges and normals; with --parse also
//        parse_ms, the reader from bytes already in memory into a mesh that only keeps the
//        lists it is given (no mesh build).
//
// With --play a second line gives the per-frame costs of the loaded file:
//   x    setTime + mapVertex of every vertex (setmap_us), and applyAnimationTime, which also
//        moves every vertex of the mesh (apply_us), at the key times of the animation.
//   bvh  nextFrame on the joint models (next_us), and the conversion of the whole motion
//        into a skeleton's animations (convert_ms).
// Exit status 0 when every read succeeded, 1 when one failed, 2 for bad arguments.

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qvtoolkit/formats/bvh/bvh_motion.h"
#include "qvtoolkit/formats/mqo/mqo_parser.h"
#include "qvtoolkit/formats/x/directx_parser.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/parser_data.h"
#include "qvtoolkit/shape/skin_animation.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsOf(const std::function<void()>& work)
{
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string readAll(const std::string& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
        std::fclose(file);
    }
    return text;
}

// A mesh that keeps the lists a reader hands over and builds nothing.
class ListMesh : public qv_ParserData {
public:
    bool buildMesh(const std::vector<qv_Vector>& positionList, const PolygonList& polygonList,
                   const std::vector<std::int32_t>*, std::int32_t) override
    {
        positions = positionList.size();
        polygons = polygonList.size();
        return true;
    }
    std::size_t positions = 0, polygons = 0;
};

int benchX(const std::string& path, int runs, bool parseOnly, bool play)
{
    std::vector<double> load, parse;
    bool ok = true;
    std::unique_ptr<qv_IndexFaceSet> loaded;
    for (int r = 0; r < runs; ++r) {
        loaded = std::make_unique<qv_IndexFaceSet>();  // the last one stays for the counts
        load.push_back(millisecondsOf([&] { ok = loaded->loadDirectX(path, "", -1, 1) && ok; }));
    }
    qv_IndexFaceSet& mesh = *loaded;
    if (parseOnly) {
        const std::string bytes = readAll(path);
        for (int r = 0; r < runs; ++r) {
            ListMesh lists;
            qv_SkinAnimation animation;
            qv_DirectXParser parser(&lists, &animation);
            parse.push_back(millisecondsOf([&] { ok = parser.readFileData(bytes, "", -1, 1) && ok; }));
        }
    }
    const qv_SkinAnimation& animation = *mesh.getAnimationData();
    std::size_t influences = 0, keys = 0;
    for (std::size_t v = 0; v < animation.getInfluencedVertexCount(); ++v) influences += animation.getInfluenceCount(v);
    for (std::size_t a = 0; a < animation.getAnimationCount(); ++a) {
        const qv_BoneAnimation& bone = animation.getAnimation(a);
        keys += bone.rotationKeys.size() + bone.scaleKeys.size() + bone.positionKeys.size();
    }
    std::printf("ok=%d median_ms=%.2f min_ms=%.2f parse_ms=%.2f runs=%d vertices=%d triangles=%d bones=%zu "
                "skin_weights=%zu influences=%zu animations=%zu keys=%zu\n",
                ok ? 1 : 0, median(load), *std::min_element(load.begin(), load.end()), parseOnly ? median(parse) : 0.0, runs,
                mesh.getVertexCount(), mesh.getFaceCount(), animation.getBoneCount(), animation.getSkinWeightsCount(),
                influences, animation.getAnimationCount(), keys);
    if (play && ok && animation.getAnimationCount() > 0) {
        // The key times of the first animation, halfway between keys.
        const qv_BoneAnimation& first = animation.getAnimation(0);
        std::vector<double> times;
        for (std::size_t k = 0; k + 1 < first.rotationKeys.size() && times.size() < 200; ++k) {
            times.push_back((first.rotationKeys.time(k) + first.rotationKeys.time(k + 1)) / 2);
        }
        qv_SkinAnimation& skin = *mesh.getAnimationData();
        const std::vector<qv_FloatVector>& rest = mesh.getRestPositionArray();
        std::vector<double> setMap, apply;
        double sum = 0;
        for (double t : times) {
            setMap.push_back(1000 * millisecondsOf([&] {
                skin.setTime(t);
                for (std::size_t v = 0; v < rest.size(); ++v) sum += skin.mapVertex(static_cast<int>(v), qv_Vector(rest[v])).x;
            }));
            apply.push_back(1000 * millisecondsOf([&] { mesh.applyAnimationTime(t); }));
        }
        std::printf("frames=%zu setmap_us=%.0f apply_us=%.0f checksum=%g\n", times.size(), median(setMap), median(apply), sum);
    }
    return ok ? 0 : 1;
}

int benchBVH(const std::string& path, int runs, bool play)
{
    std::vector<double> load;
    bool ok = true;
    std::unique_ptr<qv_BVHMotion> loaded;
    for (int r = 0; r < runs; ++r) {
        loaded = std::make_unique<qv_BVHMotion>();  // the last one stays for the counts
        load.push_back(millisecondsOf([&] { ok = loaded->readBVHFile(path) && ok; }));
    }
    qv_BVHMotion& motion = *loaded;
    int endSites = 0;
    for (int j = 0; j < motion.getJointCount(); ++j) endSites += motion.getJointKind(j) == qv_BVHMotion::QV_BVH_END_SITE;
    std::printf("ok=%d median_ms=%.2f min_ms=%.2f runs=%d joints=%d end_sites=%d channels=%d frames=%d values=%lld\n",
                ok ? 1 : 0, median(load), *std::min_element(load.begin(), load.end()), runs,
                motion.getJointCount() - endSites, endSites, motion.getChannelCount(), motion.getFrameCount(),
                static_cast<long long>(motion.getChannelCount()) * motion.getFrameCount());
    if (play && ok && motion.getFrameCount() > 0) {
        std::vector<double> next;
        const int frames = std::min(motion.getFrameCount(), 1000);
        for (int f = 0; f < frames; ++f) next.push_back(1000 * millisecondsOf([&] { motion.nextFrame(); }));
        // A skeleton of the motion's joints receives the whole motion.
        qv_SkinAnimation skeleton;
        for (int j = 0; j < motion.getJointCount(); ++j) {
            if (motion.getJointKind(j) != qv_BVHMotion::QV_BVH_END_SITE) {
                skeleton.addBone(motion.getJointName(j), qv_Matrix(), nullptr);
            }
        }
        const double convert = millisecondsOf([&] { skeleton.setBVHMotion(&motion); });
        std::printf("frames=%d next_us=%.1f convert_ms=%.1f\n", frames, median(next), convert);
    }
    return ok ? 0 : 1;
}

int benchMQO(const std::string& path, const std::string& object, int runs, bool parseOnly)
{
    // As in the floor's measurement, every run gets fresh memory, as the first read of a
    // program does: a fixed threshold stops the allocator from keeping the large arrays of
    // one run for the next.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    std::vector<double> load, parse;
    bool ok = true;
    std::unique_ptr<qv_IndexFaceSet> loaded;
    for (int r = 0; r < runs; ++r) {
        loaded = std::make_unique<qv_IndexFaceSet>();  // the last one stays for the counts
        load.push_back(millisecondsOf([&] { ok = loaded->loadMetasequoia(path, object, 1, 1, 0) && ok; }));
    }
    if (parseOnly) {
        const std::string bytes = readAll(path);
        for (int r = 0; r < runs; ++r) {
            ListMesh lists;
            qv_MQOParser parser;
            parser.setMeshTarget(&lists);
            parse.push_back(millisecondsOf([&] { ok = parser.readFileData(bytes, object, -1, 1) && ok; }));
        }
    }
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    const qv_IndexFaceSet& mesh = *loaded;
    std::printf("ok=%d median_ms=%.2f min_ms=%.2f mbps=%.0f parse_ms=%.2f runs=%d vertices=%d triangles=%d "
                "edges=%zu materials=%d\n",
                ok ? 1 : 0, median(load), *std::min_element(load.begin(), load.end()), megabytes / (median(load) / 1e3),
                parseOnly ? median(parse) : 0.0, runs, mesh.getVertexCount(), mesh.getFaceCount(),
                mesh.getEdgeList().size() / 2, mesh.getMaterialCount());
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: reader_bench x|bvh|mqo FILE [--runs N] [--parse] [--play] [--object NAME]\n");
        return 2;
    }
    const std::string format = argv[1], path = argv[2];
    int runs = 5;
    bool parse = false, play = false;
    std::string object = "torus";
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (option == "--parse") {
            parse = true;
        } else if (option == "--object" && i + 1 < argc) {
            object = argv[++i];
        } else if (option == "--play") {
            play = true;
        } else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (format == "x") return benchX(path, runs, parse, play);
    if (format == "bvh") return benchBVH(path, runs, play);
    if (format == "mqo") return benchMQO(path, object, runs, parse);
    std::fprintf(stderr, "no reader for format %s here\n", format.c_str());
    return 2;
}
