#ifndef QV_TOOLS_CHARACTER_ATLAS_H
#define QV_TOOLS_CHARACTER_ATLAS_H

// Where each part's surface lies in its texture. The body builders map onto these bands and
// the painters draw into them, so both read the numbers from here.

namespace character {

struct Band {
    double v0, v1;  // picture rows as shares of the height, v0 at the top end of the part
};

// Clothes texture: one horizontal band per part, u running once around the part.
constexpr Band kChestBand{0.00, 0.25};
constexpr Band kUpperArmBand{0.27, 0.37};
constexpr Band kForearmBand{0.39, 0.47};
constexpr Band kHipsBand{0.49, 0.64};
constexpr Band kThighBand{0.66, 0.77};
constexpr Band kShinBand{0.79, 0.89};
// Shoes run from the heel (v0) to the toe, u = 0 on top and u = 0.5 under the sole.
constexpr Band kShoeBand{0.91, 1.00};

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
