#ifndef QVTOOLKIT_SOLID_ELEMENTS_H
#define QVTOOLKIT_SOLID_ELEMENTS_H

#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/shape/attribute.h"
#include "qvtoolkit/shape/base_object.h"

#include <cstdint>
#include <memory>
#include <vector>

// The five elements of a half-edge boundary representation. A qv_DataBase creates, numbers,
// reuses and owns them; links between elements are plain pointers into the same database.

class qv_Vertex;
class qv_Half;
class qv_Edge;
class qv_Loop;
class qv_Shell;

enum qv_ElementKind : std::uint8_t {
    QV_VERTEX_KIND = 1,
    QV_HALF_KIND = 2,
    QV_EDGE_KIND = 3,
    QV_LOOP_KIND = 4,
    QV_SHELL_KIND = 5
};

// What every element carries: an id (-1 while not in use), a mark and its kind. Each kind's
// equals() holds for the same object, for two elements not in use, and for the same id with
// the kind's own fields equal: the position for vertices, and every link by the id it leads
// to (no link and a link to an element not in use both count as -1).
class qv_Element : public qv_Attribute, public qv_BaseObject {
public:
    qv_Element(const qv_Element&) = delete;
    qv_Element& operator=(const qv_Element&) = delete;

    std::int32_t getID() const { return id; }
    std::uint8_t getMark() const { return mark; }
    void setMark(std::uint8_t flag) { mark = flag; }
    std::uint8_t getKind() const { return kind; }

    // Empties the attribute store, clears the mark and sets the id (-1 unless id > 0);
    // the kind's own fields are left alone. This is what deleting an element does.
    void resetElement(std::int32_t newID);

protected:
    qv_Element(std::uint8_t elementKind, std::int32_t newID);
    ~qv_Element() = default;
    // Takes over the other element's id, mark and attributes.
    void copyElement(const qv_Element& other);
    // Elements are equal without a look at their fields when they are the same object or
    // both not in use.
    bool equalByIdentity(const qv_Element& other) const { return this == &other || (id == -1 && other.id == -1); }

private:
    std::int32_t id = -1;
    std::uint8_t mark = 0;
    std::uint8_t kind;
};

// The id of a linked element, -1 for none (or for an element that is not in use).
inline std::int32_t qv_linkID(const qv_Element* element) { return element ? element->getID() : -1; }

// Per-element drawing colour of vertices, edges and loops: a colour id (-1 none) and a flag
// the drawing of solids gives its meaning.
class qv_ColorRecord {
public:
    // A negative id stores -1.
    void setColorID(std::int32_t id) { colorID = id < 0 ? -1 : id; }
    std::int32_t getColorID() const { return colorID; }
    void setColorFlag(std::uint8_t flag) { colorFlag = flag; }
    std::uint8_t getColorFlag() const { return colorFlag; }

protected:
    void initColorRecord()
    {
        colorID = -1;
        colorFlag = 1;
    }

private:
    std::int32_t colorID = -1;
    std::uint8_t colorFlag = 1;
};

class qv_Vertex : public qv_Element, public qv_ColorRecord {
public:
    explicit qv_Vertex(std::int32_t id = -1);

    // Resets every field to its construction value and takes the id (-1 unless id > 0).
    void init(std::int32_t id);
    // Takes over everything but the link to the one half.
    void copyValues(const qv_Vertex& other);

    const qv_Vector& getPosition() const { return position; }
    void setPosition(const qv_Vector& p) { position = p; }

    // Stores a copy and normalises it: success sets normalValid, failure normalFailed.
    void setNormal(const qv_Vector& n);
    // Computes the normal from the faces around the vertex unless the cached state (valid
    // or failed) is still set; true when the normal is valid afterwards.
    bool calcNormal();
    // Forgets the cached state, so the next calcNormal computes again.
    void invalidateNormal();
    // A copy of the cached normal; stores (0, 0, 1) first when none was ever stored.
    qv_Vector getNormal();
    bool hasNormal() const { return normal != nullptr; }
    std::uint8_t getNormalValid() const { return normalValid; }
    std::uint8_t getNormalFailed() const { return normalFailed; }

    qv_Half* getOneHalf() const { return oneHalf; }
    void setOneHalf(qv_Half* half) { oneHalf = half; }

    // -1 (any negative value) means the model's point size.
    double getPointSize() const { return pointSize; }
    void setPointSize(double size) { pointSize = size < 0.0 ? -1.0 : size; }

    // Reports and returns false when the one half does not start at this vertex.
    bool Check() const;
    // Sends the vertex's lines to the error output.
    void Print() const;
    bool equals(const qv_Vertex& other) const;

private:
    void storeNormal(const qv_Vector& n);
    void declareNormalUndefined();

    qv_Vector position;
    std::unique_ptr<qv_Vector> normal;
    std::uint8_t normalValid = 0;
    std::uint8_t normalFailed = 0;
    qv_Half* oneHalf = nullptr;
    double pointSize = -1.0;
};

class qv_Half : public qv_Element {
public:
    explicit qv_Half(std::int32_t id = -1);

    void init(std::int32_t id);
    // Takes over id, mark and attributes (a half-edge has no other values).
    void copyValues(const qv_Half& other) { copyElement(other); }

    // Each setter returns the previous link.
    qv_Vertex* getVertex() const { return vertex; }
    qv_Vertex* setVertex(qv_Vertex* v);
    qv_Half* getNext() const { return next; }
    qv_Half* setNext(qv_Half* h);
    qv_Half* getPrev() const { return prev; }
    qv_Half* setPrev(qv_Half* h);
    qv_Edge* getParentEdge() const { return parentEdge; }
    qv_Edge* setParentEdge(qv_Edge* e);
    qv_Loop* getParentLoop() const { return parentLoop; }
    qv_Loop* setParentLoop(qv_Loop* l);

    // Whether this is its parent edge's left (right) half; false without a parent edge.
    bool isLeftHalf() const;
    bool isRightHalf() const;

    // Reports and returns false when the next's prev or the prev's next is not this half.
    bool Check() const;
    void Print() const;
    bool equals(const qv_Half& other) const;

private:
    qv_Vertex* vertex = nullptr;
    qv_Half* next = nullptr;
    qv_Half* prev = nullptr;
    qv_Edge* parentEdge = nullptr;
    qv_Loop* parentLoop = nullptr;
};

class qv_Edge : public qv_Element, public qv_ColorRecord {
public:
    explicit qv_Edge(std::int32_t id = -1);

    void init(std::int32_t id);
    // Takes over everything but the links to the halves.
    void copyValues(const qv_Edge& other);

    qv_Half* getLeftHalf() const { return leftHalf; }
    void setLeftHalf(qv_Half* h) { leftHalf = h; }
    qv_Half* getRightHalf() const { return rightHalf; }
    void setRightHalf(qv_Half* h) { rightHalf = h; }
    // Exchanges the left and the right half.
    void swap();

    // Free for the solid operations (0 at initialisation).
    std::int32_t getValue() const { return value; }
    void setValue(std::int32_t v) { value = v; }

    // -1 (any negative value) means the model's line width.
    double getLineWidth() const { return lineWidth; }
    void setLineWidth(double width) { lineWidth = width < 0.0 ? -1.0 : width; }

    // Reports and returns false when a half does not have this edge as parent edge.
    bool Check() const;
    void Print() const;
    bool equals(const qv_Edge& other) const;

private:
    qv_Half* leftHalf = nullptr;
    qv_Half* rightHalf = nullptr;
    std::int32_t value = 0;
    double lineWidth = -1.0;
};

class qv_Loop : public qv_Element, public qv_ColorRecord {
public:
    explicit qv_Loop(std::int32_t id = -1);

    void init(std::int32_t id);
    // Takes over everything but the links to the one half and the parent shell.
    void copyValues(const qv_Loop& other);

    qv_Half* getOneHalf() const { return oneHalf; }
    void setOneHalf(qv_Half* h) { oneHalf = h; }
    qv_Shell* getParentShell() const { return parentShell; }
    void setParentShell(qv_Shell* s) { parentShell = s; }

    // The face normal. setNormal stores a normalised copy and marks it explicit;
    // calcNormal computes it from the ring's vertex positions (the sum of the cross
    // products of consecutive corners, normalised) unless the cached state is still set,
    // and is true when the normal is valid afterwards.
    void setNormal(const qv_Vector& n);
    bool calcNormal();
    // Forgets the cached normal state (the explicit flag included).
    void invalidateNormal();
    const qv_Vector& getNormal() const { return normal; }
    std::uint8_t getNormalValid() const { return normalValid; }
    std::uint8_t getNormalFailed() const { return normalFailed; }
    std::uint8_t getNormalExplicit() const { return normalExplicit; }

    // The tesselation: triangle corners, three per triangle, as positions with the id of
    // the vertex each corner stands for (-1 for a corner that is no vertex). Storing one
    // clears the dirty flag; false (and nothing changes) when the two lists differ in
    // length or do not make whole triangles.
    bool setTesselation(const std::vector<qv_Vector>& points, const std::vector<std::int32_t>& vertexIDs);
    const std::vector<qv_Vector>& getTesselationPoints() const { return tesselationPoints; }
    const std::vector<std::int32_t>& getTesselationVertexIDs() const { return tesselationVertexIDs; }
    std::uint8_t getTesselationDirty() const { return tesselationDirty; }
    void setTesselationDirty() { tesselationDirty = 1; }

    // Free for the solid operations: a value (0 at initialisation) and an id of something
    // the loop refers to (-1 at initialisation, none).
    std::int32_t getValue() const { return value; }
    void setValue(std::int32_t v) { value = v; }
    std::int32_t getRefID() const { return refID; }
    void setRefID(std::int32_t id) { refID = id; }

    // Reports and returns false at the first fault of the ring: the one half (code 1) or a
    // half of the ring (2) outside this loop, a ring half without next (3) or whose next
    // does not lead back to it (4).
    bool Check() const;
    void Print() const;
    bool equals(const qv_Loop& other) const;

private:
    qv_Half* oneHalf = nullptr;
    qv_Shell* parentShell = nullptr;
    qv_Vector normal;
    std::uint8_t normalValid = 0;
    std::uint8_t normalFailed = 0;
    std::uint8_t normalExplicit = 0;
    std::uint8_t tesselationDirty = 1;
    std::int32_t value = 0;
    std::vector<qv_Vector> tesselationPoints;
    std::vector<std::int32_t> tesselationVertexIDs;
    std::int32_t refID = -1;
};

class qv_Shell : public qv_Element {
public:
    explicit qv_Shell(std::int32_t id = -1);

    void init(std::int32_t id);
    void copyValues(const qv_Shell& other) { copyElement(other); }

    qv_Loop* getOneLoop() const { return oneLoop; }
    void setOneLoop(qv_Loop* l) { oneLoop = l; }

    // Reports and returns false when the one loop's parent shell is not this shell.
    bool Check() const;
    void Print() const;
    bool equals(const qv_Shell& other) const;

private:
    qv_Loop* oneLoop = nullptr;
};

#endif
