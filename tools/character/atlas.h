#ifndef QV_TOOLS_CHARACTER_ATLAS_H
#define QV_TOOLS_CHARACTER_ATLAS_H

// Where each part's surface lies in its texture. The body builders map onto these bands and
// the painters draw into them, so both read the numbers from here.

namespace character {

struct Band {
    double v0, v1;  // picture rows as shares of the height, v0 at the top end of the part
};

// Clothes texture: one horizontal band per part, u running once around the part.
constexpr Band kChestBand{0.00, 0.27};
constexpr Band kUpperArmBand{0.29, 0.41};
constexpr Band kForearmBand{0.43, 0.53};
constexpr Band kHipsBand{0.55, 0.71};
constexpr Band kThighBand{0.73, 0.85};
constexpr Band kShinBand{0.87, 1.00};

// Hair texture: the shell from the crown (v = 0) to the strand tips, the tails, the ties.
constexpr Band kHairShellBand{0.00, 0.62};
constexpr double kHairTipsStart = 0.50;  // the alpha map cuts the strand tips below this
constexpr Band kTailBand{0.64, 0.98};
constexpr double kTailU1 = 0.75;          // tails use u 0 ... 0.75
constexpr double kTieU0 = 0.80;           // ties use u 0.8 ... 1

// Head: latitude and longitude, v = 0 at the crown, v = 1 under the chin; u = 0.5 is the
// front of the face.
constexpr double kHeadCenterY = 54.0;
constexpr double kHeadCenterZ = 0.2;
constexpr double kHeadRadiusX = 5.5;
constexpr double kHeadRadiusY = 6.4;
constexpr double kHeadRadiusZ = 5.7;

}  // namespace character

#endif
