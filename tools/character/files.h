#ifndef QV_TOOLS_CHARACTER_FILES_H
#define QV_TOOLS_CHARACTER_FILES_H

// Writes the character's files: the model, the joint setup, the motions and the textures.

#include "tools/character/body.h"
#include "tools/character/motions.h"
#include "tools/character/paint.h"

#include <string>

namespace character {

bool writeModel(const std::string& path, const Character& c);
bool writeJointSetup(const std::string& path, const Character& c);
bool writeMotion(const std::string& path, const Character& c, const Motion& m);
// PNG when the name ends in ".png", else BMP; always without alpha (alpha maps are their own files).
bool writeImage(const std::string& path, const Raster& raster);

}  // namespace character

#endif
