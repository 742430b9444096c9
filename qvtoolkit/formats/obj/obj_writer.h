#ifndef QVTOOLKIT_FORMATS_OBJ_OBJ_WRITER_H
#define QVTOOLKIT_FORMATS_OBJ_OBJ_WRITER_H

#include <string>

class qv_IndexFaceSet;

// Writes a mesh as a Wavefront OBJ file: its positions ("v", exponent form) and faces ("f",
// 1-based). A mesh with palette materials (material mode 2) also gets a material library
// beside it, the OBJ file's name with ".mtl" in place of ".obj" (or added), named by
// "mtllib"; its materials are "material<id>", with Kd, Ka, Ks, Ke, Ns (0 to 1000) and d,
// and each run of faces of one material follows its "usemtl" ("none" for faces without).
class qv_OBJWriter {
public:
    explicit qv_OBJWriter(const qv_IndexFaceSet* source) : source(source) {}

    // False when there is no source or a file cannot be written completely; a file that
    // fails is left as it was (the library is written first, and stays when the OBJ file
    // then fails).
    bool write(const std::string& fileName) const;

private:
    const qv_IndexFaceSet* source;  // not owned
};

#endif
