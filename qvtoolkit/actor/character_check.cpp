// Checks of a character's files, on the same readers that load them: the model file's own
// scan and the Metasequoia reader, the joint setup parser and the motion parser, with the
// lines they were found on.

#include "qvtoolkit/actor/character_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "qvtoolkit/actor/actor.h"
#include "qvtoolkit/actor/detail/joint_file.h"
#include "qvtoolkit/actor/detail/motion_file.h"
#include "qvtoolkit/actor/detail/texture_file.h"
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/mqo/mqo_parser.h"
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"

namespace {

// Holds a reference to the caller's list, which must outlive it. One instance is passed through
// every check, so findings stand in the order the checks make them.
class Findings {
public:
    explicit Findings(std::vector<CharacterFinding>& out) : out(out) {}
    void error(const std::string& file, int line, const std::string& message)
    {
        out.push_back(CharacterFinding{CharacterFinding::ERROR, file, line, message});
    }
    void warning(const std::string& file, int line, const std::string& message)
    {
        out.push_back(CharacterFinding{CharacterFinding::WARNING, file, line, message});
    }

private:
    std::vector<CharacterFinding>& out;
};

// Four decimals are enough to show a length just past the tolerance: 1.0015 prints as "1.0015",
// not as 1. The size passed to snprintf cuts a huge value short instead of overrunning the buffer.
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// Copies the bytes unchanged, line ends included, so the line numbers counted later are those of
// the file on disk. On failure the text is left as it was.
bool readText(const std::string& path, std::string& text)
{
    std::vector<unsigned char> bytes;
    if (!qv_readFileBytes(path, bytes)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// Keeps the slash so that a texture name can be appended directly: "models/a.mqo" gives "models/",
// and "a.mqo" gives an empty string. Actor::loadObjectData cuts the path the same way, so both
// look for textures in the same place.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void reportNotNumbers(const std::string& path, const std::vector<NumberFieldFault>& faults, Findings& findings)
{
    for (const NumberFieldFault& fault : faults)
        findings.error(path, fault.line, "the field \"" + fault.field + "\" is not a number: it reads as " +
                                             (qv_lenientReal(fault.field) == 0 ? "0" : "the number it begins with"));
}

// Gives for example object 2 "arm", or just object 2 when the list has no entry for that index.
std::string objectText(const std::vector<std::string>& names, std::size_t i)
{
    return "object " + std::to_string(i) + (i < names.size() ? " \"" + names[i] + "\"" : std::string());
}

// ---- the model ----

// The object names (entry 0 "<base>"); empty when the model cannot be scanned.
std::vector<std::string> checkModel(const std::string& path, Findings& findings)
{
    std::string text;
    if (!readText(path, text)) {
        findings.error(path, 0, "cannot open the file");
        // An empty list tells checkSetup and checkMotion that there is no model to check against.
        // It cannot be confused with a model without objects, because a completed scan holds at
        // least "<base>".
        return {};
    }
    if (!qv_MQOParser::checkHeader(text)) {
        findings.error(path, 1, "not a Metasequoia text file: the first lines are not \"Metasequoia Document\", "
                                "\"Format Text Ver 1.0\"");
        return {};
    }
    Actor::ModelScan scan;
    if (!Actor::scanModel(text, scan)) {
        // The scan records a line only when an object is left without its material number. A
        // broken binary chunk stops it before any object is looked at, so a failed line above zero
        // tells the two causes apart.
        findings.error(path, scan.failedLine,
                       scan.failedLine > 0 ? "the object has no material number M(...) after it"
                                           : "a binary chunk of the file is cut short");
        return {};
    }
    const std::size_t objects = scan.objectNames.size();
    // Entry 0 is "<base>", which has no line in the file. The line and material lists start with
    // the first real object, hence i - 1 for them and i for the names.
    for (std::size_t i = 1; i < objects; ++i) {
        const int line = scan.objectLines[i - 1];
        const std::int32_t material = scan.objectMaterialIndex[i - 1];
        // The scan adds one texture index per material, -1 for a material without texture, so the
        // size of this list is the number of materials. With three materials, 0 to 2 are accepted,
        // and -1 or 3 is reported. Actor::loadMeshes applies the same range.
        if (material < 0 || static_cast<std::size_t>(material) >= scan.materialTextureIndex.size()) {
            findings.warning(path, scan.materialIndexLines[i - 1],
                             objectText(scan.objectNames, i) + " uses material " + std::to_string(material) +
                                 " but the file has " + std::to_string(scan.materialTextureIndex.size()) +
                                 ": it is drawn without material");
        }
        // Mesh, parser and report are new for each object, so a failed read leaves nothing behind
        // for the next one, and one bad object does not end the loop.
        qv_IndexFaceSet mesh;
        qv_MQOParser parser;
        qv_LoadReport report;
        parser.setMeshTarget(&mesh);
        parser.setReport(&report);
        if (!parser.readFileData(text, scan.objectNames[i], -1, 1)) {
            findings.error(path, report.line > 0 ? report.line : line,
                           objectText(scan.objectNames, i) + " cannot be read: " +
                               (report.failed() ? report.reason : std::string("the reader gives no reason")));
        }
    }
    // Each texture once, at the line of the first material that names it.
    const std::string folder = folderOf(path);
    for (std::size_t k = 0; k < scan.textureNames.size(); ++k) {
        int line = 0;
        // Lines count from 1, so 0 means not found yet and ends the search at the first match.
        // With texture indices -1, 0, 0, texture 0 is reported at the line of material 1.
        for (std::size_t m = 0; m < scan.materialTextureIndex.size() && line == 0; ++m)
            if (scan.materialTextureIndex[m] == static_cast<std::int32_t>(k)) line = scan.materialLines[m];
        const std::string file = folder + scan.textureNames[k];
        qv_Image image;
        qv_ImageFileType kind = QV_IMAGE_FILE_UNKNOWN;
        qv_FileBytes probe;
        // Loading the bytes first separates a file that cannot be opened from one that opens but
        // that the texture reader rejects. The "_a.bmp" alpha maps are not looked for, since
        // Actor::loadTextures carries on without them.
        if (!probe.load(file)) {
            findings.error(path, line, "texture \"" + scan.textureNames[k] + "\" is missing (" + file + ")");
        } else if (!readCharacterTexture(file, scan.textureNames[k], image, kind)) {
            findings.error(path, line,
                           "texture \"" + scan.textureNames[k] + "\" cannot be read: " + qv_getImageReadError());
        }
    }
    // The names are returned even after mesh or texture errors, so the setup and the motions are
    // still checked against the model.
    return scan.objectNames;
}

// ---- the joint setup ----

void checkSetup(const std::string& path, const std::vector<std::string>& names, Findings& findings)
{
    std::string text;
    if (!readText(path, text)) {
        findings.error(path, 0, "cannot open the file");
        return;
    }
    // Without a model the rows are checked among themselves, against the largest joint named.
    const bool known = !names.empty();
    std::int32_t count = static_cast<std::int32_t>(names.size());
    JointFile file;
    qv_LoadReport report;
    // Without a model the parser gets a limit of 1048576 joints in place of a real count. A parse
    // that stops early is reported, but the rows it did deliver are still checked below.
    const bool complete = parseJointFile(text, known ? count : 1 << 20, file, &report);
    if (!complete) findings.error(path, report.line, report.reason);
    reportNotNumbers(path, file.notNumbers, findings);
    if (!known) {
        count = 1;
        // The table must reach the highest joint named on either side of a row: rows 1,0 and 4,1
        // give a count of 5. Starting from 1 keeps joint 0 in the table even when there are no
        // rows.
        for (const JointFile::ParentRow& row : file.rows) count = std::max({count, row.child + 1, row.parent + 1});
    }
    const auto jointText = [&](std::int32_t j) {
        // The range is tested before the cast, because a negative joint would turn into a huge
        // index.
        return known && j >= 0 && j < count ? objectText(names, static_cast<std::size_t>(j))
                                            : "joint " + std::to_string(j);
    };

    // The table as loading builds it: a later row for a child replaces an earlier one.
    std::map<std::int32_t, JointFile::ParentRow> table;
    for (const JointFile::ParentRow& row : file.rows) {
        const bool childIn = row.child >= 0 && row.child < count;
        const bool parentIn = row.parent >= 0 && row.parent < count;
        // A rejected row never enters the table, so the cycle search meets only joints in range.
        // If it was the joint's only row, the joint can also be reported further down as having no
        // parent row.
        if (!childIn || !parentIn) {
            findings.error(path, row.line,
                           "parent row " + std::to_string(row.child) + "," + std::to_string(row.parent) +
                               " names " + (childIn ? "a parent" : "a joint") + " outside the table (joints 0 to " +
                               std::to_string(count - 1) + "): the row is left out");
            continue;
        }
        // Kept out of the table as well, otherwise the cycle search would report the same row
        // again as a cycle of one joint.
        if (row.child == row.parent) {
            findings.error(path, row.line, jointText(row.child) + " is given itself as parent");
            continue;
        }
        if (row.child == 0) findings.warning(path, row.line, "joint 0 hangs under the character itself: its parent row is ignored");
        const auto earlier = table.find(row.child);
        if (earlier != table.end())
            findings.warning(path, row.line,
                             "a second parent row for " + jointText(row.child) + " replaces the one at line " +
                                 std::to_string(earlier->second.line));
        table[row.child] = row;
    }
    // Cycles: follow each joint's parents; a joint met again on its own chain closes one.
    std::set<std::int32_t> reported;
    // Each step adds a joint not yet in the chain or ends the walk, so the walk is never longer
    // than the table.
    for (const auto& entry : table) {
        std::vector<std::int32_t> chain{entry.first};
        std::int32_t j = entry.first;
        for (;;) {
            const auto up = table.find(j);
            // A joint without a row, or joint 0, ends the chain without a cycle. Joint 0 stops it
            // even if it has a row, in keeping with the warning that this row is ignored.
            if (up == table.end() || up->first == 0) break;
            j = up->second.parent;
            const auto seen = std::find(chain.begin(), chain.end(), j);
            if (seen != chain.end()) {
                // Joints that merely lead into the cycle are dropped. With 2 under 3, 3 under 2
                // and 5 under 2, the walk from 5 has the chain 5, 2, 3 and meets 2 again, so the
                // cycle is 2, 3.
                std::vector<std::int32_t> cycle(seen, chain.end());
                // A joint has one parent in the table, so two different cycles share no joint and
                // the smallest member identifies each. The walks from 2, 3 and 5 in such a case
                // all find smallest member 2, and only the first reports it.
                if (!reported.count(*std::min_element(cycle.begin(), cycle.end()))) {
                    reported.insert(*std::min_element(cycle.begin(), cycle.end()));
                    std::string members;
                    for (std::int32_t member : cycle) members += (members.empty() ? "" : ", ") + std::to_string(member);
                    findings.error(path, table[cycle.front()].line,
                                   "parents form a cycle (joints " + members + "): these joints are not linked");
                }
                break;
            }
            chain.push_back(j);
        }
    }
    // After a parse that stopped early, a missing row may simply not have been reached, so absence
    // is judged only on a complete read. Joint 0 needs no row and is skipped.
    if (file.tableBegun && complete) {
        for (std::int32_t j = 1; j < count && known; ++j) {
            if (!table.count(j))
                findings.error(path, 0, jointText(j) + " has no parent row: it does not follow the character");
        }
    }
    if (complete && known && static_cast<std::int32_t>(file.pivots.size()) < count) {
        // Points at the last pivot row that was read, where the missing ones would follow, or at
        // the file as a whole when there are none.
        findings.error(path, file.pivots.empty() ? 0 : file.pivots.back().line,
                       std::to_string(file.pivots.size()) + " pivot rows for " + std::to_string(count) +
                           " joints: the others stay at the origin");
    }
    if (file.extraPivotLine > 0)
        findings.warning(path, file.extraPivotLine,
                         "pivot rows beyond the " + std::to_string(count) + " joints are not read");
}

// ---- the motions ----

void checkMotion(const std::string& path, const std::vector<std::string>& names, Findings& findings)
{
    std::string text;
    if (!readText(path, text)) {
        findings.error(path, 0, "cannot open the file");
        return;
    }
    const bool known = !names.empty();
    // Without a model every block gets a track: at most one a line.
    std::size_t tracks = names.size();
    // The last line may lack a newline, hence the extra one: three newlines allow for four lines
    // and so four tracks.
    if (!known) tracks = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    Motion motion(tracks);
    MotionFileListing listing;
    qv_LoadReport report;
    // Unlike the setup, a motion that fails to parse is not examined further; only the parser's
    // reason is reported.
    if (!parseMotion(text, motion, &listing, &report)) {
        findings.error(path, report.line, report.reason);
        return;
    }
    reportNotNumbers(path, listing.notNumbers, findings);
    if (listing.extraBlockLine > 0) {
        findings.error(path, listing.extraBlockLine,
                       "a block beyond the character's " + std::to_string(tracks) + " objects" +
                           (listing.extraBlockLabel.empty() ? "" : " (\"" + listing.extraBlockLabel + "\")") +
                           ": it and the rest of the file are not read");
    }
    std::map<std::string, std::size_t> objectOf;
    // emplace keeps the first entry for a name, so when two objects share one, the label is
    // reported with the lower index.
    for (std::size_t i = 0; i < names.size(); ++i) objectOf.emplace(names[i], i);

    // The listing is indexed by track with no size test, so parseMotion has to provide a label, a
    // block line and a list of key lines for every track, including those without a block.
    for (std::size_t t = 0; t < tracks; ++t) {
        const MotionTrack& track = motion.getTrack(t);
        const std::string& label = listing.blockLabels[t];
        // Blocks belong to objects by position, and the label only serves as a cross-check. With
        // objects 1 "arm" and 2 "leg", a first block after the base labelled "leg" is an error
        // because it moves "arm"; labelled "hand" it is only a warning. Track 0 and blocks without
        // a label are exempt.
        if (known && t > 0 && !label.empty() && label != names[t]) {
            const auto named = objectOf.find(label);
            if (named != objectOf.end())
                findings.error(path, listing.blockLines[t],
                               "the block labelled \"" + label + "\" moves " + objectText(names, t) + " (blocks go by order; \"" +
                                   label + "\" is object " + std::to_string(named->second) + ")");
            else
                findings.warning(path, listing.blockLines[t],
                                 "the block labelled \"" + label + "\" names no object; it moves " + objectText(names, t));
        }
        if (known && track.getKeyCount() == 0 && t > 0)
            findings.warning(path, 0, objectText(names, t) + " has no keys in this motion: it keeps its pose");

        const std::vector<int>& lines = listing.keyLines[t];
        for (std::size_t k = 0; k < track.getKeyCount(); ++k) {
            const int line = k < lines.size() ? lines[k] : 0;
            const qv_Quaternion& q = track.getKeys()[k];
            // The root of the squared scalar part plus the vector part's dot product with itself.
            // A length of 1.0015 exceeds the tolerance of 0.001 and is reported, while 0.9995
            // passes.
            const double length = std::sqrt(q.s * q.s + q.v * q.v);
            if (std::fabs(length - 1.0) > CHARACTER_CHECK_UNIT_TOLERANCE)
                findings.error(path, line, "the key's quaternion has length " + number(length) + ", not 1");
            const std::int32_t span = track.getFrames()[k];
            if (span <= 0)
                findings.error(path, line,
                               "span " + std::to_string(span) + (span == 0 ? ": the key is never reached" : ": a negative span"));
            const std::int32_t type = track.getTypes()[k];
            // The range test relies on the type constants being consecutive, with INTERP_LINEAR
            // lowest and INTERP_HIDE highest. A type added outside them would be reported as
            // unknown.
            if (type < INTERP_LINEAR || type > INTERP_HIDE)
                findings.error(path, line, "interpolation type " + std::to_string(type) + " is unknown: the joint turns to nothing");
            // The first key has no key before it to compare with; the length, span and type checks
            // above still apply to it.
            if (k == 0) continue;
            // Linear and cubic blends take the quaternions as they are: opposite signs send
            // the turn the long way round. The spherical blend takes the shorter arc itself.
            const qv_Quaternion& before = track.getKeys()[k - 1];
            // A quaternion and its negative stand for the same rotation, so the dot product shows
            // whether the signs disagree. Scalar 1 followed by scalar -1, both with a zero vector,
            // gives -1: the same pose, yet the blend between them is not constant.
            const double dot = before.s * q.s + before.v * q.v;
            if (dot < 0 && (type == INTERP_LINEAR || type == INTERP_ACCEL || type == INTERP_DECEL))
                findings.error(path, line,
                               "the key's quaternion has the opposite sign of the key before (dot product " + number(dot) +
                                   "): the blend turns the long way round");
        }
    }
}

}  // namespace

std::vector<CharacterFinding> checkCharacterFiles(const std::string& model, const std::string& setup,
                                                  const std::vector<std::string>& motions)
{
    std::vector<CharacterFinding> out;
    Findings findings(out);
    try {
        // The model goes first because its object names decide how the setup and the motions are
        // checked. If it yields none, those checks still run, without object names or a known
        // joint count.
        const std::vector<std::string> names = checkModel(model, findings);
        if (!setup.empty())
            checkSetup(setup, names, findings);
        else
            findings.warning(model, 0, "no joint setup (.qvc) was given or found beside the model: the character "
                                       "cannot be posed, and what needs one was not checked");
        for (const std::string& motion : motions) checkMotion(motion, names, findings);
    } catch (const std::bad_alloc&) {
        // Findings made before memory ran out are kept and returned with this one; the checks that
        // had not yet run are skipped.
        findings.error(model, 0, "out of memory");
    }
    return out;
}
