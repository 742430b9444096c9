#ifndef QVTOOLKIT_FORMATS_STL_STL_WRITER_H
#define QVTOOLKIT_FORMATS_STL_STL_WRITER_H

#include <string>

class qv_IndexFaceSet;

// Writes a mesh as an ASCII STL solid named "design": one facet per triangle and two per
// quadrilateral, each with its unit normal and three corners, all numbers in exponent form.
class qv_STLWriter {
public:
    explicit qv_STLWriter(const qv_IndexFaceSet* source) : source(source) {}

    // False, leaving an existing file as it was, when the file cannot be written
    // completely or there is no source.
    bool write(const std::string& fileName) const;

private:
    const qv_IndexFaceSet* source;  // not owned
};

#endif
