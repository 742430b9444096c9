// Joint setup file: the parent table and the joint pivots, then the model tree that hangs
// every object model under its joint and the joints under one another.

#include "qvtoolkit/actor/actor.h"

#include <string>

#include "qvtoolkit/formats/text/detail/fields.h"
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"

bool Actor::loadJoint(const std::string& path)
{
    if (objectCount == 0) return false;
    qv_FileBytes bytes;
    if (!bytes.load(path)) return false;
    return loadJointData(bytes.view());
}

bool Actor::loadJointData(std::string_view text)
{
    if (objectCount == 0) return false;
    qv_TextLines reader = qv_TextLines::plainLines(text);
    std::string_view line;
    if (!reader.next(line) || !qv_contains(line, "QVC_HEADER_0.2")) return false;
    if (!reader.skipTo(line, "[ENUM PARENT TABLE BEGIN]")) return false;

    // Past the end of the text the line is empty: one field, so a failure.
    parentTable.clear();
    line = reader.nextOrEmpty();
    while (!qv_contains(line, "[ENUM PARENT TABLE END]")) {
        const auto fields = qv_splitFields(line);
        if (fields.size() < 2) return false;
        parentTable[qv_lenientInteger(fields[0])] = qv_lenientInteger(fields[1]);
        line = reader.nextOrEmpty();
    }

    if (!reader.skipTo(line, "[ENUM JOINT POSITION BEGIN]")) return false;
    std::int32_t n = 0;
    line = reader.nextOrEmpty();
    while (!qv_contains(line, "[ENUM JOINT POSITION END]") && n < objectCount) {
        const auto fields = qv_splitFields(line);
        if (fields.size() < 3) return false;
        jointModels[n]->glSetPosition(qv_lenientReal(fields[0]), qv_lenientReal(fields[1]),
                                      qv_lenientReal(fields[2]));
        ++n;
        if (n >= objectCount) break;
        line = reader.nextOrEmpty();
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
