#ifndef QVTOOLKIT_FORMATS_VRML_VRML_NODES_H
#define QVTOOLKIT_FORMATS_VRML_VRML_NODES_H

#include <cstddef>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct qv_VrmlNode;

// A field of a node as written: its name, the text of its plain values (numbers, strings,
// TRUE / FALSE; a bracketed list without its brackets) and the nodes it holds.
struct qv_VrmlField {
    std::string_view name;
    std::size_t begin = 0;  // the values' text in the file: [begin, end)
    std::size_t end = 0;
    std::size_t line = 0;   // the line `begin` lies on
    std::vector<const qv_VrmlNode*> nodes;  // NULL values are left out
};

struct qv_VrmlNode {
    std::string_view type;
    std::size_t line = 0;
    bool protoInstance = false;  // of a type a PROTO or EXTERNPROTO declared
    std::vector<qv_VrmlField> fields;

    // The first field of that name; null when the node has none.
    const qv_VrmlField* field(std::string_view name) const;
    // The first node of that field; null for none.
    const qv_VrmlNode* child(std::string_view name) const;
};

// The nodes of a VRML 2.0 text, read without knowing any node type: a node is a type name
// and its fields in braces, a field's value is plain values, a bracketed list (of plain
// values or nodes), or a node (DEF / USE / NULL included). A USE is the node its DEF named
// before, so that the nodes form no cycle. PROTO and EXTERNPROTO declarations and ROUTEs are
// passed over (the declared types marked as such), and so is "IS name".
class qv_VrmlScene {
public:
    // Nodes nest (field values, lists) at most this deep; deeper fails the read.
    static constexpr int MAX_DEPTH = 256;

    // False, with why and at which line, when the text is not a scene.
    bool parse(std::string_view text);

    const std::vector<const qv_VrmlNode*>& roots() const { return topNodes; }
    const std::string& why() const { return failure; }
    std::size_t whyLine() const { return failureLine; }

private:
    class Parser;
    std::deque<qv_VrmlNode> nodes;
    std::vector<const qv_VrmlNode*> topNodes;
    std::string failure;
    std::size_t failureLine = 0;
};

#endif
