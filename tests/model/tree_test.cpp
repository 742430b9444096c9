/*
 * Exercises a tree of named nodes through its public calls: building, printing, walking, moving,
 * deleting and handing data to nodes. The tests share no tree except for the process-wide one at
 * the end, and compare whole printed shapes or creation orders so that a misplaced node shows up
 * as well as a wrong count. Two depths are checked throughout: a node's own distance from the
 * root, and the deepest level reached in its subtree, also counted from the root. Data ownership
 * is observed through counters that rise on construction and fall on destruction.
 */
#include "qvtoolkit/scene/tree.h"

#include "tests/support/captured_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The capture lasts for this one call, so the result holds one string per printed node and nothing
// from earlier output.
std::vector<std::string> printed(const qv_Tree& tree)
{
    CapturedOutput out;
    tree.Print();
    return out.takeMessages();
}

// Passing null to nextNode yields the root, and passing a node yields the one made after it, until
// null ends the walk. This is not a depth-first order: a grandchild made last comes last.
std::vector<std::string> creationOrder(const qv_Tree& tree)
{
    std::vector<std::string> names;
    for (qv_TreeNode* n = tree.nextNode(nullptr); n; n = tree.nextNode(n)) names.push_back(n->getName());
    return names;
}

TEST(Tree, NewTreeHasOnlyItsRoot)
{
    qv_Tree tree("root");
    qv_TreeNode* root = tree.getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(root->getDepth(), 0);
    EXPECT_EQ(root->getMaxDepth(), 0);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(root->getTree(), &tree);
    EXPECT_EQ(root->getData(), nullptr);
    EXPECT_EQ(tree.getNodeCount(), 1);
    EXPECT_TRUE(tree.isTreeNode(root));
    EXPECT_FALSE(tree.isTreeNode(nullptr));
    // The root cannot be deleted on its own; clear() is the call that replaces it.
    EXPECT_FALSE(tree.deleteNode(root));
    EXPECT_EQ(tree.nextNode(root), nullptr);
    EXPECT_EQ(root->getNextSibling(), nullptr);
}

TEST(Tree, PrintShowsDepthTabsAndMaxDepth)
{
    qv_Tree tree("root");
    qv_TreeNode* a = tree.makeNewNode(tree.getRoot(), "a");
    qv_TreeNode* b = tree.makeNewNode(tree.getRoot(), "b");
    tree.makeNewNode(a, "c");
    tree.makeNewNode(b, "a");  // names need not be unique
    // The tabs give a node's own depth and the number gives the deepest level below it, measured
    // from the root. The leaf c therefore prints 2, not 0.
    EXPECT_EQ(printed(tree), (std::vector<std::string>{"(root, 2)", "\t(a, 2)", "\t\t(c, 2)", "\t(b, 2)", "\t\t(a, 2)"}));
    // b has lost its only child, so its maximum falls back to its own depth of 1. The root stays
    // at 2 because c is still there.
    tree.deleteNode(b->getChild());
    EXPECT_EQ(printed(tree), (std::vector<std::string>{"(root, 2)", "\t(a, 2)", "\t\t(c, 2)", "\t(b, 1)"}));

    // Printing from an inner node keeps its indentation relative to the root, so a still starts
    // with one tab.
    CapturedOutput out;
    a->Print();
    EXPECT_EQ(out.takeMessages(), (std::vector<std::string>{"\t(a, 2)", "\t\t(c, 2)"}));
}

TEST(Tree, MaxDepthFollowsInsertionsAndDeletions)
{
    qv_Tree tree("root");
    qv_TreeNode* root = tree.getRoot();
    qv_TreeNode* a = tree.makeNewNode(root, "a");
    qv_TreeNode* b = tree.makeNewNode(a, "b");
    qv_TreeNode* c = tree.makeNewNode(b, "c");
    qv_TreeNode* d = tree.makeNewNode(a, "d");
    EXPECT_EQ(c->getDepth(), 3);
    EXPECT_EQ(d->getDepth(), 2);
    EXPECT_EQ(root->getMaxDepth(), 3);
    EXPECT_EQ(a->getMaxDepth(), 3);
    EXPECT_EQ(d->getMaxDepth(), 2);

    // With c gone, b and d at depth 2 are the deepest nodes, so the maximum of both a and the root
    // drops from 3 to 2.
    EXPECT_TRUE(tree.deleteNode(c));  // the deepest leaf
    EXPECT_EQ(b->getMaxDepth(), 2);
    EXPECT_EQ(a->getMaxDepth(), 2);
    EXPECT_EQ(root->getMaxDepth(), 2);
    EXPECT_EQ(b->getChildrenSize(), 0);

    EXPECT_TRUE(tree.deleteNode(a));  // a whole subtree
    EXPECT_EQ(root->getMaxDepth(), 0);
    EXPECT_EQ(root->getChildrenSize(), 0);
    EXPECT_EQ(tree.getNodeCount(), 1);
}

TEST(Tree, ForeignAndStaleNodesAreRefused)
{
    qv_Tree tree("root");
    qv_Tree other("other");
    qv_TreeNode* foreign = other.makeNewNode(other.getRoot(), "x");
    EXPECT_EQ(tree.makeNewNode(other.getRoot(), "y"), nullptr);
    EXPECT_EQ(tree.makeNewNode(nullptr, "y"), nullptr);
    EXPECT_FALSE(tree.isTreeNode(foreign));
    EXPECT_FALSE(tree.deleteNode(foreign));
    EXPECT_FALSE(tree.moveNode(tree.getRoot(), foreign));
    EXPECT_EQ(tree.nextNode(foreign), nullptr);
    // The refused calls left the other tree with its root and x.
    EXPECT_EQ(other.getNodeCount(), 2);

    // Deleting a node twice, or using it after deletion, must neither read nor free it again.
    qv_TreeNode* a = tree.makeNewNode(tree.getRoot(), "a");
    qv_TreeNode* child = tree.makeNewNode(a, "child");
    // b is made before the deletion on purpose: a node allocated afterwards could reuse a freed
    // address, and a stale pointer would then equal a live one.
    qv_TreeNode* b = tree.makeNewNode(tree.getRoot(), "b");
    ASSERT_TRUE(tree.deleteNode(a));
    EXPECT_FALSE(tree.deleteNode(a));
    EXPECT_FALSE(tree.deleteNode(child));
    EXPECT_FALSE(tree.isTreeNode(child));
    EXPECT_FALSE(tree.moveNode(a, b));
    EXPECT_FALSE(tree.moveNode(b, child));
    EXPECT_EQ(tree.makeNewNode(a, "late"), nullptr);
    EXPECT_EQ(tree.nextNode(a), nullptr);
    EXPECT_EQ(tree.getNodeCount(), 2);
    EXPECT_EQ(creationOrder(tree), (std::vector<std::string>{"root", "b"}));
}

TEST(Tree, MoveNodeAppendsAndRecomputesDepths)
{
    qv_Tree tree("root");
    qv_TreeNode* root = tree.getRoot();
    qv_TreeNode* a = tree.makeNewNode(root, "a");
    qv_TreeNode* b = tree.makeNewNode(a, "b");
    qv_TreeNode* c = tree.makeNewNode(b, "c");
    qv_TreeNode* d = tree.makeNewNode(root, "d");
    qv_TreeNode* e = tree.makeNewNode(d, "e");
    const std::vector<std::string> before = printed(tree);

    // Under itself or under one of its descendants: refused, nothing changes.
    EXPECT_FALSE(tree.moveNode(a, a));
    // The first argument is the new parent and the second the node to move. c lies below a through
    // b, so accepting this would form a cycle cut off from the root.
    EXPECT_FALSE(tree.moveNode(c, a));
    EXPECT_FALSE(tree.moveNode(b, root));
    EXPECT_EQ(printed(tree), before);

    // e is at depth 2, so b lands at 3 and c at 4. Both the old and the new ancestors need new
    // maxima: a becomes a leaf with 1, while d and the root rise to 4.
    EXPECT_TRUE(tree.moveNode(e, b));  // b and c go deeper
    EXPECT_EQ(b->getParent(), e);
    EXPECT_EQ(b->getDepth(), 3);
    EXPECT_EQ(c->getDepth(), 4);
    EXPECT_EQ(c->getMaxDepth(), 4);
    EXPECT_EQ(a->getMaxDepth(), 1);
    EXPECT_EQ(d->getMaxDepth(), 4);
    EXPECT_EQ(root->getMaxDepth(), 4);
    EXPECT_EQ(printed(tree), (std::vector<std::string>{"(root, 4)", "\t(a, 1)", "\t(d, 4)", "\t\t(e, 4)",
                                                       "\t\t\t(b, 4)", "\t\t\t\t(c, 4)"}));

    // Moving under the current parent puts the node last.
    EXPECT_TRUE(tree.moveNode(root, a));
    // The children were a, d and are now d, a.
    EXPECT_EQ(root->getChild(), d);
    EXPECT_EQ(root->getChild(d), a);
    // b rises from depth 3 to 1 and takes c from 4 to 2. d keeps e, also at depth 2, so its
    // maximum and the root's are both 2.
    EXPECT_TRUE(tree.moveNode(root, b));
    EXPECT_EQ(b->getDepth(), 1);
    EXPECT_EQ(c->getDepth(), 2);
    EXPECT_EQ(root->getMaxDepth(), 2);
    EXPECT_EQ(d->getMaxDepth(), 2);
    // Moves change parents and sibling order but not the creation order.
    EXPECT_EQ(creationOrder(tree), (std::vector<std::string>{"root", "a", "b", "c", "d", "e"}));
}

TEST(Tree, ChildAndSiblingWalks)
{
    qv_Tree tree("root");
    qv_TreeNode* root = tree.getRoot();
    EXPECT_EQ(root->getChild(), nullptr);
    qv_TreeNode* a = tree.makeNewNode(root, "a");
    qv_TreeNode* b = tree.makeNewNode(root, "b");
    qv_TreeNode* c = tree.makeNewNode(root, "c");
    qv_TreeNode* grandchild = tree.makeNewNode(a, "g");
    EXPECT_EQ(root->getChildrenSize(), 3);
    // Null asks for the first child, and a child asks for the one after it. The last child and a
    // node that is no child both give null, so a loop over the children ends.
    EXPECT_EQ(root->getChild(nullptr), a);
    EXPECT_EQ(root->getChild(a), b);
    EXPECT_EQ(root->getChild(c), nullptr);
    EXPECT_EQ(root->getChild(grandchild), nullptr);  // not a child
    EXPECT_EQ(a->getNextSibling(), b);
    EXPECT_EQ(b->getNextSibling(), c);
    EXPECT_EQ(c->getNextSibling(), nullptr);
    EXPECT_EQ(grandchild->getNextSibling(), nullptr);
    EXPECT_EQ(creationOrder(tree), (std::vector<std::string>{"root", "a", "b", "c", "g"}));
    tree.deleteNode(b);
    EXPECT_EQ(a->getNextSibling(), c);
    // The creation walk closes over the deleted b as the sibling walk does.
    EXPECT_EQ(tree.nextNode(a), c);
}

// Counts live instances so that owned data is seen deleted exactly once.
struct Tracked {
    // The counter is borrowed and must outlive the instance, so the tests declare it ahead of the
    // trees that own such values.
    explicit Tracked(int* counter) : live(counter) { ++*live; }
    ~Tracked() { --*live; }
    int* live;
};

TEST(Tree, OwnedDataIsDeletedWithItsNodeOnly)
{
    int live = 0;
    Tracked kept(&live);
    {
        qv_Tree tree("root");
        qv_TreeNode* a = tree.makeNewNode(tree.getRoot(), "a");
        qv_TreeNode* b = tree.makeNewNode(a, "b");
        qv_TreeNode* c = tree.makeNewNode(tree.getRoot(), "c");
        a->setData(new Tracked(&live), 1);
        b->setData(new Tracked(&live), 1);
        // kept is a local object and must not be deleted by the node, hence the ownership flag 0.
        c->setData(&kept, 0);
        EXPECT_EQ(c->getData(), &kept);
        EXPECT_EQ(c->getDataOwned(), 0);
        // kept itself plus the values held by a and b.
        EXPECT_EQ(live, 3);

        tree.deleteNode(a);  // the subtree's owned data goes with it
        EXPECT_EQ(live, 1);
        tree.deleteNode(c);  // data not owned stays
        EXPECT_EQ(live, 1);

        qv_TreeNode* d = tree.makeNewNode(tree.getRoot(), "d");
        d->setData(new Tracked(&live), 1);
        EXPECT_EQ(live, 2);
        tree.makeNewNode(d, "e")->setData(new Tracked(&live), 1);
        EXPECT_EQ(live, 3);
        // Clearing deletes the values of d and e along with their nodes and makes a new root with
        // the given name, so earlier node pointers become stale.
        tree.clear("fresh");
        EXPECT_EQ(live, 1);
        EXPECT_EQ(tree.getRoot()->getName(), "fresh");
        EXPECT_EQ(tree.getNodeCount(), 1);
        EXPECT_FALSE(tree.isTreeNode(d));

        tree.makeNewNode(tree.getRoot(), "f")->setData(new Tracked(&live), 1);
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 1);  // the tree's destructor deleted the last owned value
}

// Setting data only writes the value and the flag: a replaced value is the caller's again,
// which is how a caller takes back what it handed over. Deleting it at once would leave the
// caller holding a freed value.
TEST(Tree, ReplacedDataGoesBackToTheCaller)
{
    int live = 0;
    {
        qv_Tree tree("root");
        qv_TreeNode* node = tree.makeNewNode(tree.getRoot(), "n");
        node->setData(new Tracked(&live), 1);
        // The pointer is fetched before it is overwritten, since the node keeps no other record of
        // it.
        auto* taken = static_cast<Tracked*>(node->getData());
        node->setData(static_cast<Tracked*>(nullptr), 0);
        EXPECT_EQ(node->getData(), nullptr);
        EXPECT_EQ(node->getDataOwned(), 0);
        tree.deleteNode(node);
        // An assertion rather than an expectation: if the value had been deleted, the next line
        // would read freed memory.
        ASSERT_EQ(live, 1);  // still alive: the caller took it back
        EXPECT_EQ(taken->live, &live);
        delete taken;
        EXPECT_EQ(live, 0);

        // Replacing one owned value by another: the node deletes only the one it holds.
        qv_TreeNode* other = tree.makeNewNode(tree.getRoot(), "o");
        auto* first = new Tracked(&live);
        other->setData(first, 1);
        // Overwriting leaves first alive, so the count is 2 and the test has to delete first
        // itself.
        other->setData(new Tracked(&live), 1);
        EXPECT_EQ(live, 2);
        delete first;
        EXPECT_EQ(live, 1);

    }
    EXPECT_EQ(live, 0);  // the value owned last was deleted with the node

    // Handing the same value over again, now as not owned, keeps it alive.
    Tracked* kept = new Tracked(&live);
    {
        qv_Tree tree("root");
        qv_TreeNode* node = tree.makeNewNode(tree.getRoot(), "k");
        node->setData(kept, 1);
        // If setData deleted the old value before storing the new one, the node would now hold a
        // freed pointer.
        node->setData(kept, 0);
        EXPECT_EQ(node->getDataOwned(), 0);
    }
    EXPECT_EQ(live, 1);
    delete kept;
}

TEST(Tree, UntypedOwnedDataNeedsADeleter)
{
    // Static storage lets the lambda count without capturing anything. The reset keeps the count
    // right when the test is repeated in one process.
    static int deleted = 0;
    deleted = 0;
    std::string value = "kept by the caller";
    {
        CapturedOutput out;
        qv_Tree tree("root");
        qv_TreeNode* n = tree.makeNewNode(tree.getRoot(), "n");
        // The void pointer hides the type, so the deleter casts back to int before deleting. It
        // runs when the tree goes out of scope.
        n->setData(static_cast<void*>(new int(4)), 1, [](void* p) {
            ++deleted;
            delete static_cast<int*>(p);
        });
        EXPECT_EQ(n->getDataOwned(), 1);
        int plain = 0;
        tree.makeNewNode(tree.getRoot(), "m")->setData(static_cast<void*>(&plain), 0);
        EXPECT_TRUE(out.takeErrors().empty());

        // Deleting an untyped value would skip its destructor (and it may not even come
        // from new): the node refuses to own it and says so.
        qv_TreeNode* u = tree.makeNewNode(tree.getRoot(), "u");
        u->setData(static_cast<void*>(&value), 1);
        // The pointer is stored all the same; just the ownership is turned down.
        EXPECT_EQ(u->getData(), &value);
        EXPECT_EQ(u->getDataOwned(), 0);
        EXPECT_EQ(out.takeErrors(), (std::vector<std::string>{
                                        "qv_TreeNode::setData -- ErrorCode 1\n"
                                        "Untyped data without a deleter cannot be owned."}));
    }
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(value, "kept by the caller");
}

// A derived tree may make its own nodes; the tree still keeps its bookkeeping.
class NamingTree : public qv_Tree {
public:
    // While the base constructor runs, virtual calls do not reach this class, so the first root is
    // not made by the override and made is still 0 afterwards.
    NamingTree() : qv_Tree("root") {}
    std::unique_ptr<qv_TreeNode> makeNode(const std::string& name, qv_TreeNode* parent) override
    {
        ++made;
        return std::make_unique<qv_TreeNode>(this, "n_" + name, parent);
    }
    int made = 0;
};

TEST(Tree, DerivedFactoryMakesTheNodes)
{
    NamingTree tree;
    qv_TreeNode* x = tree.makeNewNode(tree.getRoot(), "x");
    EXPECT_EQ(tree.made, 1);
    EXPECT_EQ(x->getName(), "n_x");
    EXPECT_EQ(x->getDepth(), 1);
    // The object is complete by now, so the replacement root does come from the override and gets
    // the prefix.
    tree.clear("again");
    EXPECT_EQ(tree.getRoot()->getName(), "n_again");
}

TEST(Tree, ModelTreeIsOneProcessWideTree)
{
    // This tree outlives the test, so it is only read here; a change would still be there for
    // later tests.
    qv_Tree& tree = qv_ModelTree();
    EXPECT_EQ(&tree, &qv_ModelTree());
    EXPECT_EQ(tree.getRoot()->getName(), "modelTree");
    EXPECT_EQ(tree.getRoot()->getDepth(), 0);
}

}  // namespace
