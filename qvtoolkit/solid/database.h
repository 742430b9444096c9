#ifndef QVTOOLKIT_SOLID_DATABASE_H
#define QVTOOLKIT_SOLID_DATABASE_H

#include "qvtoolkit/scene/id_pool.h"
#include "qvtoolkit/solid/elements.h"

#include <cstdint>
#include <memory>
#include <vector>

// Creates, numbers, finds, iterates, copies, compares, checks and prints the elements of one
// solid. Each kind has its own id pool (ids from 1, the last freed reused first) and its own
// array, in which the element with id i lives at index i - 1. Element objects live as long
// as the database: a deleted element keeps its object (id -1), which the next new element
// of that id reuses.
class qv_DataBase {
public:
    qv_DataBase();
    ~qv_DataBase();
    qv_DataBase(const qv_DataBase&) = delete;
    qv_DataBase& operator=(const qv_DataBase&) = delete;

    // A fresh element with the next id of its pool; null only when the ids are exhausted.
    qv_Vertex* newVertex() { return vertices.create(); }
    qv_Half* newHalf() { return halves.create(); }
    qv_Edge* newEdge() { return edges.create(); }
    qv_Loop* newLoop() { return loops.create(); }
    qv_Shell* newShell() { return shells.create(); }

    // False (nothing changes) for an id not in use; otherwise frees the id and leaves the
    // element with id -1, no attributes and no mark.
    bool deleteVertex(std::int32_t id) { return vertices.remove(id); }
    bool deleteHalf(std::int32_t id) { return halves.remove(id); }
    bool deleteEdge(std::int32_t id) { return edges.remove(id); }
    bool deleteLoop(std::int32_t id) { return loops.remove(id); }
    bool deleteShell(std::int32_t id) { return shells.remove(id); }

    // Whether the element is the one in use under its id here.
    bool exists(const qv_Vertex* v) const { return vertices.contains(v); }
    bool exists(const qv_Half* h) const { return halves.contains(h); }
    bool exists(const qv_Edge* e) const { return edges.contains(e); }
    bool exists(const qv_Loop* l) const { return loops.contains(l); }
    bool exists(const qv_Shell* s) const { return shells.contains(s); }

    // The element in use under the id; null for any other id.
    qv_Vertex* getVertex(std::int32_t id) const { return vertices.get(id); }
    qv_Half* getHalf(std::int32_t id) const { return halves.get(id); }
    qv_Edge* getEdge(std::int32_t id) const { return edges.get(id); }
    qv_Loop* getLoop(std::int32_t id) const { return loops.get(id); }
    qv_Shell* getShell(std::int32_t id) const { return shells.get(id); }

    // The element with the next id in use after the given one's (the first for null);
    // null after the last.
    qv_Vertex* nextVertex(const qv_Vertex* v) const { return vertices.next(v); }
    qv_Half* nextHalf(const qv_Half* h) const { return halves.next(h); }
    qv_Edge* nextEdge(const qv_Edge* e) const { return edges.next(e); }
    qv_Loop* nextLoop(const qv_Loop* l) const { return loops.next(l); }
    qv_Shell* nextShell(const qv_Shell* s) const { return shells.next(s); }

    // The element with the highest id in use; null when none is.
    qv_Vertex* lastVertex() const { return vertices.last(); }
    qv_Half* lastHalf() const { return halves.last(); }
    qv_Edge* lastEdge() const { return edges.last(); }
    qv_Loop* lastLoop() const { return loops.last(); }
    qv_Shell* lastShell() const { return shells.last(); }

    std::int32_t getVertexCount() const { return vertices.pool.count(); }
    std::int32_t getHalfCount() const { return halves.pool.count(); }
    std::int32_t getEdgeCount() const { return edges.pool.count(); }
    std::int32_t getLoopCount() const { return loops.pool.count(); }
    std::int32_t getShellCount() const { return shells.pool.count(); }

    // Resets the pools and frees every element object.
    void clear();
    // Makes this database a copy of the other: same pools, same elements in use with the
    // same values, every link pointing to this database's element of the same id.
    void copy(const qv_DataBase& other);
    // Whether both hold equal elements in use, kind by kind, in id order.
    bool equal(const qv_DataBase& other) const;

    // id -1: every element in use, in id order; an id in use: that element; any other id:
    // an error report.
    void VPrint(std::int32_t id) const;
    void HPrint(std::int32_t id) const;
    void EPrint(std::int32_t id) const;
    void LPrint(std::int32_t id) const;
    void SPrint(std::int32_t id) const;

    // id -1: every element in use passes its check; an id in use: that element's check; any
    // other id: an error report and false.
    bool VCheck(std::int32_t id) const;
    bool HCheck(std::int32_t id) const;
    bool ECheck(std::int32_t id) const;
    bool LCheck(std::int32_t id) const;
    bool SCheck(std::int32_t id) const;
    // All five checks (each runs) with id -1.
    bool checkAll() const;

private:
    // One kind's pool and elements.
    template <class T>
    struct Table {
        qv_IDPool pool{1};
        std::vector<std::unique_ptr<T>> elements;

        T* create();
        bool remove(std::int32_t id);
        bool contains(const T* element) const;
        T* get(std::int32_t id) const;
        T* next(const T* element) const;
        T* last() const;
        void clear();
        // Pools and array sizes as the other's, values of the elements in use taken over;
        // links are left to relink.
        void copyValues(const Table& other);
        bool equals(const Table& other) const;
        void print(std::int32_t id, const char* function, const char* message) const;
        bool check(std::int32_t id, const char* function, const char* message) const;
    };

    // The copy's links, re-pointed by id to this database's elements.
    void relink(const qv_DataBase& other);

    Table<qv_Vertex> vertices;
    Table<qv_Half> halves;
    Table<qv_Edge> edges;
    Table<qv_Loop> loops;
    Table<qv_Shell> shells;
};

#endif
