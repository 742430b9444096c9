// Joint setup file: the parent table and the joint pivots, then the model tree that hangs
// every object model under its joint and the joints under one another.

#include "qvtoolkit/actor/actor.h"

#include <string>

#include "qvtoolkit/actor/detail/joint_file.h"
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/text/detail/file_bytes.h"

bool Actor::loadJoint(const std::string& path, qv_LoadReport* report)
{
    if (objectCount == 0) return loadJointData(std::string_view(), report);
    qv_FileBytes bytes;
    if (!bytes.load(path)) {
        if (report) {
            report->format = "joint setup file";
            report->fail("cannot open the file");
        }
        return false;
    }
    return loadJointData(bytes.view(), report);
}

bool Actor::loadJointData(std::string_view text, qv_LoadReport* report)
{
    if (objectCount == 0) {
        if (report) {
            report->format = "joint setup file";
            report->fail("no character is loaded for it");
        }
        return false;
    }
    // What was read before a fault stays applied: the rows of a begun table and the pivots.
    JointFile file;
    const bool complete = parseJointFile(text, objectCount, file, report);
    if (file.tableBegun) {
        parentTable.clear();
        for (const JointFile::ParentRow& row : file.rows) parentTable[row.child] = row.parent;
    }
    for (std::size_t n = 0; n < file.pivots.size(); ++n) jointModels[n]->glSetPosition(file.pivots[n].position);
    if (!complete) return false;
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
