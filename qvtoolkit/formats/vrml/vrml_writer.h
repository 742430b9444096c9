#ifndef QVTOOLKIT_FORMATS_VRML_VRML_WRITER_H
#define QVTOOLKIT_FORMATS_VRML_VRML_WRITER_H

#include <string>

class qv_IndexFaceSet;
class qv_Material;

// Writes a mesh as a VRML 2.0 file: a transform holding a directional light, examine-mode
// navigation and one Shape with the mesh as an IndexedFaceSet (positions with six
// decimals, every face ended by -1), under an appearance made from the material when one
// is given.
class qv_VRMLWriter {
public:
    explicit qv_VRMLWriter(const qv_IndexFaceSet* source) : source(source) {}

    // False, leaving an existing file as it was, when the file cannot be written
    // completely or there is no source.
    bool write(const std::string& fileName, const qv_Material* material) const;

private:
    const qv_IndexFaceSet* source;  // not owned
};

#endif
