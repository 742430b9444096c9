// Fuzz target of the DirectX reader. One input is read as the bytes of a file twice: into a
// mesh with its animation object (every face), and into a textured mesh with material
// filter 0. Each result is then played as a program would: the skeleton posed at several
// times (before the start, inside and after the keys), every vertex mapped and moved, the
// normals brought up to date, and every bone's matrices read. Read again with a load report,
// it answers alike and gives a reason exactly when it fails.
#include "qvtoolkit/formats/x/directx_parser.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/skin_animation.h"
#include "qvtoolkit/shape/texture.h"
#include "tests/fuzz/mesh_use.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

volatile double sink = 0;  // keeps the computed values alive

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

void play(qv_IndexFaceSet& mesh)
{
    qv_SkinAnimation& animation = *mesh.getAnimationData();
    const int vertices = mesh.getVertexCount();
    check(animation.getInfluencedVertexCount() == static_cast<std::size_t>(vertices));
    for (std::size_t v = 0; v < animation.getInfluencedVertexCount(); ++v) {
        for (std::size_t k = 0; k < animation.getInfluenceCount(v); ++k) {
            const qv_SkinAnimation::Influence& influence = animation.getInfluence(v, k);
            check(influence.bone != nullptr && influence.weight > 1e-8);
        }
    }
    double sum = 0;
    for (double t : {-1.0, 0.0, 0.5, 7.0, 160.0, 1e9}) {
        mesh.applyAnimationTime(t);
        mesh.updateVertexNormals();
        sum += mesh.getVertexPosition(0).x + mesh.getVertexNormal(vertices - 1).y;
    }
    // The last animation set too, when there are several.
    if (animation.getAnimationSetCount() > 1) {
        check(animation.selectAnimationSet(animation.getAnimationSetCount() - 1));
        mesh.applyAnimationTime(7.0);
        sum += mesh.getVertexPosition(vertices - 1).z;
    }
    for (std::size_t b = 0; b < animation.getBoneCount(); ++b) {
        sum += animation.getBone(b).getSkinningMatrix().m[0][3];
    }
    for (int f = 0; f < mesh.getFaceCount(); ++f) {
        for (int k = 0; k < 3; ++k) check(mesh.getFaceVertex(f, k) >= 0 && mesh.getFaceVertex(f, k) < vertices);
    }
    sink = sum;
}

void readMesh(std::string_view text)
{
    qv_IndexFaceSet mesh;
    qv_DirectXParser parser(&mesh, mesh.getAnimationData());
    if (parser.readFileData(text, "", -1, 1) && mesh.getFaceCount() > 0) play(mesh);
}

void readTextured(std::string_view text)
{
    static qv_Image image(64, 64);
    qv_IFSTexture shape(&image);
    qv_IndexFaceSet& mesh = *shape.getMesh();
    qv_DirectXParser parser(&mesh, mesh.getAnimationData(), &shape);
    if (!parser.readFileData(text, "Body", 0, 1) || mesh.getFaceCount() == 0) return;
    check(shape.getTextureCoordArray().size() == static_cast<std::size_t>(mesh.getVertexCount()));
    check(shape.getVertexCopies().size() == static_cast<std::size_t>(mesh.getVertexCount()));
    check(shape.moveVertex(0, 0.5, 0.5, 0.5));
    play(mesh);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readMesh(text);
    readTextured(text);
    // With a load report: the same answer and mesh, and a reason exactly when the read fails.
    qv_fuzz::checkReport([&](qv_IndexFaceSet& mesh, qv_LoadReport* report) {
        qv_DirectXParser parser(&mesh, mesh.getAnimationData());
        parser.setReport(report);
        return parser.readFileData(text, "", -1, 1);
    });
    return 0;
}
