#ifndef QV_TOOLS_CHARACTER_PREVIEW_H
#define QV_TOOLS_CHARACTER_PREVIEW_H

// A development aid: orthographic software renderings of the character and its motions,
// written as PNG contact sheets, to look at without the player.

#include "tools/character/body.h"
#include "tools/character/motions.h"
#include "tools/character/paint.h"

#include <map>
#include <string>
#include <vector>

namespace character {

struct PreviewTextures {
    std::map<std::string, Raster> byName;  // texture file name -> picture
    Raster hairAlpha;                      // applied to the texture "girl_hair.bmp"
};

// Writes rest.png (side, front, back and close-ups of the head) and two sheets per motion
// (side and front views at chosen frames, with the joints marked) into `dir`. False when a
// file cannot be written.
bool writePreviews(const std::string& dir, const Character& c, const std::vector<Motion>& motions,
                   const PreviewTextures& textures);

}  // namespace character

#endif
