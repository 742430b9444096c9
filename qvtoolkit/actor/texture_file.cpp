/*
 * Picks the image reader for a character's texture from the loaded bytes, and falls back on the
 * name when they settle nothing.
 */
#include "qvtoolkit/actor/detail/texture_file.h"

#include "qvtoolkit/formats/text/detail/fields.h"
#include "qvtoolkit/formats/text/detail/file_bytes.h"

bool isPngTextureName(const std::string& name)
{
    // Other spellings, such as ".pNG", do not match and count as BMP below.
    return qv_contains(name, ".png") || qv_contains(name, ".PNG") || qv_contains(name, ".Png");
}

bool readCharacterTexture(const std::string& file, const std::string& name, qv_Image& texture,
                          qv_ImageFileType& kind)
{
    qv_FileBytes bytes;
    kind = QV_IMAGE_FILE_UNKNOWN;
    // If loading fails, the kind stays unknown and the name decides.
    if (bytes.load(file)) kind = qv_imageFileTypeOf(bytes.data(), bytes.size());
    switch (kind) {
    case QV_IMAGE_FILE_PNG: return texture.loadPNGData(bytes.data(), bytes.size());
    case QV_IMAGE_FILE_JPEG: return texture.loadJPEGData(bytes.data(), bytes.size());
    // This reader returns a status code, not a bool.
    case QV_IMAGE_FILE_BMP: return texture.loadBMPData(bytes.data(), bytes.size()) == QV_IMAGE_OK;
    case QV_IMAGE_FILE_UNKNOWN: break;
    }
    kind = isPngTextureName(name) ? QV_IMAGE_FILE_PNG : QV_IMAGE_FILE_BMP;
    return kind == QV_IMAGE_FILE_PNG ? texture.loadPNG(file) : texture.loadBMP(file);
}
