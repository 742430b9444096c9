#ifndef QVTOOLKIT_FORMATS_VRML_VRML_SCENE_WORDS_H
#define QVTOOLKIT_FORMATS_VRML_VRML_SCENE_WORDS_H

#include <string_view>

// Whether a VRML 2.0 text uses anything the reading of its Shapes as written cannot follow:
// grouping and placing nodes (Transform, Group, Switch, ...), DEF / USE, PROTO, primitives
// (Box, Sphere, Cylinder, Cone), ccw, Inline or IndexedLineSet, as a word outside comments
// and strings. Lists of numbers are passed over at a "]" search: a large plain file costs
// little more than one look at its non-number text.
bool qv_vrmlUsesScene(std::string_view text);

#endif
