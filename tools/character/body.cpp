/*
 * Builds a low-polygon girl as separate meshes, one per body part, and links them into a joint
 * tree. Most parts start as a few hand-placed cross sections that are resampled and skinned into a
 * tube; the head and the hair shell are ring grids computed from angles. Right limbs are built
 * once and mirrored for the left. All positions and pivots share one character space, y up and the
 * face towards -z, so neither is relative to a parent. buildCharacter adds each parent before its
 * children, because parents are looked up by name among the parts already added.
 */
#include "tools/character/body.h"

#include "tools/character/atlas.h"

#include <algorithm>
#include <cmath>

namespace character {

// The base joint has no part, so no name finds it. With duplicate names the first part wins.
int Character::joint(const std::string& name) const
{
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].name == name) return static_cast<int>(i) + 1;
    return -1;
}

// The -1 of a failed joint() lookup gives the origin, like the base joint. Above 0, joint must not
// exceed parts.size().
Vec3 Character::pivot(int joint) const
{
    return joint <= 0 ? Vec3(0, 0, 0) : parts[joint - 1].pivot;
}

// -1 marks the end of the chain: the base joint has no parent, while a part hung directly on it
// answers 0.
int Character::parent(int joint) const
{
    return joint <= 0 ? -1 : parts[joint - 1].parent;
}

namespace {

// The values are indices into the materials table in buildCharacter, so the two orders must change
// together.
enum MaterialId { kFace = 0, kHair = 1, kClothes = 2, kSkin = 3, kShoes = 4 };

TubeSection section(const Vec3& c, double side, double back, double squareness = 2.0)
{
    TubeSection s;
    s.center = c;
    s.side = side;
    s.back = back;
    s.squareness = squareness;
    return s;
}

// A limb segment from `a` to `b`, radii given at shares of its length.
struct RadiusKey {
    double t, side, back;
    Vec3 offset{};
};

// Each key's centre is the point at share t from a to b plus its offset. For the upper arm, t =
// 0.35 gives y = 44 - 0.35 * 8.7 = 40.955. The keys are only controls; `rings` sets how many
// sections the tube gets.
std::vector<TubeSection> limb(const Vec3& a, const Vec3& b, const std::vector<RadiusKey>& keys, int rings)
{
    std::vector<TubeSection> controls;
    for (const RadiusKey& k : keys) controls.push_back(section(lerp(a, b, k.t) + k.offset, k.side, k.back));
    return resampleSections(controls, rings);
}

// The band's v0 belongs to the first section, so callers list their sections from the end that
// lies at the top of the band.
TubeOptions bandOptions(const Band& band, int columns, int capRings = 4)
{
    TubeOptions o;
    o.columns = columns;
    o.capRings = capRings;
    o.v0 = band.v0;
    o.v1 = band.v1;
    return o;
}

Vec3 mirror(const Vec3& p) { return {-p.x, p.y, p.z}; }

// Head surface point at polar angle theta (0 at the crown) and azimuth a (0 at the back,
// pi/2 at her right, pi at the face). The lower half narrows to a small rounded chin.
Vec3 headPoint(double theta, double a)
{
    double yn = std::cos(theta), rn = std::sin(theta);
    double sx = std::sin(a), cz = std::cos(a);
    double fx = 1.0, fzBack = 1.0, fzFront = 1.0;
    if (yn < 0) {
        // s runs from 0 at the widest line to 1 under the chin, so the width shrinks to 70% but
        // the front depth only to 92%, which keeps the chin forward.
        double s = std::pow(-yn, 1.5);
        fx = 1.0 - 0.30 * s;
        fzBack = 1.0 - 0.30 * s;
        fzFront = 1.0 - 0.08 * s;
    } else {
        fzBack = 1.04;
    }
    double z = rn * cz * kHeadRadiusZ * (cz > 0 ? fzBack : fzFront);
    // Cheeks a little fuller just below the eyes.
    double cheek = 1.0 + 0.05 * std::exp(-std::pow((yn + 0.35) / 0.25, 2.0));
    // The cheek factor widens x only. It peaks at 5% where yn = -0.35, which is height 54 - 0.35 *
    // 6.4 = 51.76.
    return {rn * sx * kHeadRadiusX * fx * cheek, kHeadCenterY + yn * kHeadRadiusY, kHeadCenterZ + z};
}

Mesh buildHead()
{
    const int columns = 32, rings = 20;
    RingGrid g;
    Vec3 c(0, kHeadCenterY, kHeadCenterZ);
    // Rings 0 and 20 are left out because each would collapse to a single point; the two poles
    // below stand in for them. Equal steps of theta make v = theta / pi, the latitude layout the
    // face texture uses.
    for (int i = 1; i < rings; ++i) {
        double theta = kPi * i / rings;
        std::vector<Vec3> ring;
        for (int j = 0; j < columns; ++j) ring.push_back(headPoint(theta, 2.0 * kPi * j / columns));
        g.rings.push_back(ring);
        g.centers.push_back(c);
        g.v.push_back(static_cast<double>(i) / rings);
    }
    g.startPole = g.endPole = true;
    g.startPoint = headPoint(0.0, 0.0);
    g.endPoint = headPoint(kPi, 0.0);
    g.startV = 0.0;
    g.endV = 1.0;
    Mesh m;
    addRingGrid(m, g);
    return m;
}

// Hair: a double-sided shell over the head that falls straight below the widest line,
// short over the forehead, long at the sides, to the nape at the back; twin tails with ties.
Mesh buildHair()
{
    const int columns = 44, rows = 12;
    const double grow = 1.085;
    Vec3 c(0, kHeadCenterY, kHeadCenterZ);
    auto shell = [&](double theta, double a, double lift) {
        // Down to the widest line the shell follows the enlarged head. Beyond it t stays at pi/2,
        // and the rest of theta becomes a straight fall.
        double t = std::min(theta, 0.5 * kPi);
        double sx = std::sin(a), cz = std::cos(a);
        double top = std::max(0.0, std::cos(t));
        Vec3 p(std::sin(t) * sx * kHeadRadiusX * grow, kHeadCenterY + std::cos(t) * kHeadRadiusY * grow + 0.6 * top,
               kHeadCenterZ + std::sin(t) * cz * kHeadRadiusZ * (cz > 0 ? 1.04 : 1.0) * grow);
        if (theta > 0.5 * kPi) {
            // The excess angle times the head radius is the fall in length units. At the sides the
            // excess is 6.3 / 6.4, so the drop is 6.3, the tips hang at y = 54 - 6.3 = 47.7 and
            // the flare is 1.22.
            double drop = (theta - 0.5 * kPi) * kHeadRadiusY;
            double flare = 1.0 + 0.035 * drop;
            p = Vec3(p.x * flare, p.y - drop, kHeadCenterZ + (p.z - kHeadCenterZ) * flare);
        }
        // Direction in which lift pulls the point inwards. Below c.y + 2 the reference takes the
        // point's own height, so the pull is horizontal there and the hanging hair is not
        // shortened.
        Vec3 d = normalized(p - Vec3(c.x, std::min(p.y, c.y + 2.0), c.z));
        return p - d * lift;
    };
    // Strand length as a theta for shell(). The fringe at 1.16 to 1.26 stays above the widest line
    // (pi/2); the sides and the back pass it. The two smoothsteps blend fringe into sides, then
    // sides into back.
    auto length = [&](double a) {
        double front = std::fabs(a - kPi);  // 0 at the face, pi at the back
        double fringe = 1.16 + 0.10 * std::pow(std::sin(front * 3.2), 2.0);
        double sides = 0.5 * kPi + 6.3 / kHeadRadiusY;
        double back = 0.5 * kPi + 4.6 / kHeadRadiusY;
        double l = fringe + (sides - fringe) * smoothstep(0.9, 1.3, front);
        return l + (back - l) * smoothstep(2.1, 2.7, front);
    };
    Mesh m;
    for (int layer = 0; layer < 2; ++layer) {
        // The second layer lies 0.22 further in and faces inwards, so the hair has a visible inner
        // side at its open lower edge.
        double lift = layer == 0 ? 0.0 : 0.22;
        RingGrid g;
        g.facesInside = layer == 1;
        g.u0 = 0.0;
        g.u1 = 1.0;
        for (int i = 1; i <= rows; ++i) {
            std::vector<Vec3> ring;
            for (int j = 0; j < columns; ++j) {
                double a = 2.0 * kPi * j / columns;
                // Each column divides its own length into 12 rows, so the last row is the strand
                // tip at every azimuth and has v = 0.62 throughout. The tip zone from v = 0.50
                // therefore starts between rows 9 and 10 all round.
                ring.push_back(shell(length(a) * i / rows, a, lift));
            }
            g.rings.push_back(ring);
            g.centers.push_back(c);
            g.v.push_back(kHairShellBand.v0 + (kHairShellBand.v1 - kHairShellBand.v0) * i / rows);
        }
        // Only the crown is closed. Any azimuth serves for it, since sin(0) removes the angle.
        g.startPole = true;
        g.startPoint = shell(0.0, 0.0, lift);
        g.startV = kHairShellBand.v0;
        addRingGrid(m, g);
    }
    for (int side = 0; side < 2; ++side) {
        // The centres are mirrored before the tube is made, so unlike mirrored() there are no
        // finished faces to turn round.
        auto place = [side](const Vec3& p) { return side == 0 ? p : mirror(p); };
        std::vector<TubeSection> controls = {
            section(place({5.2, 57.0, 2.3}), 0.7, 0.7), section(place({6.3, 56.9, 2.6}), 0.75, 0.75),
            section(place({7.3, 56.3, 3.0}), 1.4, 1.3),
            section(place({8.4, 54.3, 3.6}), 1.85, 1.6), section(place({9.0, 50.8, 4.0}), 1.8, 1.6),
            section(place({8.8, 47.0, 4.1}), 1.45, 1.3), section(place({8.2, 43.8, 3.9}), 0.9, 0.85),
            section(place({7.6, 41.8, 3.6}), 0.3, 0.3)};
        TubeOptions o;
        o.columns = 10;
        o.capRings = 2;
        o.startCap = 0.6;
        o.endCap = 0.8;
        o.u0 = 0.0;
        o.u1 = kTailU1;
        o.v0 = kTailBand.v0;
        o.v1 = kTailBand.v1;
        o.backHint = Vec3(0, 0, 1);
        addTube(m, resampleSections(controls, 10), o);

        // The tie: a small ring of beads around the root of the tail.
        std::vector<TubeSection> tie = {section(place({5.95, 56.95, 2.5}), 1.05, 1.05),
                                        section(place({6.35, 56.9, 2.65}), 1.1, 1.1)};
        TubeOptions t;
        t.columns = 10;
        t.capRings = 2;
        t.startCap = 0.5;
        t.endCap = 0.5;
        // The ties share the tails' rows but use the columns right of kTailU1, so the two never
        // overlap in the texture.
        t.u0 = kTieU0;
        t.u1 = 1.0;
        t.v0 = kTailBand.v0;
        t.v1 = kTailBand.v1;
        addTube(m, tie, t);
    }
    return m;
}

// The sections run from the collar down, matching the band. The lowest, at y = 33.2, lies inside
// the hips, which reach up to 34.6; the overlap covers the waist around the chest pivot at 33.6.
Mesh buildTorso()
{
    std::vector<TubeSection> controls = {
        section({0, 46.3, 0.45}, 1.9, 1.6),  section({0, 45.6, 0.35}, 3.4, 2.2),
        section({0, 44.5, 0.25}, 5.5, 2.75), section({0, 42.6, 0.1}, 5.4, 3.05),
        section({0, 40.6, -0.15}, 4.9, 3.3), section({0, 38.2, 0.0}, 4.25, 2.95),
        section({0, 35.8, 0.1}, 3.85, 2.7),  section({0, 33.2, 0.15}, 4.05, 2.85)};
    TubeOptions o = bandOptions(kChestBand, 24, 3);
    o.startCap = 0.5;
    o.endCap = 0.5;
    Mesh m;
    addTube(m, resampleSections(controls, 14), o);
    return m;
}

Mesh buildHips()
{
    std::vector<TubeSection> controls = {
        section({0, 34.6, 0.15}, 3.95, 2.8), section({0, 32.4, 0.2}, 4.5, 3.15),
        section({0, 30.0, 0.3}, 5.2, 3.55),  section({0, 28.0, 0.35}, 5.15, 3.45),
        section({0, 27.3, 0.3}, 4.2, 2.8)};
    TubeOptions o = bandOptions(kHipsBand, 24, 3);
    o.startCap = 0.4;
    o.endCap = 0.45;
    Mesh m;
    addTube(m, resampleSections(controls, 8), o);
    return m;
}

// Both ends are buried: the top at 49.8 is above the chin at 47.6, the bottom at 44.8 below the
// collar at 46.3. No band is set because the skin material has no texture.
Mesh buildNeck()
{
    Mesh m;
    TubeOptions o;
    o.columns = 14;
    o.capRings = 2;
    o.startCap = 0.5;
    o.endCap = 0.5;
    addTube(m, {section({0, 49.8, 0.55}, 1.45, 1.45), section({0, 44.8, 0.35}, 1.5, 1.45)}, o);
    return m;
}

// Right-side limb geometry; the left side is its mirror image.
const Vec3 kShoulder(6.0, 44.0, 0.3);
// A joint point ends one segment, starts the next and is also the pivot in buildCharacter, so
// moving it moves all three together.
const Vec3 kElbow(6.8, 35.3, 0.5);
const Vec3 kWrist(7.35, 27.7, 0.2);
const Vec3 kFingertip(7.55, 22.9, 0.0);
const Vec3 kHip(2.8, 29.0, 0.2);
const Vec3 kKnee(2.6, 16.5, 0.2);
// The shoe is placed by fixed coordinates, so moving the ankle means moving its sections too.
const Vec3 kAnkle(2.5, 4.1, 0.6);

Mesh buildUpperArm()
{
    Mesh m;
    TubeOptions o = bandOptions(kUpperArmBand, 14, 3);
    addTube(m, limb(kShoulder, kElbow, {{0, 1.75, 1.75}, {0.35, 1.55, 1.6}, {0.75, 1.35, 1.4}, {1.0, 1.25, 1.3}}, 7), o);
    return m;
}

// The first key repeats the upper arm's last radii, 1.25 and 1.3, so the surfaces meet at the
// elbow. Thigh and shin do the same at the knee with 1.85 and 1.9.
Mesh buildForearm()
{
    Mesh m;
    TubeOptions o = bandOptions(kForearmBand, 14, 3);
    addTube(m, limb(kElbow, kWrist, {{0, 1.25, 1.3}, {0.25, 1.3, 1.4}, {0.7, 1.0, 1.15}, {1.0, 0.82, 1.05}}, 6), o);
    return m;
}

Mesh buildHand()
{
    Mesh m;
    TubeOptions o;
    o.columns = 12;
    o.capRings = 3;
    o.startCap = 0.6;
    o.endCap = 1.0;
    Vec3 palmOut(0.25, 0, 0);
    addTube(m, limb(kWrist, kFingertip, {{0, 0.78, 1.02}, {0.3, 0.9, 1.38, palmOut}, {0.65, 0.78, 1.28, palmOut * 0.6}, {1.0, 0.6, 0.95}}, 7), o);
    // Thumb, along the front of the palm.
    TubeOptions t;
    t.columns = 8;
    t.capRings = 2;
    t.startCap = 0.5;
    t.endCap = 1.0;
    // The thumb has fixed coordinates and does not follow kWrist or kFingertip.
    addTube(m, {section({7.2, 26.9, -0.6}, 0.42, 0.45), section({7.0, 25.7, -1.35}, 0.42, 0.42),
                section({6.95, 24.8, -1.55}, 0.38, 0.38)}, t);
    return m;
}

Mesh buildThigh()
{
    Mesh m;
    TubeOptions o = bandOptions(kThighBand, 16, 3);
    addTube(m, limb(kHip, kKnee, {{0, 2.65, 2.65}, {0.15, 2.75, 2.8}, {0.6, 2.35, 2.4}, {1.0, 1.85, 1.9}}, 8), o);
    return m;
}

Mesh buildShin()
{
    Mesh m;
    TubeOptions o = bandOptions(kShinBand, 16, 3);
    addTube(m, limb(kKnee, kAnkle, {{0, 1.85, 1.9}, {0.25, 1.95, 2.05, {0, 0, 0.25}}, {0.7, 1.42, 1.45}, {1.0, 1.2, 1.25}}, 8), o);
    return m;
}

// In every section the centre height equals the "back" radius, such as 2.35 and 2.35 at the heel,
// which puts the sole at y = 0. Change both together.
Mesh buildShoe()
{
    // Along the foot from heel to toe; "back" is up, so the sections are width by height.
    std::vector<TubeSection> controls = {
        section({2.5, 2.35, 2.35}, 1.45, 2.35, 3.0), section({2.5, 2.45, 1.0}, 1.75, 2.45, 3.0),
        section({2.5, 1.8, -1.0}, 1.9, 1.8, 3.2),    section({2.45, 1.3, -3.0}, 1.95, 1.3, 3.2),
        section({2.4, 1.05, -4.7}, 1.65, 1.05, 3.0)};
    TubeOptions o;
    o.columns = 16;
    o.capRings = 3;
    o.startCap = 0.5;
    o.endCap = 0.9;
    // Turns the sections' "back" axis upwards; the foot runs along z, so that axis cannot serve as
    // it does for the limbs.
    o.backHint = Vec3(0, 1, 0);
    o.flatBottom = true;
    o.v0 = kShoeBand.v0;
    o.v1 = kShoeBand.v1;
    Mesh m;
    addTube(m, resampleSections(controls, 8), o);
    return m;
}

Mesh mirrored(const Mesh& src)
{
    Mesh m;
    for (const Vec3& p : src.positions) m.positions.push_back(mirror(p));
    for (Face f : src.faces) {
        // Mirroring turns the winding round; reverse it back.
        Face g = f;
        // Vertices and their uv pairs are reversed together, so each corner keeps its texture
        // point: 0, 1, 2 becomes 2, 1, 0. The indices stay valid because the positions keep their
        // order.
        for (int k = 0; k < f.count; ++k) {
            g.vertex[k] = f.vertex[f.count - 1 - k];
            g.uv[k] = f.uv[f.count - 1 - k];
        }
        m.faces.push_back(g);
    }
    return m;
}

}  // namespace

Character buildCharacter()
{
    Character c;
    // Listed in MaterialId order. Shoes share the clothes picture, where they have their own band,
    // and differ in their stronger highlight.
    c.materials = {
        {"face", 1.0, 1.0, 1.0, 1.0, 0.8, 0.6, 0.1, 0.05, 5.0, "girl_face.png"},
        {"hair", 1.0, 1.0, 1.0, 1.0, 0.8, 0.6, 0.1, 0.3, 20.0, "girl_hair.bmp"},
        {"clothes", 1.0, 1.0, 1.0, 1.0, 0.8, 0.6, 0.1, 0.05, 5.0, "girl_clothes.png"},
        {"skin", 1.0, 0.855, 0.745, 1.0, 0.8, 0.6, 0.1, 0.05, 5.0, ""},
        {"shoes", 1.0, 1.0, 1.0, 1.0, 0.8, 0.6, 0.1, 0.5, 30.0, "girl_clothes.png"},
    };
    auto add = [&](const std::string& name, int material, const std::string& parent, const Vec3& pivot, Mesh mesh) {
        Part p;
        p.name = name;
        p.material = material;
        // An empty parent means the base joint. Any other name must already have been added, or -1
        // is stored.
        p.parent = parent.empty() ? 0 : c.joint(parent);
        p.pivot = pivot;
        p.mesh = std::move(mesh);
        c.parts.push_back(std::move(p));
    };
    // The order of these calls fixes the joint numbers: hips is 1, chest 2, and so on to foot_l at
    // 17.
    add("hips", kClothes, "", {0, 30.0, 0.3}, buildHips());
    add("chest", kClothes, "hips", {0, 33.6, 0.2}, buildTorso());
    add("neck", kSkin, "chest", {0, 45.6, 0.4}, buildNeck());
    add("head", kFace, "neck", {0, 48.6, 0.5}, buildHead());
    add("hair", kHair, "head", {0, 48.6, 0.5}, buildHair());
    Mesh upper = buildUpperArm(), fore = buildForearm(), hand = buildHand();
    // The mesh is passed by value, so `upper` is still whole when the left arm mirrors it.
    add("upperarm_r", kClothes, "chest", kShoulder, upper);
    add("forearm_r", kClothes, "upperarm_r", kElbow, fore);
    add("hand_r", kSkin, "forearm_r", kWrist, hand);
    add("upperarm_l", kClothes, "chest", mirror(kShoulder), mirrored(upper));
    add("forearm_l", kClothes, "upperarm_l", mirror(kElbow), mirrored(fore));
    add("hand_l", kSkin, "forearm_l", mirror(kWrist), mirrored(hand));
    Mesh thigh = buildThigh(), shin = buildShin(), shoe = buildShoe();
    add("thigh_r", kClothes, "hips", kHip, thigh);
    add("shin_r", kClothes, "thigh_r", kKnee, shin);
    add("foot_r", kShoes, "shin_r", kAnkle, shoe);
    add("thigh_l", kClothes, "hips", mirror(kHip), mirrored(thigh));
    add("shin_l", kClothes, "thigh_l", mirror(kKnee), mirrored(shin));
    add("foot_l", kShoes, "shin_l", mirror(kAnkle), mirrored(shoe));
    return c;
}

}  // namespace character
