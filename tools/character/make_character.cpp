// Generates the demo character: girl.mqo with its textures, girl_setup.qvc and the walk,
// punch and kick motions. Everything is computed here, the same bytes on every run.
//
//   make_character <output folder>                    writes the character's files
//   make_character <output folder> --preview <folder> also writes preview PNG sheets

#include "tools/character/body.h"
#include "tools/character/files.h"
#include "tools/character/motions.h"
#include "tools/character/paint.h"
#include "tools/character/preview.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace character;

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--preview") == 0)) {
        std::fprintf(stderr, "usage: %s <output folder> [--preview <folder>]\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    Character girl = buildCharacter();
    std::vector<Motion> motions = buildMotions(girl);

    Raster face = paintFace(), hair = paintHair(), hairAlpha = paintHairAlpha(), clothes = paintClothes();

    bool ok = writeModel(out + "/girl.mqo", girl);
    ok = writeJointSetup(out + "/girl_setup.qvc", girl) && ok;
    for (const Motion& m : motions) ok = writeMotion(out + "/" + m.fileName, girl, m) && ok;
    ok = writeImage(out + "/girl_face.png", face) && ok;
    ok = writeImage(out + "/girl_hair.bmp", hair) && ok;
    ok = writeImage(out + "/girl_hair_a.bmp", hairAlpha) && ok;
    ok = writeImage(out + "/girl_clothes.png", clothes) && ok;
    if (!ok) {
        std::fprintf(stderr, "make_character: cannot write into %s\n", out.c_str());
        return 1;
    }

    if (argc == 4) {
        int triangles = 0;
        for (const Part& p : girl.parts) {
            triangles += p.mesh.triangleCount();
            std::printf("  %-11s %5d triangles\n", p.name.c_str(), p.mesh.triangleCount());
        }
        std::printf("%d parts, %d triangles\n", static_cast<int>(girl.parts.size()), triangles);
        PreviewTextures tex;
        tex.byName["girl_face.png"] = face;
        tex.byName["girl_hair.bmp"] = hair;
        tex.byName["girl_clothes.png"] = clothes;
        tex.hairAlpha = hairAlpha;
        if (!writePreviews(argv[3], girl, motions, tex)) {
            std::fprintf(stderr, "make_character: cannot write the previews into %s\n", argv[3]);
            return 1;
        }
    }
    return 0;
}
