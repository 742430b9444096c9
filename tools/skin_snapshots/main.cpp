// skin_snapshots OUTDIR [MODELS]
//
// Pictures of the DirectX and BVH readers at work, each a strip of five 256 x 256 frames
// taken with the render window's own snapshot (needs an X server):
//
//   x-skinned.png     the skinned human of MODELS/X/BCN_Epileptic.X (its three meshes, one
//                     skeleton) at five times of its animation;
//   bvh-joints.png    MODELS/BVH/01_01.bvh on its joint models, each bone a box hung on
//                     the joint it starts from, at five frames;
//   bvh-skinned.png   the same frames on a skinned box figure: a .x mesh made from the
//                     motion's hierarchy (one frame per joint, one box per bone bound to its
//                     joint), driven through setBVHMotion and applyAnimationTime.
//
// MODELS defaults to /usr/share/assimp/models (Debian's assimp-testmodels). The camera
// follows the figure's root. Exit status 0 when every strip was written.

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "qvtoolkit/base/clock.h"
#include "qvtoolkit/formats/bvh/bvh_motion.h"
#include "qvtoolkit/formats/x/directx_parser.h"
#include "qvtoolkit/gui/window.h"
#include "qvtoolkit/scene/light.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/scene/projection.h"
#include "qvtoolkit/scene/scene.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/preset_material.h"

namespace {

constexpr int SIZE = 256;  // one frame
constexpr int FRAMES = 5;

// A render window that counts its draws, so that a snapshot waits for the frame it wants.
class CountingWindow : public qv_Window {
public:
    using qv_Window::qv_Window;
    int draws = 0;

protected:
    void postDrawHook() override { ++draws; }
};

class Stage {
public:
    Stage() : top(SIZE, SIZE, "skin snapshots"), window(0, 0, SIZE, SIZE, "skin snapshots"), light(0)
    {
        top.end();
        qv_InitPresetMaterials();
        lightModel.setShape(&light);
        lightModel.setMaterial(qv_PresetMaterial[35]);
        lightModel.glFocus(-1, -1, -2);
        scene.addModel(&lightModel);
        scene.setCamera(&camera);
        scene.setBackgroundColor(1, 1, 1);
        window.bindScene(&scene);
        top.show();
    }

    qv_Scene& getScene() { return scene; }

    void look(const qv_Vector& from, const qv_Vector& at)
    {
        camera.glSetPosition(from);
        camera.glFocus(at);
    }

    // Draws the scene and copies the frame into the strip at column `column`.
    bool shoot(qv_Image& strip, int column)
    {
        const int before = window.draws;
        window.drawFrame(true);
        const std::uint32_t start = qv_timeGetTime();
        while (window.draws == before && qv_timeGetTime() - start < 5000) Fl::wait(0.01);
        for (int i = 0; i < 5; ++i) Fl::wait(0.01);  // let the swapped frame reach the screen
        qv_Image frame;
        if (window.draws == before || !window.snapshot(&frame, QV_SNAP_SCREEN)) return false;
        strip.paste(frame, column * SIZE, 0);
        return true;
    }

private:
    Fl_Window top;
    CountingWindow window;
    qv_Light light;
    qv_Model lightModel;
    qv_Model camera;
    qv_Scene scene;
};

bool writeStrip(Stage& stage, const std::string& path, const std::function<qv_Vector(int)>& pose,
                const qv_Vector& eye)
{
    qv_Image strip(SIZE * FRAMES, SIZE);
    strip.fill(255, 255, 255, 255);
    for (int i = 0; i < FRAMES; ++i) {
        const qv_Vector focus = pose(i);
        stage.look(focus + eye, focus);
        if (!stage.shoot(strip, i)) {
            std::fprintf(stderr, "no frame drawn for %s\n", path.c_str());
            return false;
        }
    }
    if (!strip.savePNG(path, false)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

// ---- the skinned human ----

bool skinnedHuman(Stage& stage, const std::string& models, const std::string& out)
{
    const std::string file = models + "/X/BCN_Epileptic.X";
    const char* parts[] = {"mesh_Torso", "mesh_Head", "mesh_Legs"};
    const int colours[] = {4, 10, 6};
    std::vector<std::unique_ptr<qv_IndexFaceSet>> meshes;
    std::vector<std::unique_ptr<qv_Model>> bodies;
    for (int p = 0; p < 3; ++p) {
        meshes.push_back(std::make_unique<qv_IndexFaceSet>());
        if (!meshes.back()->loadDirectX(file, parts[p], -1, 1)) {
            std::fprintf(stderr, "cannot read %s from %s\n", parts[p], file.c_str());
            return false;
        }
        bodies.push_back(std::make_unique<qv_Model>(meshes.back().get()));
        bodies.back()->setMaterial(qv_PresetMaterial[colours[p]]);
        bodies.back()->setSmoothMode(true);
        stage.getScene().addModel(bodies.back().get());
    }
    // The animation's keys run from 0 to 15840 (4800 to the second).
    auto pose = [&](int i) {
        for (auto& mesh : meshes) mesh->applyAnimationTime(i * 3200.0);
        return qv_Vector(0, 0, 0);
    };
    const bool ok = writeStrip(stage, out + "/x-skinned.png", pose, qv_Vector(0.9, 0.3, 3.3));
    for (auto& body : bodies) stage.getScene().removeModel(body.get());
    return ok;
}

// ---- the motion on box figures ----

const int BVH_FRAMES[FRAMES] = {0, 400, 800, 1200, 1600};

// The frames of a chain of joints, from each joint to the next: what the boxes are made of.
struct Bone {
    int joint;  // the box hangs on this joint
    qv_Vector from, to;
};

std::vector<int> parentsOf(const qv_BVHMotion& motion)
{
    std::vector<int> parents(static_cast<std::size_t>(motion.getJointCount()), -1);
    for (int j = 0; j < motion.getJointCount(); ++j) {
        for (int p = 0; p < j; ++p) {
            if (motion.getJointModelAt(j)->getParent() == motion.getJointModelAt(p)) parents[static_cast<std::size_t>(j)] = p;
        }
    }
    return parents;
}

// Two directions across d, each of length w.
void across(const qv_Vector& d, double w, qv_Vector& u, qv_Vector& v)
{
    const qv_Vector axis = std::fabs(d.y) < 0.9 * d.length() ? qv_Vector(0, 1, 0) : qv_Vector(1, 0, 0);
    u = d ^ axis;
    u.normalize();
    v = d ^ u;
    v.normalize();
    u *= w;
    v *= w;
}

// The eight corners of a box around the segment from a to b.
std::vector<qv_Vector> boxCorners(const qv_Vector& a, const qv_Vector& b, double w)
{
    qv_Vector u, v;
    across(b - a, w, u, v);
    return {a - u - v, a + u - v, a + u + v, a - u + v, b - u - v, b + u - v, b + u + v, b - u + v};
}

// The box's six sides as quadrilaterals of corner numbers.
const int BOX_SIDES[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

bool jointFigure(Stage& stage, qv_BVHMotion& motion, const std::string& out)
{
    const std::vector<int> parents = parentsOf(motion);
    std::vector<std::unique_ptr<qv_IndexFaceSet>> boxes;
    std::vector<std::unique_ptr<qv_Model>> models;
    for (int j = 0; j < motion.getJointCount(); ++j) {
        const int parent = parents[static_cast<std::size_t>(j)];
        const qv_Vector offset = motion.getOffset(j);
        if (parent < 0 || offset.length() < 1e-6) continue;
        // A box from the parent joint to this one, in the parent's frame.
        const std::vector<qv_Vector> corners = boxCorners(qv_Vector(0, 0, 0), offset, 0.6);
        std::vector<int> indices;
        for (const auto& side : BOX_SIDES) indices.insert(indices.end(), side, side + 4);
        boxes.push_back(std::make_unique<qv_IndexFaceSet>());
        boxes.back()->buildMesh(6, 4, indices.data(), 8, corners.data(), 0);
        models.push_back(std::make_unique<qv_Model>(boxes.back().get()));
        models.back()->setMaterial(qv_PresetMaterial[4]);
        models.back()->setParent(motion.getJointModelAt(parent), false);
        stage.getScene().addModel(models.back().get());
    }
    qv_Model& hips = *motion.getJointModelAt(0);
    auto pose = [&](int i) {
        motion.setFrame(BVH_FRAMES[i]);
        return hips.getWorldPosition() - qv_Vector(0, 3, 0);
    };
    const bool ok = writeStrip(stage, out + "/bvh-joints.png", pose, qv_Vector(18, 4, 40));
    for (auto& model : models) stage.getScene().removeModel(model.get());
    return ok;
}

// A .x text of the motion's skeleton: one frame per joint that is not an end site, at its
// offset, and one box per bone (joint to child) bound to the joint with weight 1, its offset
// matrix undoing the joint's place at rest.
std::string skinnedFigureText(const qv_BVHMotion& motion)
{
    const std::vector<int> parents = parentsOf(motion);
    const int n = motion.getJointCount();
    std::vector<qv_Vector> rest(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const int p = parents[static_cast<std::size_t>(j)];
        rest[static_cast<std::size_t>(j)] = motion.getOffset(j) + (p < 0 ? qv_Vector(0, 0, 0) : rest[static_cast<std::size_t>(p)]);
    }
    auto matrix = [](const qv_Vector& t) {
        std::ostringstream m;
        m << "1,0,0,0,0,1,0,0,0,0,1,0," << t.x << "," << t.y << "," << t.z << ",1;;";
        return m.str();
    };
    std::ostringstream frames, vertices, faces, weights;
    int vertexCount = 0, faceCount = 0;
    std::vector<std::vector<int>> bound(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const int p = parents[static_cast<std::size_t>(j)];
        if (p < 0 || motion.getOffset(j).length() < 1e-6) continue;
        for (const qv_Vector& c : boxCorners(rest[static_cast<std::size_t>(p)], rest[static_cast<std::size_t>(j)], 0.6)) {
            vertices << (vertexCount ? ",\n" : "") << c.x << ";" << c.y << ";" << c.z << ";";
            bound[static_cast<std::size_t>(p)].push_back(vertexCount++);
        }
        for (const auto& side : BOX_SIDES) {
            const int base = vertexCount - 8;
            faces << (faceCount++ ? ",\n" : "") << "4;" << base + side[0] << "," << base + side[1] << ","
                  << base + side[2] << "," << base + side[3] << ";";
        }
    }
    // Frames nest as the joints do; end sites have none.
    std::function<void(int)> frame = [&](int j) {
        frames << "Frame " << motion.getJointName(j) << " {\nFrameTransformMatrix {\n" << matrix(motion.getOffset(j)) << "\n}\n";
        for (int c = j + 1; c < n; ++c) {
            if (parents[static_cast<std::size_t>(c)] == j && motion.getJointKind(c) != qv_BVHMotion::QV_BVH_END_SITE) frame(c);
        }
        frames << "}\n";
    };
    frame(0);
    for (int j = 0; j < n; ++j) {
        const std::vector<int>& list = bound[static_cast<std::size_t>(j)];
        if (list.empty()) continue;
        weights << "SkinWeights {\n\"" << motion.getJointName(j) << "\";\n" << list.size() << ";\n";
        for (std::size_t k = 0; k < list.size(); ++k) weights << list[k] << (k + 1 < list.size() ? "," : ";\n");
        for (std::size_t k = 0; k < list.size(); ++k) weights << "1" << (k + 1 < list.size() ? "," : ";\n");
        weights << matrix(-rest[static_cast<std::size_t>(j)]) << "\n}\n";
    }
    std::string text = frames.str();
    // The mesh goes inside the root frame, before its closing brace.
    text.insert(text.rfind('}'), "Mesh Figure {\n" + std::to_string(vertexCount) + ";\n" + vertices.str() + ";\n" +
                                     std::to_string(faceCount) + ";\n" + faces.str() + ";\n" + weights.str() + "}\n");
    return "xof 0302txt 0032\n" + text;
}

bool skinnedFigure(Stage& stage, qv_BVHMotion& motion, const std::string& out)
{
    qv_IndexFaceSet mesh;
    qv_DirectXParser parser(&mesh, mesh.getAnimationData());
    if (!parser.readFileData(skinnedFigureText(motion), "", -1, 1)) {
        std::fprintf(stderr, "the figure made from the motion does not read\n");
        return false;
    }
    mesh.setBVHMotion(&motion);
    qv_Model body(&mesh);
    body.setMaterial(qv_PresetMaterial[6]);
    stage.getScene().addModel(&body);
    const double step = std::trunc(motion.getFrameTime() * 1000.0);
    auto pose = [&](int i) {
        mesh.applyAnimationTime((BVH_FRAMES[i] + 1) * step);
        motion.setFrame(BVH_FRAMES[i]);
        return motion.getJointModelAt(0)->getWorldPosition() - qv_Vector(0, 3, 0);
    };
    const bool ok = writeStrip(stage, out + "/bvh-skinned.png", pose, qv_Vector(18, 4, 40));
    stage.getScene().removeModel(&body);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: skin_snapshots OUTDIR [MODELS]\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string models = argc > 2 ? argv[2] : "/usr/share/assimp/models";
    Stage stage;
    bool ok = skinnedHuman(stage, models, out);
    qv_BVHMotion motion;
    if (!motion.readBVHFile(models + "/BVH/01_01.bvh")) {
        std::fprintf(stderr, "cannot read %s/BVH/01_01.bvh\n", models.c_str());
        return 1;
    }
    ok = jointFigure(stage, motion, out) && ok;
    ok = skinnedFigure(stage, motion, out) && ok;
    return ok ? 0 : 1;
}
