/*
 * Checks the material, attribute and copy behaviour of the shape base class, and the mesh-building
 * interface that file readers use. A shape only points to a palette; the derived class owns it and
 * links it, so PaletteShape stands in for drawable shapes while a bare qv_Shape shows what happens
 * without a link. Material calls go through that link and also set the material mode. The reader
 * tests call prepareBuild and then buildMesh through the base class, and a recording mesh keeps
 * what arrives.
 */
#include "qvtoolkit/shape/parser_data.h"
#include "qvtoolkit/shape/shape.h"

#include "tests/support/captured_output.h"
#include "tests/support/recording_mesh.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

namespace {

// A concrete shape the way every drawable shape is made: it embeds its palette and links it.
class PaletteShape : public qv_Shape {
public:
    // The link is set in the body because ownPalette is constructed only after the base class.
    PaletteShape() : qv_Shape(QV_SHAPE) { setPalette(&ownPalette); }
    // Copying the base leaves the palette link null, so the new object must link its own palette.
    // Without that call its material operations would find no palette.
    PaletteShape(const PaletteShape& other) : qv_Shape(other), ownPalette(other.ownPalette)
    {
        setPalette(&ownPalette);
    }
    // Memberwise assignment is enough here: the palette contents are copied, and assigning the
    // base does not touch the link.
    PaletteShape& operator=(const PaletteShape& other) = default;  // keeps the own link
    qv_Palette ownPalette;
};

qv_Material diffuseMaterial(double r, double g, double b)
{
    qv_Material m;
    m.setDiffuse(r, g, b);
    return m;
}

TEST(Shape, NewShapeHasNothingAssigned)
{
    PaletteShape s;
    EXPECT_EQ(s.getObjectType(), QV_SHAPE);
    EXPECT_EQ(qv_Shape(QV_INDEX_FACE_SET).getObjectType(), QV_INDEX_FACE_SET);
    EXPECT_EQ(s.getMaterialMode(), 3);
    EXPECT_EQ(s.getAttributeStore(), nullptr);
    EXPECT_EQ(s.getPalette(), &s.ownPalette);
    // -1 stands for "no colour selected".
    EXPECT_EQ(s.getColorIndex(), -1);
    EXPECT_EQ(s.getMaterialCount(), 0);
    EXPECT_EQ(s.getDefaultMaterial(), qv_Material());
}

TEST(Shape, MaterialOperationsSetTheMaterialMode)
{
    const qv_Material red = diffuseMaterial(1, 0, 0);
    const qv_Material green = diffuseMaterial(0, 1, 0);
    PaletteShape s;

    // The index is taken although the palette is still empty; selecting does not check it against
    // the material count.
    s.selectColor(2);
    EXPECT_EQ(s.getMaterialMode(), 1);
    EXPECT_EQ(s.getColorIndex(), 2);
    // Choosing a default material cancels the selected colour, so the index returns to -1 while
    // the mode stays 1.
    s.setDefaultMaterial(red);
    EXPECT_EQ(s.getMaterialMode(), 1);
    EXPECT_EQ(s.getColorIndex(), -1);
    EXPECT_EQ(s.getDefaultMaterial(), red);

    s.appendMaterial(green);
    EXPECT_EQ(s.getMaterialMode(), 2);
    EXPECT_EQ(s.getMaterialCount(), 1);
    // Set back to 1 so that the 2 below can only come from putMaterial.
    s.setMaterialMode(1);
    // Writing at index 3 of a palette with one entry grows it to four: green stays at 0, slots 1
    // and 2 are filled with default materials, and red goes to 3.
    s.putMaterial(red, 3);
    EXPECT_EQ(s.getMaterialMode(), 2);
    ASSERT_EQ(s.getMaterialCount(), 4);
    EXPECT_EQ(s.getMaterialAt(0), green);
    EXPECT_EQ(s.getMaterialAt(1), qv_Material());
    EXPECT_EQ(s.getMaterialAt(3), red);
    // Compares addresses: the list is the palette's own and not a copy, so later changes show
    // through the reference.
    EXPECT_EQ(&s.getMaterialList(), &s.ownPalette.getMaterials());
    // A negative index is ignored and does not grow the palette.
    s.putMaterial(green, -1);
    EXPECT_EQ(s.getMaterialCount(), 4);

    s.selectColor(3);
    s.clearMaterials();
    EXPECT_EQ(s.getMaterialMode(), 1);  // unchanged by clearing
    EXPECT_EQ(s.getMaterialCount(), 0);
    EXPECT_EQ(s.getColorIndex(), -1);
}

TEST(Shape, MaterialOutsideThePaletteIsTheSharedDefault)
{
    PaletteShape s;
    s.appendMaterial(diffuseMaterial(1, 0, 0));
    s.appendMaterial(diffuseMaterial(0, 1, 0));
    // With two materials the valid indexes are 0 and 1, so -1 and 2 lie just outside. Both give a
    // reference to one shared object, so callers need no range check before reading.
    const qv_Material& below = s.getMaterialAt(-1);
    const qv_Material& beyond = s.getMaterialAt(2);
    EXPECT_EQ(&below, &beyond);
    EXPECT_EQ(&below, &qv_sharedDefaultMaterial());
    EXPECT_EQ(below, qv_Material());
    EXPECT_EQ(s.getMaterialAt(1), diffuseMaterial(0, 1, 0));
}

TEST(Shape, AttributesBelongToTheShape)
{
    CapturedOutput out;
    PaletteShape s;
    EXPECT_EQ(s.getAttrSS("name"), "");
    // The result tells whether the key already had a value: false when 5 is first stored, true
    // when it is overwritten. False is also the answer for the refused key -1, so only the error
    // report tells the two apart.
    EXPECT_FALSE(s.setAttrII(5, 1));
    EXPECT_TRUE(s.setAttrII(5, 2));
    EXPECT_EQ(s.getAttrII(5), 2);
    EXPECT_FALSE(s.setAttrII(-1, 3));
    // Asking about a negative key is no error: the single report below comes from the setter.
    EXPECT_FALSE(s.existAttrII(-1));
    EXPECT_EQ(out.takeErrors(), std::vector<std::string>{"qv_Attribute::setAttrII -- ErrorCode 1\nKey Value Error."});
}

// A shape whose class has not linked a palette must not touch a null pointer.
TEST(Shape, WithoutPaletteTheOperationsAreHarmless)
{
    qv_Shape s;
    EXPECT_EQ(s.getPalette(), nullptr);
    s.setDefaultMaterial(diffuseMaterial(1, 0, 0));
    EXPECT_EQ(s.getMaterialMode(), 1);
    // The material is dropped for lack of a palette, yet the mode still changes to 2, as it does
    // for a shape that has one.
    s.appendMaterial(diffuseMaterial(1, 0, 0));
    s.putMaterial(diffuseMaterial(1, 0, 0), 2);
    EXPECT_EQ(s.getMaterialMode(), 2);
    s.selectColor(4);
    s.clearMaterials();
    EXPECT_EQ(s.getColorIndex(), -1);
    EXPECT_EQ(s.getMaterialCount(), 0);
    // The list is returned by reference, so even without a palette there must be an empty list to
    // refer to.
    EXPECT_TRUE(s.getMaterialList().empty());
    EXPECT_EQ(s.getDefaultMaterial(), qv_Material());
    EXPECT_EQ(&s.getMaterialAt(0), &qv_sharedDefaultMaterial());
}

// A copied shape must not draw with (or write into) the palette of the shape it came from.
TEST(Shape, CopyLinksItsOwnPalette)
{
    PaletteShape original;
    original.appendMaterial(diffuseMaterial(1, 0, 0));
    original.setAttrSI("id", 7);

    // A plain qv_Shape has no palette of its own. Mode and attributes are copied, but the link is
    // left null, because it would point into the original.
    const qv_Shape plainCopy(original);
    EXPECT_EQ(plainCopy.getPalette(), nullptr);
    EXPECT_EQ(plainCopy.getMaterialMode(), 2);
    EXPECT_EQ(plainCopy.getAttrSI("id"), 7);

    PaletteShape copy(original);
    EXPECT_EQ(copy.getPalette(), &copy.ownPalette);
    // With a shared palette this would have raised the original's count to 2 as well.
    copy.appendMaterial(diffuseMaterial(0, 0, 1));
    EXPECT_EQ(copy.getMaterialCount(), 2);
    EXPECT_EQ(original.getMaterialCount(), 1);

    PaletteShape assigned;
    assigned = original;
    EXPECT_EQ(assigned.getPalette(), &assigned.ownPalette);
    EXPECT_EQ(assigned.getAttrSI("id"), 7);
}

}  // namespace

namespace {

// What a reader does with any mesh class: hook, then build through the base.
bool deliver(qv_ParserData& target, const std::vector<qv_Vector>& positions,
             const qv_ParserData::PolygonList& polygons, const std::vector<std::int32_t>* ids)
{
    target.prepareBuild();
    return target.buildMesh(positions, polygons, ids, 1);
}

TEST(ParserData, ReadersBuildThroughTheBase)
{
    RecordingMesh mesh;
    EXPECT_EQ(mesh.getObjectType(), QV_SHAPE);
    const std::vector<qv_Vector> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<std::int32_t> ids = {0};
    EXPECT_TRUE(deliver(mesh, positions, {{1, 2, 3}}, &ids));
    EXPECT_EQ(mesh.prepared, 1);
    EXPECT_EQ(mesh.builtPositions, positions);
    EXPECT_EQ(mesh.builtPolygons, (qv_ParserData::PolygonList{{1, 2, 3}}));
    EXPECT_TRUE(mesh.hadMaterialIds);
    EXPECT_EQ(mesh.argument, 1);
    // An empty build is reported as failed. The call still reaches the mesh, as the cleared
    // hadMaterialIds shows.
    EXPECT_FALSE(deliver(mesh, {}, {}, nullptr));
    EXPECT_FALSE(mesh.hadMaterialIds);
}

// Formats a mesh class does not implement fail; the reserved read succeeds without effect.
TEST(ParserData, UnimplementedFileEntryPointsFail)
{
    RecordingMesh mesh;
    // Calls go through the base class, as a reader would make them, so the answers are those a
    // mesh gives for formats it does not handle.
    qv_ParserData& data = mesh;
    const ScratchDir scratch;
    // A path in a scratch directory, so a save that did write something would not leave files
    // elsewhere.
    const std::string file = scratch.file("no-such-mesh-file");
    EXPECT_FALSE(data.loadSMF(file));
    EXPECT_FALSE(data.loadVRML(file, 1, 1));
    EXPECT_FALSE(data.loadSTL(file, 1, 0.0));
    EXPECT_FALSE(data.loadHRC(file));
    EXPECT_FALSE(data.load3DC(file, 1));
    EXPECT_FALSE(data.loadDXF(file, 1));
    EXPECT_FALSE(data.loadMetasequoia(file, "obj", 1, 1, 0));
    EXPECT_TRUE(data.loadReserved(file, 0, 0));
    EXPECT_FALSE(data.saveVRML(file, nullptr, 0));
    EXPECT_FALSE(data.saveSTL(file));
    EXPECT_FALSE(data.saveDXF(file, 1));
    // None of the calls, not even the one that succeeds, may have built anything or altered the
    // mode.
    EXPECT_TRUE(mesh.builtPositions.empty());
    EXPECT_EQ(mesh.getMaterialMode(), 3);
}

}  // namespace
