#ifndef QVTOOLKIT_FORMATS_OBJ_MTL_READER_H
#define QVTOOLKIT_FORMATS_OBJ_MTL_READER_H

#include <string>
#include <string_view>
#include <vector>

#include "qvtoolkit/shape/material.h"

// One material of a material library (.mtl), by the name "newmtl" gives it.
struct qv_ObjMaterial {
    std::string name;
    qv_Material material;     // init() and then what the library sets
    std::string diffuseMap;   // the "map_Kd" file name as written (empty: none)
};

// Reads the materials of a library text and appends them in their order. Read: Kd, Ka, Ks,
// Ke (one number stands for all three channels), Ns (0 to 1000, scaled to the material's 0
// to 128), d (opacity) and Tr (transparency, 1 - d), map_Kd; every value is clamped to its
// range. A statement whose numbers do not read, and every other statement, is skipped;
// statements before the first "newmtl" belong to no material. Never fails.
void qv_readMaterialLibrary(std::string_view text, std::vector<qv_ObjMaterial>& materials);

#endif
