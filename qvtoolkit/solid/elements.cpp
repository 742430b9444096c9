// The element base, the half-edge, the edge and the shell, and the shared report texts.
// Vertices and loops, which compute normals, have their own files.

#include "qvtoolkit/solid/elements.h"

#include "qvtoolkit/base/output.h"
#include "qvtoolkit/solid/detail/element_report.h"

#include <string>
#include <utility>

// The tail follows the closing bracket with nothing between, so callers supply its leading space.
// Self "Half" with id 3, other "next" with id 7 and tail " ERROR!!" give "Half[3] ... next[7]
// ERROR!!".
void qv_reportElementError(const char* className, const char* function, int code, const char* self,
                           std::int32_t id, const char* other, std::int32_t otherID, const char* tail)
{
    reportError(className, function, code,
                std::string(self) + "[" + std::to_string(id) + "] ... " + other + "[" +
                    std::to_string(otherID) + "]" + tail);
}

// A link to an element that is not in use still prints its id, -1, so in the output it stays
// distinct from a missing link, which prints NULL.
void qv_printLink(const char* name, const qv_Element* link, const char* absentName)
{
    if (link)
        reportMessage(std::string("\t") + name + " = " + std::to_string(link->getID()));
    else
        reportMessage(std::string("\t") + absentName + " = NULL");
}

// ---------------------------------------------------------------------------------------------
// Element base

qv_Element::qv_Element(std::uint8_t elementKind, std::int32_t newID)
    : qv_BaseObject(QV_BASE_OBJECT), kind(elementKind)
{
    resetElement(newID);
}

// The kind is not touched, as it is fixed at construction and stays right when the object is used
// again under a new id.
void qv_Element::resetElement(std::int32_t newID)
{
    id = -1;
    clearAttributes();
    mark = 0;
    // Zero and negative ids all become -1, the one value that equalByIdentity compares against to
    // recognise an element not in use.
    id = newID > 0 ? newID : -1;
}

// The kind and the links are not taken over. The copied id is what lets links be matched up by id
// afterwards.
void qv_Element::copyElement(const qv_Element& other)
{
    id = other.id;
    mark = other.mark;
    // The cast limits the assignment to the attribute part; assigning whole elements is deleted.
    static_cast<qv_Attribute&>(*this) = other;
}

// ---------------------------------------------------------------------------------------------
// Half-edge

qv_Half::qv_Half(std::int32_t id) : qv_Element(QV_HALF_KIND, id) {}

// resetElement leaves the links alone, so they are cleared here. Without this, a reused object
// would start with the links of its former use.
void qv_Half::init(std::int32_t id)
{
    resetElement(id);
    vertex = nullptr;
    next = nullptr;
    prev = nullptr;
    parentEdge = nullptr;
    parentLoop = nullptr;
}

// The setters change only this side of a link. Whoever joins two halves must set next on one and
// prev on the other, or Check reports the pair.
qv_Vertex* qv_Half::setVertex(qv_Vertex* v) { return std::exchange(vertex, v); }
qv_Half* qv_Half::setNext(qv_Half* h) { return std::exchange(next, h); }
qv_Half* qv_Half::setPrev(qv_Half* h) { return std::exchange(prev, h); }
qv_Edge* qv_Half::setParentEdge(qv_Edge* e) { return std::exchange(parentEdge, e); }
qv_Loop* qv_Half::setParentLoop(qv_Loop* l) { return std::exchange(parentLoop, l); }

// The edge's own pointers decide: a half whose parentEdge is set but which that edge does not hold
// is neither left nor right.
bool qv_Half::isLeftHalf() const { return parentEdge && parentEdge->getLeftHalf() == this; }
bool qv_Half::isRightHalf() const { return parentEdge && parentEdge->getRightHalf() == this; }

// Both directions are tested even when the first fails, so one call can report two faults. A
// missing next or prev passes, and the vertex, edge and loop links are not looked at.
bool qv_Half::Check() const
{
    bool ok = true;
    if (next && next->getPrev() != this) {
        qv_reportCheckError("qv_Half", 1, "Half", getID(), "next", next->getID(), " ERROR!!");
        ok = false;
    }
    if (prev && prev->getNext() != this) {
        qv_reportCheckError("qv_Half", 2, "Half", getID(), "prev", prev->getID(), " ERROR!!");
        ok = false;
    }
    return ok;
}

void qv_Half::Print() const
{
    reportMessagef("Half[%d] = {", getID());
    qv_printLink("v", vertex);
    qv_printLink("nH", next);
    qv_printLink("pH", prev);
    qv_printLink("pE", parentEdge);
    qv_printLink("pL", parentLoop);
    reportMessage("}");
}

// Links are compared by id and not by address, so halves of two databases can be equal. Marks and
// attributes play no part.
bool qv_Half::equals(const qv_Half& other) const
{
    return equalByIdentity(other) ||
           (getID() == other.getID() && qv_linkID(vertex) == qv_linkID(other.vertex) &&
            qv_linkID(next) == qv_linkID(other.next) && qv_linkID(prev) == qv_linkID(other.prev) &&
            qv_linkID(parentEdge) == qv_linkID(other.parentEdge) &&
            qv_linkID(parentLoop) == qv_linkID(other.parentLoop));
}

// ---------------------------------------------------------------------------------------------
// Edge

qv_Edge::qv_Edge(std::int32_t id) : qv_Element(QV_EDGE_KIND, id) {}

void qv_Edge::init(std::int32_t id)
{
    resetElement(id);
    initColorRecord();
    leftHalf = nullptr;
    rightHalf = nullptr;
    value = 0;
    lineWidth = -1.0;
}

// The halves are left out because the other edge's pointers may lead into another database; a
// database copy re-points them by id.
void qv_Edge::copyValues(const qv_Edge& other)
{
    copyElement(other);
    static_cast<qv_ColorRecord&>(*this) = other;
    value = other.value;
    lineWidth = other.lineWidth;
}

// The halves keep their parentEdge, so the links stay consistent, while isLeftHalf and isRightHalf
// change their answers for both.
void qv_Edge::swap() { std::swap(leftHalf, rightHalf); }

// An edge with one half or none passes; only a half that is present must point back here.
bool qv_Edge::Check() const
{
    bool ok = true;
    if (leftHalf && leftHalf->getParentEdge() != this) {
        qv_reportCheckError("qv_Edge", 1, "Edge", getID(), "leftH", leftHalf->getID(), " ERROR!!");
        ok = false;
    }
    if (rightHalf && rightHalf->getParentEdge() != this) {
        qv_reportCheckError("qv_Edge", 2, "Edge", getID(), "rightH", rightHalf->getID(), " ERROR!!");
        ok = false;
    }
    return ok;
}

void qv_Edge::Print() const
{
    reportMessagef("Edge[%d] = {", getID());
    qv_printLink("lH", leftHalf);
    qv_printLink("rH", rightHalf);
    reportMessage("}");
}

// Sides matter: halves 4 and 5 do not equal halves 5 and 4. Colour, value and line width are not
// compared.
bool qv_Edge::equals(const qv_Edge& other) const
{
    return equalByIdentity(other) ||
           (getID() == other.getID() && qv_linkID(leftHalf) == qv_linkID(other.leftHalf) &&
            qv_linkID(rightHalf) == qv_linkID(other.rightHalf));
}

// ---------------------------------------------------------------------------------------------
// Shell

qv_Shell::qv_Shell(std::int32_t id) : qv_Element(QV_SHELL_KIND, id) {}

void qv_Shell::init(std::int32_t id)
{
    resetElement(id);
    oneLoop = nullptr;
}

// Only the loop the shell points to is tested; other loops naming this shell as parent are not
// visited.
bool qv_Shell::Check() const
{
    if (oneLoop && oneLoop->getParentShell() != this) {
        qv_reportCheckError("qv_Shell", 1, "Shell", getID(), "Loop", oneLoop->getID(), " ERROR");
        return false;
    }
    return true;
}

void qv_Shell::Print() const
{
    reportMessagef("Shell[%d] = {", getID());
    qv_printLink("1L", oneLoop);
    reportMessage("}");
}

bool qv_Shell::equals(const qv_Shell& other) const
{
    return equalByIdentity(other) || (getID() == other.getID() && qv_linkID(oneLoop) == qv_linkID(other.oneLoop));
}
