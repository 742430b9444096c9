#ifndef QVTOOLKIT_ACTOR_DETAIL_TEXTURE_FILE_H
#define QVTOOLKIT_ACTOR_DETAIL_TEXTURE_FILE_H

#include <string>

#include "qvtoolkit/shape/image.h"

// Whether a texture name sends its file to the PNG reader (".png", ".PNG" or ".Png" in it).
bool isPngTextureName(const std::string& name);

// Reads a character's texture file the way loading a character does: the reader is chosen
// by the file's first bytes, whatever its name says; a file that cannot be read or is of no
// known kind goes where its name sends it, and fails there. `kind` tells the reader used.
// False when the image could not be read (qv_getImageReadError() says why).
bool readCharacterTexture(const std::string& file, const std::string& name, qv_Image& texture,
                          qv_ImageFileType& kind);

#endif
