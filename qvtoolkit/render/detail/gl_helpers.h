#ifndef QVTOOLKIT_RENDER_DETAIL_GL_HELPERS_H
#define QVTOOLKIT_RENDER_DETAIL_GL_HELPERS_H

// GL steps shared by the drawers and the engine. The GL context must be current.

class qv_Color;
class qv_IndexFaceSet;
class qv_Material;

// Lit: enables lighting and sets the front material's four colours and shininess.
// Unlit: disables lighting and sets the current colour to the material's ambient colour.
void qv_applyMaterial(const qv_Material& material, bool lit);

// Switches GL lighting on or off.
void qv_setLighting(bool lit);

// The colour as the four floats GL takes.
void qv_colorToFloats(const qv_Color& color, float rgba[4]);

// GL primitive and corner count of a mesh's face type; false for a type without faces.
bool qv_facePrimitive(const qv_IndexFaceSet* mesh, unsigned int& primitive, int& corners);

// Every face of the mesh as a polygon under its selection name (id * 3 + QV_PICK_FACE).
void qv_drawFaceNames(const qv_IndexFaceSet* mesh);

// Enables exactly the client arrays a draw call reads and disables the others (colours
// included), so that no array left enabled by an earlier shape is read past its end.
void qv_useClientArrays(bool vertices, bool normals, bool texCoords);

#endif
