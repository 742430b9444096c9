#ifndef QVTOOLKIT_FORMATS_VRML_VRML_SCENE_WORDS_H
#define QVTOOLKIT_FORMATS_VRML_VRML_SCENE_WORDS_H

#include <string_view>

// Whether a VRML 2.0 text needs the scene reader: whether it uses anything that reading its
// Shapes as written would get wrong, as a word outside comments and strings. That is USE,
// PROTO / EXTERNPROTO, Switch, LOD, a Collision proxy, the primitives (Box, Sphere, Cylinder,
// Cone), ccw, Inline, IndexedLineSet, and a Transform field (translation, rotation, scale,
// scaleOrientation, center) whose values move anything. Groups, Transforms that leave their
// children where they are and DEF alone change nothing: files written that way (most
// exporters wrap their Shapes so) are read as before. Lists of numbers are passed over at a
// "]" search, so that a large plain file costs little more than one look at its other text.
bool qv_vrmlUsesScene(std::string_view text);

#endif
