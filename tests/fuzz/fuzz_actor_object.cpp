// Fuzz target of character loading. The input is the model file; it is written into a
// scratch directory that also holds BMP and JPEG textures with alpha maps, a PNG texture
// and two textures whose names say another kind than their content,
// so inputs naming them get past the texture step to the meshes. A loaded character is
// then linked by a fixed joint file and used.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "qvtoolkit/actor/actor.h"
#include "tests/fuzz/actor_fuzz_support.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch;

void removeScratch()
{
    std::error_code error;
    if (!scratch.empty()) fs::remove_all(scratch, error);
}

const fs::path& scratchDirectory()
{
    if (scratch.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qv_fuzz_actor_XXXXXX";
        actor_fuzz::check(mkdtemp(pattern.data()) != nullptr);
        scratch = pattern;
        std::atexit(removeScratch);
        const fs::path fixtures = fs::path(QV_FIXTURE_DIR) / "actor";
        for (const char* name : {"skin.bmp", "skin_a.bmp", "face.png", "face_a.bmp", "leaf.jpg", "leaf_a.bmp",
                                 "bmp-named.png", "png-named.bmp"})
            fs::copy_file(fixtures / name, scratch / name, fs::copy_options::overwrite_existing);
    }
    return scratch;
}

const char* const JOINTS =
    "QVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n1,0\n2,1\n3,1\n[ENUM PARENT TABLE END]\n"
    "[ENUM JOINT POSITION BEGIN]\n0,0,0\n0,10,0\n0,18,0\n3,15,0\n[ENUM JOINT POSITION END]\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool silenced = (actor_fuzz::silence(), true);
    (void)silenced;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Texture names are paths relative to the model file: keep them inside the scratch
    // directory, away from whatever else the machine holds.
    if (text.find("..") != std::string_view::npos) return 0;

    const std::string path = (scratchDirectory() / "input.mqo").string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    actor_fuzz::check(file != nullptr);
    actor_fuzz::check(size == 0 || std::fwrite(data, 1, size, file) == size);
    std::fclose(file);

    Actor actor;
    if (actor.loadObject(path)) {
        actor_fuzz::check(actor.getObjectCount() >= 1);
        actor_fuzz::check(actor.getObjectNames().size() == static_cast<std::size_t>(actor.getObjectCount()));
        actor_fuzz::check(actor.getObjectMaterialIndex().size() + 1 == actor.getObjectNames().size());
        actor_fuzz::check(actor.getMaterialTextureIndex().size() == actor.getMaterials().size());
        actor.loadJointData(JOINTS);
    } else {
        actor_fuzz::check(actor.getObjectCount() == 0 && actor.getObjectNames().empty());
    }
    actor_fuzz::useCharacter(actor);
    return 0;
}
