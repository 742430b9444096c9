#ifndef QVTOOLKIT_FORMATS_DXF_DXF_WRITER_H
#define QVTOOLKIT_FORMATS_DXF_DXF_WRITER_H

#include <cstdint>
#include <string>

class qv_IndexFaceSet;

// Writes a mesh as a DXF ENTITIES section of 3DFACE entities on layer "layer1", corner
// coordinates with six decimals. With the triangle flag 0 a triangle repeats its third
// corner as the fourth; with any other flag it keeps three corners.
class qv_DXFWriter {
public:
    explicit qv_DXFWriter(const qv_IndexFaceSet* source) : source(source) {}

    // False, leaving an existing file as it was, when the file cannot be written
    // completely or there is no source.
    bool write(const std::string& fileName, std::int32_t triangleFlag) const;

private:
    const qv_IndexFaceSet* source;  // not owned
};

#endif
