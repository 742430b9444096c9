#include "tools/character/paint.h"

#include "tools/character/atlas.h"
#include "tools/character/character_math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace character {

namespace {

using Shader = std::function<Color(double u, double v)>;

Color rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0, 1.0}; }

Color mix(const Color& a, const Color& b, double t)
{
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color shade(const Color& c, double k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Integer hash noise: the same numbers on every machine.
double hash1(std::uint32_t n)
{
    std::uint32_t x = n * 747796405u + 2891336453u;
    x = ((x >> ((x >> 28u) + 4u)) ^ x) * 277803737u;
    x = (x >> 22u) ^ x;
    return (x & 0xffffffu) / 16777215.0;
}

double hash2(int x, int y)
{
    return hash1((static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u + 83492791u));
}

// Smooth value noise, periodic in x with the given period (in cells).
double noise2(double x, double y, int period)
{
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    double fx = x - xi, fy = y - yi;
    auto wrap = [period](int i) { return ((i % period) + period) % period; };
    double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    double a = hash2(wrap(xi), yi), b = hash2(wrap(xi + 1), yi);
    double c = hash2(wrap(xi), yi + 1), d = hash2(wrap(xi + 1), yi + 1);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Each pixel is the mean of 4 x 4 samples, which smooths the edges of the shapes.
Raster render(int width, int height, const Shader& shader)
{
    Raster out(width, height);
    const int n = 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Color sum{0, 0, 0, 0};
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    Color c = shader((x + (sx + 0.5) / n) / width, (y + (sy + 0.5) / n) / height);
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                    sum.a += c.a;
                }
            }
            std::uint8_t* p = out.at(x, y);
            const double k = 1.0 / (n * n);
            auto byte = [](double value) { return static_cast<std::uint8_t>(std::lround(clamp01(value) * 255.0)); };
            p[0] = byte(sum.r * k);
            p[1] = byte(sum.g * k);
            p[2] = byte(sum.b * k);
            p[3] = byte(sum.a * k);
        }
    }
    return out;
}

// Inside an axis-aligned ellipse: the value is below 1.
double ellipse(double x, double y, double cx, double cy, double rx, double ry)
{
    double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy;
}

// Five-pointed star of outer radius r, with a point straight up.
bool inStar(double x, double y, double r)
{
    double a = std::atan2(x, y);
    double d = std::hypot(x, y);
    double sector = 2.0 * kPi / 5.0;
    double local = std::fmod(a + 10.0 * sector + 0.5 * sector, sector) - 0.5 * sector;  // -sector/2 ... sector/2
    double inner = r * 0.45;
    // Edge from the point (r, 0) to the notch (inner, sector/2), in polar form.
    double t = std::fabs(local) / (0.5 * sector);
    Vec3 p0(r, 0, 0), p1(inner * std::cos(0.5 * sector), inner * std::sin(0.5 * sector), 0);
    Vec3 q(d * std::cos(t * 0.5 * sector), d * std::sin(t * 0.5 * sector), 0);
    Vec3 e = p1 - p0, w = q - p0;
    return e.x * w.y - e.y * w.x >= 0;
}

const Color kSkin = rgb(255, 218, 190);
const Color kHairBase = rgb(150, 78, 44);
const Color kHairDark = rgb(96, 46, 26);
const Color kHairLight = rgb(214, 136, 84);
const Color kShirt = rgb(248, 128, 160);
const Color kWhite = rgb(250, 250, 252);
const Color kDenim = rgb(74, 112, 178);
const Color kSockStripe = rgb(240, 96, 140);

// Face painting works in front view units: X across the face (her right positive), Y up.
Color faceShader(double u, double v)
{
    double theta = v * kPi, a = u * 2.0 * kPi;
    double X = std::sin(theta) * std::sin(a) * kHeadRadiusX;
    double Y = kHeadCenterY + std::cos(theta) * kHeadRadiusY;
    bool front = std::cos(a) < 0.0;
    Color c = kSkin;
    // Soft shade toward the back and under the chin, so gaps under the hair stay dark.
    double back = smoothstep(-0.2, 0.5, std::cos(a));
    double covered = std::max(back * smoothstep(47.5, 50.0, Y), smoothstep(56.5, 57.8, Y));
    c = mix(c, kHairDark, covered);
    if (!front) return c;

    // Cheeks.
    for (double s : {-1.0, 1.0}) {
        double e = ellipse(X, Y, s * 2.75, 51.35, 0.85, 0.45);
        if (e < 1.0) c = mix(c, rgb(255, 150, 160), 0.45 * (1.0 - e));
    }
    // Eyes: white, iris, pupil, shine, then the lashes over the top.
    for (double s : {-1.0, 1.0}) {
        double ex = s * 2.05, ey = 53.05;
        double white = ellipse(X, Y, ex, ey, 0.9, 1.2);
        if (white < 1.0) {
            c = mix(kWhite, rgb(215, 215, 235), smoothstep(ey + 0.2, ey + 1.2, Y));
            double iris = ellipse(X, Y, ex - s * 0.05, ey - 0.1, 0.72, 1.02);
            if (iris < 1.0) {
                Color top = rgb(88, 46, 30), bottom = rgb(204, 132, 64);
                c = mix(top, bottom, smoothstep(ey + 0.6, ey - 0.9, Y));
                if (iris > 0.78) c = shade(c, 0.65);
                if (ellipse(X, Y, ex - s * 0.05, ey - 0.15, 0.34, 0.52) < 1.0) c = rgb(40, 22, 16);
            }
            if (ellipse(X, Y, ex + s * 0.24, ey + 0.42, 0.24, 0.28) < 1.0) c = kWhite;
            if (ellipse(X, Y, ex - s * 0.2, ey - 0.55, 0.12, 0.12) < 1.0) c = kWhite;
        }
        // Upper lid line: a thick arc over the eye with a little flick at the outer corner.
        double dx = (X - ex) / 0.98;
        if (std::fabs(dx) < 1.0) {
            double lid = ey + 1.2 * std::sqrt(std::max(0.0, 1.0 - dx * dx)) - 0.12;
            double thick = 0.24 + 0.08 * std::max(0.0, s * dx);
            if (Y > lid && Y < lid + thick) c = rgb(48, 28, 26);
        }
        double fx = s * (X - ex);
        if (fx > 0.75 && fx < 1.2) {
            double yFlick = ey + 0.55 + (fx - 0.75) * 0.6;
            if (Y > yFlick - 0.14 && Y < yFlick + 0.1) c = rgb(48, 28, 26);
        }
        // Lower lash, thin.
        double lower = ellipse(X, Y, ex, ey - 0.02, 0.82, 1.22);
        if (lower >= 1.0 && lower < 1.09 && Y < ey - 0.7) c = mix(c, rgb(140, 80, 70), 0.8);
        // Brows.
        double bx = (X - ex) / 0.8;
        if (std::fabs(bx) < 1.0) {
            double brow = ey + 2.0 + 0.18 * (1.0 - bx * bx) - 0.1 * s * bx;
            if (std::fabs(Y - brow) < 0.09 * (1.2 - bx * bx * 0.6)) c = rgb(120, 62, 40);
        }
    }
    // A hint of a nose.
    if (ellipse(X, Y, 0.05, 51.55, 0.16, 0.08) < 1.0) c = mix(c, rgb(230, 160, 140), 0.7);
    // Open smile: a flat top edge and a round bottom, a tongue in it.
    double my = 50.0;
    double topEdge = my + 0.12 * (X / 0.62) * (X / 0.62);
    double mouth = ellipse(X, Y, 0.0, my, 0.62, 0.55);
    if (mouth < 1.0 && Y < topEdge) {
        c = rgb(150, 44, 58);
        if (ellipse(X, Y, 0.0, my - 0.55, 0.42, 0.3) < 1.0) c = rgb(240, 122, 132);
        if (mouth > 0.8 || Y > topEdge - 0.06) c = rgb(110, 34, 40);
    }
    return c;
}

// Hair strands run along v; the shine ring lies a third of the way down.
Color hairShader(double u, double v)
{
    if (v >= kHairShellBand.v0 && v <= kHairShellBand.v1 + 0.01) {
        double w = (v - kHairShellBand.v0) / (kHairShellBand.v1 - kHairShellBand.v0);
        double streak = 0.6 * noise2(u * 160.0, w * 3.0, 160) + 0.4 * noise2(u * 48.0, w * 1.5, 48);
        Color c = mix(kHairDark, kHairBase, 0.35 + 0.9 * streak);
        double ring = 0.3 + 0.04 * std::sin(u * 2.0 * kPi * 14.0);
        double shine = std::exp(-std::pow((w - ring) / 0.045, 2.0)) * (0.4 + 0.6 * streak);
        c = mix(c, kHairLight, shine);
        c = mix(c, kHairDark, 0.35 * smoothstep(0.75, 1.0, w));
        return c;
    }
    if (v >= kTailBand.v0 - 0.01 && v <= kTailBand.v1 + 0.01) {
        double w = clamp01((v - kTailBand.v0) / (kTailBand.v1 - kTailBand.v0));
        if (u >= kTieU0 - 0.01) {
            Color tie = rgb(238, 76, 138);
            double bead = std::sin(w * kPi * 6.0);
            return mix(tie, rgb(255, 190, 220), 0.35 * std::max(0.0, bead));
        }
        double su = u / kTailU1;
        double streak = 0.6 * noise2(su * 60.0, w * 4.0, 60) + 0.4 * noise2(su * 20.0, w * 2.0, 20);
        Color c = mix(kHairDark, kHairBase, 0.35 + 0.9 * streak);
        double shine = std::exp(-std::pow((w - 0.3) / 0.08, 2.0)) * (0.3 + 0.7 * streak);
        c = mix(c, kHairLight, shine);
        return mix(c, kHairDark, 0.3 * smoothstep(0.7, 1.0, w));
    }
    return kHairBase;
}

// Strand tips: each strand a point, its length varying from strand to strand.
Color hairAlphaShader(double u, double v)
{
    Color on{1, 1, 1, 1}, off{0, 0, 0, 1};
    double tipStart = (kHairTipsStart - kHairShellBand.v0) / (kHairShellBand.v1 - kHairShellBand.v0);
    if (v < kHairShellBand.v0 || v > kHairShellBand.v1 + 0.005) return on;
    double w = (v - kHairShellBand.v0) / (kHairShellBand.v1 - kHairShellBand.v0);
    if (w < tipStart) return on;
    const int strands = 44;
    double s = u * strands;
    int k = static_cast<int>(std::floor(s)) % strands;
    double across = std::fabs((s - std::floor(s)) - 0.5) * 2.0;  // 0 at the strand's middle
    double reach = 0.55 + 0.45 * hash1(static_cast<std::uint32_t>(k) * 7u + 3u);
    double end = 1.0 - reach * std::pow(across, 1.4);
    double local = (w - tipStart) / (1.0 - tipStart);
    return local < end * 0.995 ? on : off;
}

// Clothes: u around the part (0.5 at its front), w from its top end (0) to its bottom end (1).
Color clothesShader(double u, double v)
{
    auto within = [v](const Band& b) { return v >= b.v0 - 0.005 && v <= b.v1 + 0.005; };
    auto local = [v](const Band& b) { return clamp01((v - b.v0) / (b.v1 - b.v0)); };
    double front = std::fabs(u - 0.5);  // 0 at the front, 0.5 at the back

    if (within(kChestBand)) {
        double w = local(kChestBand);
        Color c = kShirt;
        if (w < 0.085) return kWhite;                   // collar round the neck
        if (w < 0.11) return rgb(230, 100, 136);
        // Star on the front, in surface units (about 27 around, 16 down).
        double X = (u - 0.5) * 27.0, Y = (0.43 - w) * 16.0;
        if (inStar(X, Y, 2.35)) c = rgb(255, 236, 120);
        else if (inStar(X, Y, 2.75)) c = kWhite;
        if (w > 0.86 && w < 0.9) c = kWhite;                 // hem stripe
        return c;
    }
    if (within(kUpperArmBand)) {
        double w = local(kUpperArmBand);
        if (w < 0.4) return kShirt;                     // short sleeve
        if (w < 0.47) return kWhite;                    // its trim
        return kSkin;
    }
    if (within(kForearmBand)) {
        double w = local(kForearmBand);
        if (w > 0.8 && w < 0.92) {                      // wristband
            double rib = std::sin(u * 2.0 * kPi * 16.0);
            return mix(rgb(255, 206, 70), rgb(255, 236, 150), 0.5 + 0.5 * rib);
        }
        return kSkin;
    }
    if (within(kHipsBand)) {
        double w = local(kHipsBand);
        double grain = 0.06 * (noise2(u * 200.0, w * 120.0, 200) - 0.5);
        Color c = shade(kDenim, 1.0 + grain);
        if (w > 0.12 && w < 0.24) c = shade(kDenim, 1.12 + grain);            // waistband
        if (std::fabs(w - 0.12) < 0.006 || std::fabs(w - 0.24) < 0.006) c = rgb(236, 190, 90);  // stitching
        if (front < 0.004 && w > 0.24) c = shade(kDenim, 0.75);               // front seam
        if (std::fabs(front - 0.5) < 0.004 && w > 0.24) c = shade(kDenim, 0.75);
        if (ellipse(u, w, 0.5, 0.18, 0.012, 0.035) < 1.0) c = rgb(250, 214, 90);  // button
        return c;
    }
    if (within(kThighBand)) {
        double w = local(kThighBand);
        double grain = 0.06 * (noise2(u * 120.0, w * 60.0, 120) - 0.5);
        if (w < 0.3) return shade(kDenim, 1.0 + grain);
        if (w < 0.37) return shade(kDenim, 1.25 + grain);        // rolled cuff
        return kSkin;
    }
    if (within(kShoeBand)) {
        double w = local(kShoeBand);
        double under = std::fabs(u - 0.5);  // 0 under the sole, 0.5 on top
        if (under < 0.21) return under < 0.19 ? rgb(250, 250, 250) : rgb(200, 200, 205);  // sole
        if (w > 0.84 && under > 0.3) return kWhite;                                        // toe cap
        if (under > 0.44 && w > 0.38 && w < 0.7) {                                          // laces
            double cross = std::fmod(w * 40.0, 1.0);
            return cross < 0.35 ? kWhite : rgb(190, 40, 60);
        }
        return rgb(228, 52, 74);
    }
    if (within(kShinBand)) {
        double w = local(kShinBand);
        if (w < 0.14) return kSkin;
        if (w < 0.2) return kSockStripe;
        if ((w > 0.26 && w < 0.3) || (w > 0.35 && w < 0.39)) return kSockStripe;
        return kWhite;
    }
    return kSkin;
}

}  // namespace

Raster paintFace() { return render(512, 256, faceShader); }
Raster paintHair() { return render(512, 512, hairShader); }
Raster paintHairAlpha() { return render(512, 512, hairAlphaShader); }
Raster paintClothes() { return render(512, 512, clothesShader); }

}  // namespace character
