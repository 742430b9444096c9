// Joint setup file: the parent table and the joint pivots, then the model tree that hangs
// every object model under its joint and the joints under one another.

#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/actor/actor.h"

#include "qvtoolkit/formats/text/detail/text_fields.h"
#include "qvtoolkit/shape/image.h"

#include <string>
#include <vector>

namespace {

using actor_text::contains;
using actor_text::LineReader;

}  // namespace

bool Actor::loadJoint(const std::string& path)
{
    if (objectCount == 0) return false;
    std::vector<unsigned char> bytes;
    if (!qv_readFileBytes(path, bytes)) return false;
    return loadJointData(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool Actor::loadJointData(std::string_view text)
{
    if (objectCount == 0) return false;
    LineReader reader(text);
    std::string line;
    if (!reader.next(line) || !contains(line, "QVC_HEADER_0.2")) return false;
    if (!reader.skipTo(line, "[ENUM PARENT TABLE BEGIN]")) return false;

    // At the end of the text the reader leaves the line empty: one field, so a failure.
    parentTable.clear();
    reader.next(line);
    while (!contains(line, "[ENUM PARENT TABLE END]")) {
        const auto fields = actor_text::splitFields(line);
        if (fields.size() < 2) return false;
        parentTable[actor_text::readInt(fields[0])] = actor_text::readInt(fields[1]);
        reader.next(line);
    }

    if (!reader.skipTo(line, "[ENUM JOINT POSITION BEGIN]")) return false;
    std::int32_t n = 0;
    reader.next(line);
    while (!contains(line, "[ENUM JOINT POSITION END]") && n < objectCount) {
        const auto fields = actor_text::splitFields(line);
        if (fields.size() < 3) return false;
        jointModels[n]->glSetPosition(actor_text::readReal(fields[0]), actor_text::readReal(fields[1]),
                                      actor_text::readReal(fields[2]));
        ++n;
        if (n >= objectCount) break;
        reader.next(line);
    }

    buildJointTree();
    return true;
}

void Actor::buildJointTree()
{
    if (treeBuilt) return;
    const auto isJoint = [this](std::int32_t i) { return i >= 0 && i < objectCount; };

    // Entries naming no joint are left out of the tree. A link the model hierarchy
    // refuses (a joint under itself or under one of its descendants) leaves that joint
    // where it is, a root of its own.
    for (const auto& [child, parent] : parentTable) {
        if (!isJoint(child) || !isJoint(parent)) continue;
        qv_Model& joint = *jointModels[child];
        if (!joint.setParent(jointModels[parent].get(), false)) continue;
        joint.glShift(-jointModels[parent]->getWorldPosition());
    }
    for (std::int32_t i = 0; i < objectCount; ++i) {
        objectModels[i]->setParent(jointModels[i].get(), false);
        objectModels[i]->glShift(-jointModels[i]->getWorldPosition());
    }
    jointModels[0]->setParent(&baseModel, false);
    treeBuilt = true;
}
