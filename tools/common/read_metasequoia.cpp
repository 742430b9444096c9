// Metasequoia files: a character through the actor (textures, per-object materials, joints
// and motions), any other file object by object through the Metasequoia reader.

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "qvtoolkit/actor/actor.h"
#include "qvtoolkit/formats/mqo/mqo_parser.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "tools/common/alert_capture.h"
#include "tools/common/formats.h"
#include "tools/common/readers.h"

namespace qvtools {

namespace {

std::string stemOf(const std::string& path)
{
    std::string name = baseName(path);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}


// "file:line" of a failed read, or the file alone.
std::string where(const std::string& file, const qv_LoadReport& read)
{
    return read.line > 0 ? file + ":" + std::to_string(read.line) : file;
}

// Playback of the actor's motions. Every frame is reached from the setup pose, so a frame
// looks the same however it was reached.
class CharacterAnimation : public Animation {
public:
    CharacterAnimation(Actor& actor, std::vector<std::string> names) : actor(actor), names(std::move(names))
    {
        // The setup pose of every joint, to start each replay from.
        for (std::int32_t i = 0; i < actor.getObjectCount(); ++i) {
            const qv_Model* joint = actor.getJointModel(i);
            poses.push_back(Pose{joint->getPosition(), joint->getAngle()});
        }
    }

    int motionCount() const override { return static_cast<int>(actor.getMotions().size()); }
    std::string motionName(int motion) const override { return names[static_cast<std::size_t>(motion)]; }
    int frameCount(int motion) const override { return actor.getMotionLengths()[static_cast<std::size_t>(motion)]; }

    void showFrame(int motion, int frame) override
    {
        restorePoses();
        actor.setNowFrame(motion, 0);
        if (actor.getCurrentMotion() != motion) {
            // Selecting a motion (which enters and hides its objects) happens on its first
            // play: play it once, then go back to the setup pose.
            actor.playMotion(motion);
            restorePoses();
            actor.setNowFrame(motion, 0);
        }
        for (int f = 0; f < frame; ++f) actor.playMotion(motion);
    }

    void advance(int motion) override { actor.playMotion(motion); }

    int currentFrame() const override
    {
        const std::int32_t motion = actor.getCurrentMotion();
        const auto& frames = actor.getMotionFrames();
        return motion >= 0 && static_cast<std::size_t>(motion) < frames.size() ? frames[static_cast<std::size_t>(motion)] : 0;
    }

private:
    void restorePoses()
    {
        for (std::int32_t i = 0; i < actor.getObjectCount(); ++i) {
            qv_Model* joint = actor.getJointModel(i);
            joint->glSetAngle(poses[static_cast<std::size_t>(i)].angle);
            joint->glSetPosition(poses[static_cast<std::size_t>(i)].position);
        }
    }

    struct Pose {
        qv_Vector position;
        qv_Angle angle;
    };
    Actor& actor;
    std::vector<std::string> names;
    std::vector<Pose> poses;
};

// The model as the actor reads a character; false when the actor cannot (the reason as a
// note when it is one a reader of this file wants to know: a texture).
bool readCharacter(const std::string& path, const std::string& bytes, const ReadOptions& options,
                   FileContent& content)
{
    auto actor = std::make_unique<Actor>();
    AlertCapture alerts;
    if (!actor->loadObjectData(bytes, path)) {
        const std::string said = alerts.text();
        if (said.find("Texture File(") != std::string::npos) {
            std::string note = "textures left out: " + said;
            if (!qv_getImageReadError().empty()) note += " (" + qv_getImageReadError() + ")";
            content.notes.push_back(note);
        }
        return false;
    }
    qv_LoadReport& report = content.report;
    report.materials = static_cast<long>(actor->getMaterials().size());

    std::string setup;
    std::vector<std::string> motionFiles;
    findCompanions(path, options, setup, motionFiles);
    std::vector<std::string> motionNames;
    if (!setup.empty()) {
        qv_LoadReport read;
        if (!actor->loadJoint(setup, &read)) {
            content.notes.push_back(where(setup, read) + ": the joint setup could not be read (" + read.reason +
                                    "): the character stands as modelled");
            motionFiles.clear();
        } else {
            report.bones = actor->getObjectCount();
            report.keys = 0;
        }
    }
    for (const std::string& file : motionFiles) {
        qv_LoadReport read;
        if (!actor->loadMotion(file, &read)) {
            content.notes.push_back(where(file, read) + ": the motion could not be read (" + read.reason + ")");
            continue;
        }
        motionNames.push_back(stemOf(file));
    }
    for (const Motion& motion : actor->getMotions()) {
        if (report.keys < 0) report.keys = 0;
        for (std::size_t t = 0; t < motion.getTrackCount(); ++t)
            report.keys += static_cast<long>(motion.getTrack(t).getKeyCount());
    }

    for (std::int32_t i = 1; i < actor->getObjectCount(); ++i)
        content.addActorPart(actor->getObjectNames()[static_cast<std::size_t>(i)], actor->getObjectModel(i),
                             actor->getShape(i));
    Actor& character = *actor;
    content.setActor(std::move(actor));
    if (!character.getMotions().empty())
        content.setAnimation(std::make_unique<CharacterAnimation>(character, motionNames));
    return true;
}

// Every object as a mesh with the file's materials, one face colour each.
bool readObjects(const std::string& bytes, bool partial, FileContent& content)
{
    qv_LoadReport& report = content.report;
    const std::vector<std::string> names = qv_MQOParser::listObjects(bytes);
    if (names.empty()) {
        report.fail("the file has no Object chunk");
        return false;
    }
    long materials = 0;
    std::string firstWhy;
    int firstLine = 0;
    for (const std::string& name : names) {
        auto mesh = std::make_unique<qv_IndexFaceSet>();
        qv_MQOParser parser;
        qv_LoadReport read;
        parser.setMeshTarget(mesh.get());
        parser.setPerFaceMaterials(true);
        parser.setReport(&read);
        if (!parser.readFileData(bytes, name, -1, 1)) {
            const std::string why = (read.failed() ? read.reason : std::string(kNoReason)) + " (object \"" + name + "\")";
            if (!partial) {
                report.fail(why, read.line);
                return false;
            }
            content.notes.push_back((read.line > 0 ? "line " + std::to_string(read.line) + ": " : std::string()) +
                                    "left out: " + why);
            if (firstWhy.empty()) {
                firstWhy = why;
                firstLine = read.line;
            }
            continue;
        }
        materials = mesh->getMaterialCount();
        // An object without faces shows nothing.
        if (mesh->getFaceCount() <= 0) continue;
        content.addShape(name, std::move(mesh));
    }
    report.materials = materials;
    if (content.isEmpty()) {
        // Nothing to show: the first object that could not be read says why.
        if (!firstWhy.empty()) content.notes.clear();
        report.fail(firstWhy.empty() ? std::string("no object has a face") : firstWhy, firstLine);
        return false;
    }
    return true;
}

// A whole file ends with its "Eof" line; without one it was most likely cut short, and what
// it held after the cut is missing though every object read.
bool endsWithEof(const std::string& bytes)
{
    const std::size_t end = bytes.find_last_not_of(std::string(" \t\r\n\0", 5));
    if (end == std::string::npos) return false;
    const std::size_t lineBreak = bytes.rfind('\n', end);
    return bytes.compare(lineBreak == std::string::npos ? 0 : lineBreak + 1, 3, "Eof") == 0;
}

}  // namespace

void findCompanions(const std::string& path, const ReadOptions& options, std::string& setup,
                    std::vector<std::string>& motions)
{
    for (const std::string& file : options.companions) {
        if (extensionOf(file) == ".qvc") setup = file;
        if (extensionOf(file) == ".qvm") motions.push_back(file);
    }
    if (!options.companions.empty() || !options.findCompanions) return;

    namespace fs = std::filesystem;
    const fs::path folder = fs::path(path).parent_path();
    std::vector<std::string> setups;
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::string file = (folder / it->path().filename()).string();
        if (extensionOf(file) == ".qvc") setups.push_back(file);
        if (extensionOf(file) == ".qvm") motions.push_back(file);
    }
    std::sort(motions.begin(), motions.end());
    const std::string stem = stemOf(path);
    for (const std::string& candidate : setups) {
        if (baseName(candidate) == stem + "_setup.qvc" || baseName(candidate) == stem + ".qvc") setup = candidate;
    }
    if (setup.empty() && setups.size() == 1) setup = setups.front();
    // Motions move joints: without a joint setup they have nothing to move.
    if (setup.empty()) motions.clear();
}

bool readMetasequoia(const std::string& path, const ReadOptions& options, FileContent& content)
{
    std::string bytes;
    if (!readWholeFile(path, bytes, content.report)) return false;
    if (!qv_MQOParser::checkHeader(bytes)) {
        content.report.fail("the file does not start with \"Metasequoia Document\", \"Format Text Ver 1.0\" (or 1.1)", 1);
        return false;
    }
    if (!readCharacter(path, bytes, options, content) && !readObjects(bytes, options.partial, content)) return false;
    if (!endsWithEof(bytes)) {
        const long lines = static_cast<long>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
        content.notes.push_back("the file ends at line " + std::to_string(lines) +
                                " without its Eof line: it may be cut short, and what followed is missing");
    }
    return true;
}

}  // namespace qvtools
