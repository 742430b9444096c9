// A character of many objects: each object's mesh is what a read of that object from the
// whole file gives, and loading it goes through the file's text about twice (the index, then
// each object's own chunks), not once per object.
#include "qvtoolkit/actor/actor.h"
#include "qvtoolkit/formats/mqo/mqo_parser.h"
#include "qvtoolkit/shape/index_face_set.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Objects of a triangle each, as the character's worst case in the benchmarks has them.
std::string manyObjects(int count)
{
    std::string text = "Metasequoia Document\nFormat Text Ver 1.0\n"
                       "Material 1 {\n\t\"m\" col(1.000 1.000 1.000 1.000) dif(0.800) amb(0.600) emi(0.000) "
                       "spc(0.000) power(5.00)\n}\n";
    for (int i = 0; i < count; ++i) {
        text += "Object \"o" + std::to_string(i) +
                "\" {\n\tvertex 3 {\n\t\t0 0 " + std::to_string(i) + "\n\t\t1 0 0\n\t\t0 1 0\n\t}\n"
                "\tface 1 {\n\t\t3 V(0 1 2) M(0)\n\t}\n}\n";
    }
    return text + "Eof\n";
}

}  // namespace

TEST(ActorManyObjects, EachObjectIsItsOwnReadAndTheTextIsGoneThroughTwice)
{
    for (int count : {10, 100, 1000}) {
        const std::string text = manyObjects(count);
        Actor actor;
        const std::size_t before = qv_MQOParser::bodyBytesRead();
        ASSERT_TRUE(actor.loadObjectData(text, "many.mqo")) << count;
        const std::size_t read = qv_MQOParser::bodyBytesRead() - before;
        EXPECT_LE(read, 2 * text.size()) << count;
        ASSERT_EQ(actor.getObjectCount(), count + 1);
        for (int i = 1; i <= count; i += count / 10) {
            qv_IndexFaceSet whole;
            ASSERT_TRUE(whole.loadMetasequoiaFileBytes(text, "o" + std::to_string(i - 1), 1, 1, 0));
            const auto* mesh = dynamic_cast<const qv_IndexFaceSet*>(actor.getShape(i));
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(mesh->getFaceIndexArray(), whole.getFaceIndexArray()) << i;
            ASSERT_EQ(mesh->getVertexArray().size(), whole.getVertexArray().size()) << i;
            EXPECT_EQ(mesh->getVertexArray()[0].z, static_cast<float>(i - 1));
            EXPECT_TRUE(mesh->getMaterialList() == whole.getMaterialList()) << i;
        }
    }
}
