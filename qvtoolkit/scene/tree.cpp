/*
 * Keeps a tree of named nodes in two structures at once: parent and child links give the
 * hierarchy, and a list in creation order owns the nodes. An index from node address to list
 * position lets the tree test a pointer without reading it and remove a node without searching the
 * list. Each change to the links is followed by a walk towards the root that recomputes maxDepth,
 * the greatest depth found in a node's subtree.
 */
#include "qvtoolkit/scene/tree.h"

#include "qvtoolkit/base/output.h"

#include <algorithm>
#include <utility>

// Subtrees are walked with explicit stacks so that a deep hierarchy cannot exhaust the
// call stack.

qv_TreeNode::qv_TreeNode(qv_Tree* owner, const std::string& nodeName, qv_TreeNode* parentNode)
    : tree(owner), name(nodeName), parent(parentNode), depth(parentNode ? parentNode->depth + 1 : 0),
      maxDepth(depth)
{
}

qv_TreeNode::~qv_TreeNode()
{
    // No test of the deleter is needed: setData never leaves a non-null value marked as owned
    // without one.
    if (dataOwned != 0 && data) deleter(data);
}

void qv_TreeNode::setData(void* value, std::int32_t owned, DataDeleter valueDeleter)
{
    if (owned != 0 && value && !valueDeleter) {
        reportError("qv_TreeNode", "setData", 1, "Untyped data without a deleter cannot be owned.");
        owned = 0;
    }
    data = value;
    dataOwned = owned;
    deleter = valueDeleter;
}

qv_TreeNode* qv_TreeNode::getChild(const qv_TreeNode* previous) const
{
    if (!previous) return children.empty() ? nullptr : children.front();
    // The search is linear and compares addresses only, so stepping through n children with
    // getChild or getNextSibling takes time in the order of n squared.
    const auto it = std::find(children.begin(), children.end(), previous);
    if (it == children.end() || std::next(it) == children.end()) return nullptr;
    return *std::next(it);
}

qv_TreeNode* qv_TreeNode::getNextSibling() const { return parent ? parent->getChild(this) : nullptr; }

void qv_TreeNode::Print() const
{
    std::vector<const qv_TreeNode*> pending{this};
    while (!pending.empty()) {
        const qv_TreeNode* node = pending.back();
        pending.pop_back();
        putMessage(std::string(static_cast<std::size_t>(std::max(node->depth, 0)), '\t') + "(" + node->name +
                   ", " + std::to_string(node->maxDepth) + ")");
        // Children are pushed in reverse so that the first is popped first: for children A and B,
        // A and its whole subtree are printed before B.
        pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    }
}

// During construction the virtual makeNode resolves to the one of qv_Tree, so a derived factory
// makes the root only in a later clear.
qv_Tree::qv_Tree(const std::string& rootName) { clear(rootName); }

qv_Tree::~qv_Tree() { destroyAll(); }

std::unique_ptr<qv_TreeNode> qv_Tree::makeNode(const std::string& name, qv_TreeNode* parent)
{
    return std::make_unique<qv_TreeNode>(this, name, parent);
}

void qv_Tree::destroyAll()
{
    // The index is emptied before any node goes, so a data deleter that asks isTreeNode meanwhile
    // gets false.
    index.clear();
    root = nullptr;
    // Newest first: a node's owned data may still refer to its ancestors' data.
    while (!nodes.empty()) nodes.pop_back();
}

void qv_Tree::clear(const std::string& rootName)
{
    destroyAll();
    std::unique_ptr<qv_TreeNode> node = makeNode(rootName, nullptr);
    // A derived factory may return null; the plain node made instead ensures that the tree has a
    // root.
    if (!node) node = qv_Tree::makeNode(rootName, nullptr);
    root = node.get();
    root->tree = this;
    root->parent = nullptr;
    root->depth = root->maxDepth = 0;
    nodes.push_back(std::move(node));
    // Iterators of a std::list stay valid while other elements are added or erased, which is what
    // allows the index to store them.
    index.emplace(root, std::prev(nodes.end()));
}

bool qv_Tree::isTreeNode(const qv_TreeNode* node) const
{
    // Looked up by address first: a stale pointer is never dereferenced.
    return node && index.count(node) != 0 && node->tree == this;
}

// Recomputes from the children instead of only raising the value, so it also serves removals: a
// node at depth 1 whose children have maxDepth 2 and 4 has 4, and falls to 2 once the deeper child
// is gone. The children's own values must already be right.
void qv_Tree::updateMaxDepthUpwards(qv_TreeNode* node)
{
    for (qv_TreeNode* n = node; n; n = n->parent) {
        std::int32_t deepest = n->depth;
        for (const qv_TreeNode* child : n->children) deepest = std::max(deepest, child->maxDepth);
        n->maxDepth = deepest;
    }
}

qv_TreeNode* qv_Tree::makeNewNode(qv_TreeNode* parent, const std::string& name)
{
    if (!isTreeNode(parent)) return nullptr;
    std::unique_ptr<qv_TreeNode> made = makeNode(name, parent);
    if (!made) return nullptr;
    qv_TreeNode* node = made.get();
    // The tree keeps its own bookkeeping whatever a derived factory filled in.
    node->tree = this;
    node->parent = parent;
    node->depth = node->maxDepth = parent->depth + 1;
    node->children.clear();
    nodes.push_back(std::move(made));
    index.emplace(node, std::prev(nodes.end()));
    parent->children.push_back(node);
    // The node must be among the parent's children by now, or its depth would not count.
    updateMaxDepthUpwards(parent);
    return node;
}

// The node must be in the index, as the lookup result is used unchecked. Links from the parent and
// children are left to the caller.
void qv_Tree::removeNode(qv_TreeNode* node)
{
    const auto found = index.find(node);
    const NodeList::iterator position = found->second;
    index.erase(found);
    nodes.erase(position);  // destroys the node
}

bool qv_Tree::deleteNode(qv_TreeNode* node)
{
    if (!isTreeNode(node) || node == root) return false;
    qv_TreeNode* parent = node->parent;
    auto& siblings = parent->children;
    // Detached first, so the subtree can no longer be reached from the root while its nodes are
    // being destroyed.
    siblings.erase(std::find(siblings.begin(), siblings.end(), node));

    // Post-order: every node's children (in child order) before the node itself.
    std::vector<std::pair<qv_TreeNode*, std::size_t>> stack{{node, 0}};
    while (!stack.empty()) {
        auto& [current, next] = stack.back();
        if (next < current->children.size()) {
            // The position is advanced before emplace_back, which may move the stack's storage and
            // leave current and next dangling.
            qv_TreeNode* child = current->children[next++];
            stack.emplace_back(child, 0);
            continue;
        }
        // Copied because current refers into the entry that pop_back removes.
        qv_TreeNode* done = current;
        stack.pop_back();
        done->children.clear();
        removeNode(done);
    }
    updateMaxDepthUpwards(parent);
    return true;
}

bool qv_Tree::moveNode(qv_TreeNode* newParent, qv_TreeNode* node)
{
    if (!isTreeNode(newParent) || !isTreeNode(node)) return false;
    // Refuses a move that would make a cycle. The walk starts at newParent itself, so moving a
    // node under itself is refused too.
    for (const qv_TreeNode* n = newParent; n; n = n->parent)
        if (n == node) return false;

    qv_TreeNode* oldParent = node->parent;  // non-null: the root is an ancestor of every node
    auto& siblings = oldParent->children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), node));
    // Done while the node hangs under neither parent, so the old ancestors no longer count its
    // subtree.
    updateMaxDepthUpwards(oldParent);

    node->parent = newParent;
    // Depths over the subtree, pre-order; then each maxDepth from its children, post-order.
    std::vector<qv_TreeNode*> order{node};
    node->depth = newParent->depth + 1;
    // The vector grows during the loop, hence the index. A node at depth 1 with a child at 2,
    // moved under a parent at depth 3, becomes 4 and its child 5.
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (qv_TreeNode* child : order[i]->children) {
            child->depth = order[i]->depth + 1;
            order.push_back(child);
        }
    }
    // Parents precede their children in order, so going backwards meets each child's final
    // maxDepth before its parent needs it.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        qv_TreeNode* n = *it;
        n->maxDepth = n->depth;
        for (const qv_TreeNode* child : n->children) n->maxDepth = std::max(n->maxDepth, child->maxDepth);
    }

    newParent->children.push_back(node);
    updateMaxDepthUpwards(newParent);
    return true;
}

// Follows creation order, not the hierarchy, and moveNode does not alter it. The lookup is by
// address, so a deleted node has no successor: fetch the next node before deleting, and make sure
// it is not in the deleted subtree.
qv_TreeNode* qv_Tree::nextNode(const qv_TreeNode* node) const
{
    if (!node) return nodes.empty() ? nullptr : nodes.front().get();
    const auto found = index.find(node);
    if (found == index.end()) return nullptr;
    const auto next = std::next(found->second);
    return next == nodes.end() ? nullptr : next->get();
}

void qv_Tree::Print() const
{
    if (root) root->Print();
}

qv_Tree& qv_ModelTree()
{
    // Never destroyed: a model may leave the hierarchy during static tear-down.
    static qv_Tree* const tree = new qv_Tree("modelTree");
    return *tree;
}
