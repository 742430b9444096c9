#ifndef QV_TOOLS_CHARACTER_PAINT_H
#define QV_TOOLS_CHARACTER_PAINT_H

// The character's textures, painted from functions of the picture coordinates.

#include <cstdint>
#include <vector>

namespace character {

struct Color {
    double r = 0, g = 0, b = 0, a = 1;  // 0 ... 1
};

// RGBA picture, row 0 at the top.
struct Raster {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    Raster() = default;
    Raster(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    std::uint8_t* at(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

Raster paintFace();        // skin, eyes, brows, mouth and cheeks; hair colour where hair covers
Raster paintHair();        // strands, shine, tails and ties
Raster paintHairAlpha();   // white where the hair is, black between the strand tips (red = alpha)
Raster paintClothes();     // shirt, sleeves, skin of the arms, shorts, socks

}  // namespace character

#endif
