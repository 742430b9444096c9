#ifndef QVTOOLKIT_FORMATS_MQO_MQO_WRITER_H
#define QVTOOLKIT_FORMATS_MQO_MQO_WRITER_H

#include <string>

class qv_IndexFaceSet;

// Writes a mesh as a Metasequoia text file with one object "obj1": positions with four
// decimals, and every triangle and quadrilateral with its corners in reverse order. A mesh
// with a palette writes it as the material chunk and gives each face its material number;
// without one there is no material chunk and every face has material -1. No scene chunk.
class qv_MQOWriter {
public:
    explicit qv_MQOWriter(const qv_IndexFaceSet* source) : source(source) {}

    // False, leaving an existing file as it was, when the file cannot be written
    // completely or there is no source.
    bool write(const std::string& fileName) const;

private:
    const qv_IndexFaceSet* source;  // not owned
};

#endif
