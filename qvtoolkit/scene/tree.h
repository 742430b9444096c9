#ifndef QVTOOLKIT_SCENE_TREE_H
#define QVTOOLKIT_SCENE_TREE_H

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

class qv_Tree;

// A named node of a qv_Tree carrying one untyped data value. The node deletes the value
// when it is destroyed only when told it owns it.
class qv_TreeNode {
public:
    // Deletes an owned data value through its real type.
    using DataDeleter = void (*)(void*);

    // depth = maxDepth = parent's depth + 1 (0 without a parent); no data.
    qv_TreeNode(qv_Tree* tree, const std::string& name, qv_TreeNode* parent);
    ~qv_TreeNode();
    qv_TreeNode(const qv_TreeNode&) = delete;
    qv_TreeNode& operator=(const qv_TreeNode&) = delete;

    qv_Tree* getTree() const { return tree; }
    qv_TreeNode* getParent() const { return parent; }
    std::int32_t getDepth() const { return depth; }
    std::int32_t getMaxDepth() const { return maxDepth; }
    std::int32_t getChildrenSize() const { return static_cast<std::int32_t>(children.size()); }
    const std::string& getName() const { return name; }

    // The first child for null; else the child after `previous` (null when it is the last
    // child or not a child of this node).
    qv_TreeNode* getChild(const qv_TreeNode* previous = nullptr) const;
    // The child after this node in its parent's list; null for the last child and the root.
    qv_TreeNode* getNextSibling() const;

    // Writes the value and the owned flag; with `owned` non-zero the node deletes the value
    // (as a T) when the node is destroyed. A value that is replaced is not deleted: it is the
    // caller's again, which is how a caller takes back a value it handed over.
    template <class T>
    void setData(T* value, std::int32_t owned)
    {
        if constexpr (std::is_void<T>::value)
            setData(value, owned, nullptr);
        else
            setData(static_cast<void*>(const_cast<std::remove_cv_t<T>*>(value)), owned,
                    [](void* p) { delete static_cast<T*>(p); });
    }
    // Untyped form: an owned value is deleted through `deleter`. Without a deleter the node
    // cannot know how to delete it (its destructor, new[], malloc), so it refuses to own it:
    // the value is stored as not owned and the refusal is reported.
    void setData(void* value, std::int32_t owned, DataDeleter deleter = nullptr);
    void* getData() const { return data; }
    std::int32_t getDataOwned() const { return dataOwned; }

    // One line "(name, maxDepth)" after `depth` tabs to the message output, then the
    // children's lines in order.
    void Print() const;

private:
    friend class qv_Tree;

    void* data = nullptr;
    qv_Tree* tree;
    std::string name;
    qv_TreeNode* parent;
    std::vector<qv_TreeNode*> children;
    std::int32_t depth;
    std::int32_t maxDepth;
    std::int32_t dataOwned = 0;
    DataDeleter deleter = nullptr;
};

// An ordered tree of named nodes that owns its nodes. Every operation that takes a node
// first checks that it is a live node of this tree, so stale or foreign pointers are
// refused without being read.
class qv_Tree {
public:
    explicit qv_Tree(const std::string& rootName);
    virtual ~qv_Tree();
    qv_Tree(const qv_Tree&) = delete;
    qv_Tree& operator=(const qv_Tree&) = delete;

    // Node factory; the tree enters the node in its lists.
    virtual std::unique_ptr<qv_TreeNode> makeNode(const std::string& name, qv_TreeNode* parent);

    // Destroys every node (deleting owned data) and makes a new root.
    void clear(const std::string& rootName);
    qv_TreeNode* getRoot() const { return root; }
    bool isTreeNode(const qv_TreeNode* node) const;
    std::int32_t getNodeCount() const { return static_cast<std::int32_t>(nodes.size()); }

    // A new last child of parent; null when parent is not a node of this tree.
    qv_TreeNode* makeNewNode(qv_TreeNode* parent, const std::string& name);
    // Deletes the node and its subtree; false for the root or a node not of this tree.
    bool deleteNode(qv_TreeNode* node);
    // Makes node the last child of newParent; false when either is not of this tree or
    // when node is newParent or one of its ancestors.
    bool moveNode(qv_TreeNode* newParent, qv_TreeNode* node);
    // The node created after `node` (the first for null); null after the last or for a
    // node not of this tree.
    qv_TreeNode* nextNode(const qv_TreeNode* node) const;

    void Print() const;

private:
    using NodeList = std::list<std::unique_ptr<qv_TreeNode>>;

    void destroyAll();
    void removeNode(qv_TreeNode* node);
    static void updateMaxDepthUpwards(qv_TreeNode* node);

    NodeList nodes;  // creation order
    std::unordered_map<const qv_TreeNode*, NodeList::iterator> index;
    qv_TreeNode* root = nullptr;
};

// The process-wide tree, root "modelTree", that mirrors the model hierarchy. It lives
// until the process ends, so models destroyed during static tear-down can still use it.
qv_Tree& qv_ModelTree();

#endif
