/*
 * Turns VRML text into a tree of nodes by recursive descent and answers lookups of fields and
 * child nodes in it. Tokens come from the lexer one at a time: a node's body is read as fields,
 * and a field's value may hold further nodes, which go back through the same node reading. The
 * scene holds the nodes, while fields, top-level entries and DEF names only point at them, so a
 * USE shares a node instead of copying it. Plain values are kept as a range of text positions, not
 * converted to numbers.
 */
#include "qvtoolkit/formats/vrml/detail/vrml_nodes.h"

#include "qvtoolkit/formats/vrml/detail/vrml_lexer.h"

// The first field wins when a name occurs twice; null when there is none.
const qv_VrmlField* qv_VrmlNode::field(std::string_view name) const
{
    for (const qv_VrmlField& f : fields) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

// Null covers three cases alike: no such field, a field of plain values, and a field set to NULL.
// Of a list of nodes, the first is given.
const qv_VrmlNode* qv_VrmlNode::child(std::string_view name) const
{
    const qv_VrmlField* f = field(name);
    return f == nullptr || f->nodes.empty() ? nullptr : f->nodes.front();
}

// A false return means the reason is already recorded in the scene, so callers only pass it on.
// Node reading stops right after the node's last token, while a field's value reads one token
// further and hands it back.
class qv_VrmlScene::Parser {
public:
    Parser(qv_VrmlScene& scene, std::string_view text) : scene(scene), lexer(text) {}

    bool parseAll()
    {
        for (;;) {
            const qv_VrmlToken token = lexer.next();
            if (token.kind == qv_VrmlToken::END) return true;
            const qv_VrmlNode* node = nullptr;
            if (!statement(token, node, 0)) return false;
            if (node != nullptr) scene.topNodes.push_back(node);
        }
    }

private:
    bool fail(const std::string& why, std::size_t line)
    {
        scene.failure = why;
        scene.failureLine = line;
        return false;
    }

    bool unexpected(const qv_VrmlToken& token)
    {
        // The end of the text has no useful word to quote, so the innermost open node's line is
        // reported instead.
        if (token.kind == qv_VrmlToken::END) return fail("the text ends inside a node", openNodeLine);
        return fail("unexpected \"" + std::string(token.text.substr(0, 40)) + "\"", token.line);
    }

    bool word(qv_VrmlToken& token)
    {
        token = lexer.next();
        return token.kind == qv_VrmlToken::WORD || unexpected(token);
    }

    // A node, a PROTO / EXTERNPROTO declaration or a ROUTE (`node` stays null for those).
    bool statement(const qv_VrmlToken& first, const qv_VrmlNode*& node, int depth)
    {
        if (first.kind != qv_VrmlToken::WORD) return unexpected(first);
        if (first.text == "PROTO" || first.text == "EXTERNPROTO") return proto(first.text == "PROTO");
        if (first.text == "ROUTE") {
            qv_VrmlToken from, to, into;  // ROUTE node.event TO node.event
            return word(from) && word(to) && word(into);
        }
        return parseNode(first, node, depth);
    }

    bool parseNode(const qv_VrmlToken& first, const qv_VrmlNode*& node, int depth)
    {
        // Both a node in a field and the node behind a DEF count one level, so a long chain of
        // DEFs is bounded too and cannot exhaust the stack.
        if (depth > MAX_DEPTH)
            return fail("nodes nested deeper than " + std::to_string(MAX_DEPTH), first.line);
        if (first.kind != qv_VrmlToken::WORD) return unexpected(first);
        if (first.text == "NULL") {
            node = nullptr;
            return true;
        }
        qv_VrmlToken name;
        if (first.text == "USE") {
            if (!word(name)) return false;
            const auto defined = defs.find(name.text);
            if (defined == defs.end())
                return fail("USE of \"" + std::string(name.text.substr(0, 40)) + "\", which no DEF before names",
                            name.line);
            // The same pointer is given again, so one node can have several parents. A later DEF
            // of the same name changes only the USEs after it.
            node = defined->second;
            return true;
        }
        if (first.text == "DEF") {
            qv_VrmlToken type;
            if (!word(name) || !word(type) || !parseNode(type, node, depth + 1)) return false;
            defs[name.text] = node;  // only after the node: a node cannot USE itself
            return true;
        }
        const qv_VrmlToken open = lexer.next();
        if (open.kind != qv_VrmlToken::OPEN_BRACE) return unexpected(open);
        // The pointer to this node is kept in fields, lists and `defs` while nested nodes are
        // added, so the container must not move its elements as it grows. A parent comes before
        // its children in it.
        scene.nodes.emplace_back();
        qv_VrmlNode& made = scene.nodes.back();
        made.type = first.text;
        made.line = first.line;
        made.protoInstance = protos.count(first.text) > 0;
        node = &made;
        return body(made, depth);
    }

    // The fields up to the closing brace.
    bool body(qv_VrmlNode& node, int depth)
    {
        // The outer line is put back once a node closes, so a text ending after a finished child
        // names the parent still open.
        const std::size_t outerLine = openNodeLine;
        openNodeLine = node.line;
        if (!fields(node, depth)) return false;
        openNodeLine = outerLine;
        return true;
    }

    bool fields(qv_VrmlNode& node, int depth)
    {
        qv_VrmlToken token = lexer.next();
        for (;;) {
            if (token.kind == qv_VrmlToken::CLOSE_BRACE) return true;
            if (token.kind != qv_VrmlToken::WORD || token.isScalar()) return unexpected(token);
            if (token.text == "PROTO" || token.text == "EXTERNPROTO" || token.text == "ROUTE") {
                const qv_VrmlNode* none = nullptr;
                if (!statement(token, none, depth)) return false;
                token = lexer.next();
                continue;
            }
            node.fields.emplace_back();
            node.fields.back().name = token.text;
            // A value that is neither plain values, a list nor a node is none: the word after
            // the name is then the next field's name ("eventIn SFTime touched" in a Script).
            if (!value(node.fields.back(), token, depth)) return false;
        }
    }

    // The value of a field; `after` receives the token after it.
    bool value(qv_VrmlField& field, qv_VrmlToken& after, int depth)
    {
        qv_VrmlToken token = lexer.next();
        // An empty range is the default, and stays for a field with a node, an IS or no value.
        field.begin = field.end = token.begin;
        field.line = token.line;
        if (token.kind == qv_VrmlToken::OPEN_BRACKET) {
            const qv_VrmlToken& first = lexer.peek();
            field.begin = field.end = first.begin;
            field.line = first.line;
            for (token = lexer.next(); token.kind != qv_VrmlToken::CLOSE_BRACKET; token = lexer.next()) {
                // Plain values are only stepped over: the range from the first token to the "]"
                // covers them. For "[]" the first token is the "]" itself, so the range is empty.
                if (token.isScalar()) continue;
                const qv_VrmlNode* node = nullptr;
                if (!statement(token, node, depth + 1)) return false;
                if (node != nullptr) field.nodes.push_back(node);
            }
            field.end = token.begin;
            after = lexer.next();
            return true;
        }
        if (token.isScalar()) {
            // The run takes in all plain values that follow: for "1 2 3" at position 20 the last
            // token begins at 24, so the range is 20 to 25.
            for (; token.isScalar(); token = lexer.next()) field.end = token.begin + token.text.size();
            after = token;
            return true;
        }
        if (token.kind != qv_VrmlToken::WORD) {
            after = token;
            return token.kind == qv_VrmlToken::CLOSE_BRACE || unexpected(token);
        }
        if (token.text == "IS") {
            qv_VrmlToken name;
            if (!word(name)) return false;
            after = lexer.next();
            return true;
        }
        // A type name is told from the next field's name only by the "{" after it. In "eventIn
        // SFTime touched" no brace follows SFTime, so eventIn ends up empty and SFTime is handed
        // back as a name.
        const bool isNode = token.text == "DEF" || token.text == "USE" || token.text == "NULL" ||
                            lexer.peek().kind == qv_VrmlToken::OPEN_BRACE;
        if (!isNode) {
            after = token;
            return true;
        }
        const qv_VrmlNode* node = nullptr;
        if (!parseNode(token, node, depth + 1)) return false;
        if (node != nullptr) field.nodes.push_back(node);
        after = lexer.next();
        return true;
    }

    // PROTO name [ interface ] { body } or EXTERNPROTO name [ interface ] urls: the name
    // is kept, the rest passed over.
    bool proto(bool withBody)
    {
        qv_VrmlToken name;
        if (!word(name)) return false;
        protos.insert(name.text);
        // Nodes and DEF names inside the declaration never reach the scene, as its tokens are only
        // counted past.
        if (!skipBalanced(qv_VrmlToken::OPEN_BRACKET, qv_VrmlToken::CLOSE_BRACKET)) return false;
        if (withBody) return skipBalanced(qv_VrmlToken::OPEN_BRACE, qv_VrmlToken::CLOSE_BRACE);
        if (lexer.peek().kind == qv_VrmlToken::STRING) {
            lexer.next();
            return true;
        }
        return skipBalanced(qv_VrmlToken::OPEN_BRACKET, qv_VrmlToken::CLOSE_BRACKET);
    }

    bool skipBalanced(qv_VrmlToken::Kind open, qv_VrmlToken::Kind close)
    {
        const qv_VrmlToken first = lexer.next();
        if (first.kind != open) return unexpected(first);
        // Only the given pair is counted: "{ a { } }" goes 1, 2, 1, 0 and ends at the last brace.
        std::size_t depth = 1;
        while (depth > 0) {
            const qv_VrmlToken token = lexer.next();
            if (token.kind == qv_VrmlToken::END) return fail("the text ends inside a PROTO", first.line);
            if (token.kind == open) ++depth;
            if (token.kind == close) --depth;
        }
        return true;
    }

    qv_VrmlScene& scene;
    qv_VrmlLexer lexer;
    // The keys are views, so the text they point into must outlive the parser.
    std::map<std::string_view, const qv_VrmlNode*> defs;
    std::set<std::string_view> protos;
    std::size_t openNodeLine = 0;  // the line of the innermost node being read
};

bool qv_VrmlScene::parse(std::string_view text)
{
    return Parser(*this, text).parseAll();
}
