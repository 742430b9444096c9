/*
 * Prints a character's meshes, joints and key frames as text and stores its pictures as PNG or
 * BMP. The text writers share one course: openText() gives the handle, the fprintf calls fill it
 * without checking each result, and finish() closes it and tells whether the writes succeeded.
 * Parts, materials and joints are tied together by position alone, so the model, the joint setup
 * and the motions agree only when they are written from the same Character with its vectors in the
 * same order.
 */
#include "tools/character/files.h"

#include "qvtoolkit/shape/image.h"

#include <cstdio>
#include <memory>

namespace character {

namespace {

struct FileCloser {
    // Runs only when a writer is left before finish(), for example by an exception, since finish()
    // takes the handle away from the pointer. The result of fclose is dropped here.
    void operator()(std::FILE* f) const
    {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Binary mode keeps each "\n" a single byte on Windows too, so the output does not depend on the
// platform.
File openText(const std::string& path) { return File(std::fopen(path.c_str(), "wb")); }

bool finish(File& f)
{
    // The error flag has to be read first, as the stream is gone after fclose. Closing flushes the
    // buffer and can itself fail, for example on a full disk, so both results count. release()
    // prevents a second close by the deleter.
    bool ok = std::ferror(f.get()) == 0;
    return std::fclose(f.release()) == 0 && ok;
}

// Values of the material line are written with one digit and three decimals (the power
// with two), which is the width the character loader takes them at.
double unit(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

// False means the file could not be opened or a write failed; in the second case the incomplete
// file stays on disk.
bool writeModel(const std::string& path, const Character& c)
{
    File f = openText(path);
    if (!f) return false;
    std::FILE* out = f.get();
    std::fprintf(out, "Metasequoia Document\nFormat Text Ver 1.0\n\n");
    std::fprintf(out, "Material %d {\n", static_cast<int>(c.materials.size()));
    for (const MaterialDef& m : c.materials) {
        // Every number but the power passes through unit(), so 1.2 is written as 1.000 and -0.1 as
        // 0.000.
        std::fprintf(out, "\t\"%s\" col(%.3f %.3f %.3f %.3f) dif(%.3f) amb(%.3f) emi(%.3f) spc(%.3f) power(%.2f)",
                     m.name.c_str(), unit(m.r), unit(m.g), unit(m.b), unit(m.a), unit(m.diffuse), unit(m.ambient),
                     unit(m.emission), unit(m.specular), m.power);
        if (!m.texture.empty()) std::fprintf(out, " tex(\"%s\")", m.texture.c_str());
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "}\n");
    for (const Part& p : c.parts) {
        // p.material must be a valid index into c.materials; the same number goes into M() below,
        // counting from 0 in the order of the lines above.
        const bool textured = !c.materials[p.material].texture.empty();
        std::fprintf(out, "Object \"%s\" {\n\tvisible 15\n\tshading 1\n\tfacet 59.5\n", p.name.c_str());
        std::fprintf(out, "\tvertex %d {\n", static_cast<int>(p.mesh.positions.size()));
        for (const Vec3& v : p.mesh.positions) std::fprintf(out, "\t\t%.4f %.4f %.4f\n", v.x, v.y, v.z);
        std::fprintf(out, "\t}\n\tface %d {\n", static_cast<int>(p.mesh.faces.size()));
        for (const Face& face : p.mesh.faces) {
            // The file lists corners clockwise seen from outside: write ours reversed.
            std::fprintf(out, "\t\t%d V(", face.count);
            for (int k = face.count - 1; k >= 0; --k)
                std::fprintf(out, k == face.count - 1 ? "%d" : " %d", face.vertex[k]);
            std::fprintf(out, ") M(%d)", p.material);
            // Untextured parts carry no coordinates, so the reader keeps their vertices whole
            // and their shading smooth.
            if (textured) {
                std::fprintf(out, " UV(");
                // Runs backwards like the vertex loop so that each pair stays with its corner: a
                // quad 0 1 2 3 is written as 3 2 1 0, with the coordinates of corner 3 first.
                for (int k = face.count - 1; k >= 0; --k)
                    std::fprintf(out, k == face.count - 1 ? "%.5f %.5f" : " %.5f %.5f", face.uv[k].u, face.uv[k].v);
                std::fprintf(out, ")");
            }
            std::fprintf(out, "\n");
        }
        std::fprintf(out, "\t}\n}\n");
    }
    std::fprintf(out, "Eof\n");
    return finish(f);
}

bool writeJointSetup(const std::string& path, const Character& c)
{
    File f = openText(path);
    if (!f) return false;
    std::FILE* out = f.get();
    std::fprintf(out, "QVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n");
    // Joint 0 is the root and has no parent, so the table starts at 1.
    for (int j = 1; j < c.jointCount(); ++j) std::fprintf(out, "%d,%d\n", j, c.parent(j));
    std::fprintf(out, "[ENUM PARENT TABLE END]\n[ENUM JOINT POSITION BEGIN]\n");
    // These rows carry no index: the row's place is the joint number, so joint 0 must be included
    // and none skipped.
    for (int j = 0; j < c.jointCount(); ++j) {
        Vec3 p = c.pivot(j);
        std::fprintf(out, "%.4f,%.4f,%.4f\n", p.x, p.y, p.z);
    }
    std::fprintf(out, "[ENUM JOINT POSITION END]\n");
    return finish(f);
}

bool writeMotion(const std::string& path, const Character& c, const Motion& m)
{
    File f = openText(path);
    if (!f) return false;
    std::FILE* out = f.get();
    auto keys = [out](const std::vector<Key>& track) {
        for (const Key& k : track)
            std::fprintf(out, "%.6f,%.6f,%.6f,%.6f,%.4f,%.4f,%.4f,%d,%d\n", k.rotation.s, k.rotation.x, k.rotation.y,
                         k.rotation.z, k.position.x, k.position.y, k.position.z, k.span, k.type);
    };
    std::fprintf(out, "QVM_HEADER_0.2\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n");
    // Track 0 moves the root and has its own section. m.tracks needs one entry for each joint, as
    // makeMotion() sizes it.
    keys(m.tracks[0]);
    std::fprintf(out, "[PARENT OBJECT KEYFRAME DATA END]\n[CHILD OBJECT KEYFRAME DATA BEGIN]\n");
    for (int j = 1; j < c.jointCount(); ++j) {
        // Joint 0 has no part, which puts the name of joint j at parts[j - 1].
        const std::string& name = c.parts[j - 1].name;
        std::fprintf(out, "[%s BEGIN]\n", name.c_str());
        keys(m.tracks[j]);
        std::fprintf(out, "[%s END]\n", name.c_str());
    }
    std::fprintf(out, "[CHILD OBJECT KEYFRAME DATA END]\n");
    return finish(f);
}

bool writeImage(const std::string& path, const Raster& raster)
{
    qv_Image image(raster.width, raster.height);
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x) {
            const std::uint8_t* p = raster.at(x, y);
            image.putPixel(x, y, p[0], p[1], p[2], p[3]);
        }
    // The size test keeps size() - 4 from wrapping around on shorter names. The match is
    // case-sensitive: "a.png" gives a PNG, "a.PNG" a BMP.
    bool png = path.size() >= 4 && path.compare(path.size() - 4, 4, ".png") == 0;
    return png ? image.savePNG(path, false) : image.saveBMP(path, false);
}

}  // namespace character
