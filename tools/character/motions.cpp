#include "tools/character/motions.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace character {

int Motion::length() const
{
    int longest = 0;
    for (const auto& track : tracks) {
        int total = 0;
        for (const Key& k : track) total += k.span;
        longest = std::max(longest, total);
    }
    return longest;
}

Pose restPose(const Character& c)
{
    Pose pose(c.jointCount());
    for (int j = 1; j < c.jointCount(); ++j) pose[j].position = c.pivot(j) - c.pivot(c.parent(j));
    return pose;
}

std::vector<Placement> placeJoints(const Character& c, const Pose& pose)
{
    std::vector<Placement> out(c.jointCount());
    out[0] = {pose[0].rotation, pose[0].position};
    // Parents come before their children in the part list.
    for (int j = 1; j < c.jointCount(); ++j) {
        const Placement& p = out[c.parent(j)];
        out[j] = {p.rotation * pose[j].rotation, p.apply(pose[j].position)};
    }
    return out;
}

namespace {

Quat blendRotation(const Quat& a, const Quat& b, double t, int type)
{
    auto same = [](const Quat& p, const Quat& q) {
        return std::fabs(p.s - q.s) < 1e-12 &&
               (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z) < 1e-12;
    };
    switch (type) {
    case kLinear:
        return same(a, b) ? a : normalized(a * (1 - t) + b * t);
    case kSmooth: {
        if (same(a, b)) return a;
        Quat bb = dot(a, b) < 0 ? -b : b;
        Quat na = normalized(a), nb = normalized(bb);
        double d = std::clamp(dot(na, nb), -1.0, 1.0);
        double th = std::acos(d);
        if (std::fabs(std::sin(th)) < 1e-12) return normalized(a * (1 - t) + b * t);
        return na * (std::sin((1 - t) * th) / std::sin(th)) + nb * (std::sin(t * th) / std::sin(th));
    }
    case kAccel:
        return a * (1 - t * t * t) + b * (t * t * t);
    case kDecel: {
        double u = 1 - t;
        return a * (u * u * u) + b * (1 - u * u * u);
    }
    default:
        return b;
    }
}

Vec3 blendPosition(const Vec3& a, const Vec3& b, double t, int type)
{
    switch (type) {
    case kLinear:
        return a * (1 - t) + b * t;
    case kSmooth: {
        double s = t * kPi * 0.5;
        return a * (std::cos(s) * std::cos(s)) + b * (std::sin(s) * std::sin(s));
    }
    case kAccel:
        return a * (1 - t * t * t) + b * (t * t * t);
    case kDecel: {
        double u = 1 - t;
        return a * (u * u * u) + b * (1 - u * u * u);
    }
    default:
        return b;
    }
}

}  // namespace

Pose evaluateMotion(const Motion& m, const Pose& start, int frame)
{
    Pose pose = start;
    // Frames before `frame` matter only for the first key, which is approached a share of the
    // remaining way each frame; so play every frame from 1.
    for (int f = 1; f <= frame; ++f) {
        for (std::size_t j = 0; j < m.tracks.size() && j < pose.size(); ++j) {
            const auto& track = m.tracks[j];
            int sum = 0, k = -1, offset = 0;
            for (std::size_t i = 0; i < track.size(); ++i) {
                if (f < sum + track[i].span) {
                    k = static_cast<int>(i);
                    offset = f - sum;
                    break;
                }
                sum += track[i].span;
            }
            if (k < 0) continue;
            double t = static_cast<double>(offset + 1) / track[k].span;
            if (k == 0) {
                pose[j].rotation = normalized(blendRotation(pose[j].rotation, track[0].rotation, t, kLinear));
                pose[j].position = blendPosition(pose[j].position, track[0].position, t, kLinear);
            } else if (offset == 0) {
                pose[j].rotation = track[k - 1].rotation;
                pose[j].position = track[k - 1].position;
            } else {
                pose[j].rotation = normalized(blendRotation(track[k - 1].rotation, track[k].rotation, t, track[k].type));
                pose[j].position = blendPosition(track[k - 1].position, track[k].position, t, track[k].type);
            }
        }
    }
    return pose;
}

namespace {

// A key pose: joint turns in degrees (about x, y, z as jointRotation takes them) and a
// sideways or forward shift of the hips; the height of the hips is found so the lower foot
// stands on the ground.
struct PoseSpec {
    std::map<std::string, Vec3> turns;
    Vec3 hipShift;
};

double lowestFootPoint(const Character& c, const Pose& pose)
{
    std::vector<Placement> place = placeJoints(c, pose);
    double lowest = 1e9;
    for (const char* name : {"foot_r", "foot_l"}) {
        int j = c.joint(name);
        const Part& part = c.parts[j - 1];
        for (const Vec3& v : part.mesh.positions) lowest = std::min(lowest, place[j].apply(v - part.pivot).y);
    }
    return lowest;
}

Pose posed(const Character& c, const PoseSpec& spec)
{
    Pose pose = restPose(c);
    for (const auto& [name, turn] : spec.turns) {
        int j = c.joint(name);
        if (j > 0) pose[j].rotation = jointRotation(turn.x, turn.y, turn.z);
    }
    int hips = c.joint("hips");
    pose[hips].position = pose[hips].position + spec.hipShift;
    // Stand on the ground: the lower foot touches y = 0.
    double low = lowestFootPoint(c, pose);
    pose[hips].position.y -= low;
    return pose;
}

struct Step {
    PoseSpec pose;
    int span;
    int type;
};

Motion makeMotion(const Character& c, const std::string& fileName, const std::vector<Step>& steps)
{
    Motion m;
    m.fileName = fileName;
    m.tracks.resize(c.jointCount());
    for (const Step& s : steps) {
        Pose p = posed(c, s.pose);
        for (int j = 0; j < c.jointCount(); ++j) {
            Key k;
            // The first key is blended toward from the joint's current orientation as the
            // player reads it back, without a sign check: give it the same sign. Later keys
            // keep to the side of the key before, which the unnormalised blends need.
            if (m.tracks[j].empty()) k.rotation = playerSign(p[j].rotation);
            else k.rotation = dot(p[j].rotation, m.tracks[j].back().rotation) < 0 ? -p[j].rotation : p[j].rotation;
            k.position = p[j].position;
            k.span = s.span;
            k.type = s.type;
            m.tracks[j].push_back(k);
        }
    }
    return m;
}

// Cyclic bump around `center` (shares of the cycle) of the given width.
double bump(double phase, double center, double width)
{
    double d = phase - center;
    d -= std::round(d);
    return std::exp(-(d / width) * (d / width));
}

// Smooth curve through (phase, value) points of one cycle.
double cycleCurve(double phase, const std::vector<std::pair<double, double>>& points)
{
    phase -= std::floor(phase);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (phase <= points[i + 1].first) {
            double t = (phase - points[i].first) / (points[i + 1].first - points[i].first);
            double s = 0.5 - 0.5 * std::cos(t * kPi);
            return points[i].second + (points[i + 1].second - points[i].second) * s;
        }
    }
    return points.back().second;
}

// The walk at a share of its cycle: the right heel strikes at 0, the left at 0.5.
PoseSpec walkPose(double phase)
{
    PoseSpec p;
    auto leg = [&](const std::string& side, double ph) {
        double thigh = 4.0 + 22.0 * std::cos(2.0 * kPi * ph);
        double knee = 3.0 + 14.0 * bump(ph, 0.12, 0.09) + 58.0 * bump(ph, 0.72, 0.13);
        // Pitch of the foot against the ground: heel strike, flat, push off, swing.
        double ground = cycleCurve(ph, {{0.0, 12.0}, {0.08, 0.0}, {0.42, 0.0}, {0.6, -28.0}, {0.76, -12.0},
                                        {0.93, 8.0}, {1.0, 12.0}});
        double out = side == "r" ? 1.5 : -1.5;
        p.turns["thigh_" + side] = {thigh, 0, out};
        p.turns["shin_" + side] = {-knee, 0, 0};
        p.turns["foot_" + side] = {ground - thigh + knee, 0, -out};
    };
    leg("r", phase);
    leg("l", phase + 0.5);
    double c = std::cos(2.0 * kPi * phase);
    double s = std::sin(2.0 * kPi * phase);
    p.turns["hips"] = {0, 6.0 * c, -2.0 * s};
    p.turns["chest"] = {-3.0, -9.0 * c, 2.5 * s};
    p.turns["neck"] = {1.0, 1.5 * c, 0};
    p.turns["head"] = {1.0, 1.5 * c, -0.5 * s};
    auto arm = [&](const std::string& side, double ph) {
        double swing = -20.0 * std::cos(2.0 * kPi * ph);  // forward when the other leg is
        double forward = 0.5 - 0.5 * std::cos(2.0 * kPi * ph);
        double out = side == "r" ? 5.0 : -5.0;
        p.turns["upperarm_" + side] = {swing + 2.0, 0, out};
        p.turns["forearm_" + side] = {12.0 + 16.0 * forward, 0, 0};
        p.turns["hand_" + side] = {4.0, 0, 0};
    };
    arm("r", phase);
    arm("l", phase + 0.5);
    p.hipShift = Vec3(0.35 * s, 0, 0);
    return p;
}

PoseSpec standing()
{
    PoseSpec p;
    p.turns["forearm_r"] = {6, 0, 0};
    p.turns["forearm_l"] = {6, 0, 0};
    return p;
}

// Fighting stance: left foot forward, body turned a little to the right, fists up.
PoseSpec guard()
{
    PoseSpec p;
    p.turns["hips"] = {0, -14, 0};
    p.turns["chest"] = {-4, -8, 0};
    p.turns["neck"] = {0, 10, 0};
    p.turns["head"] = {2, 10, 0};
    p.turns["thigh_l"] = {22, 6, -3};
    p.turns["shin_l"] = {-24, 0, 0};
    p.turns["foot_l"] = {2, -6, 3};
    p.turns["thigh_r"] = {-14, 10, 4};
    p.turns["shin_r"] = {-20, 0, 0};
    p.turns["foot_r"] = {26, 0, -4};
    p.turns["upperarm_r"] = {32, 28, 6};
    p.turns["forearm_r"] = {122, 0, 0};
    p.turns["hand_r"] = {-10, 0, 0};
    p.turns["upperarm_l"] = {44, -26, -6};
    p.turns["forearm_l"] = {112, 0, 0};
    p.turns["hand_l"] = {-10, 0, 0};
    return p;
}

Motion buildWalk(const Character& c)
{
    // One cycle is 60 frames. Key 0 takes 3 frames to blend in from whatever pose the
    // character had; the last key stops 4 frames short of the cycle, which the player's two
    // held frames at the end and the blend into key 0 fill when it wraps.
    const std::vector<int> phases = {0, 8, 15, 23, 30, 38, 45, 52, 56};
    std::vector<Step> steps;
    for (std::size_t i = 0; i < phases.size(); ++i) {
        int span = i == 0 ? 3 : phases[i] - phases[i - 1];
        steps.push_back({walkPose(phases[i] / 60.0), span, i == 0 ? kLinear : kSmooth});
    }
    return makeMotion(c, "walk.qvm", steps);
}

Motion buildPunch(const Character& c)
{
    PoseSpec windUp = guard();
    windUp.turns["hips"] = {0, -22, 0};
    windUp.turns["chest"] = {-2, -16, 0};
    windUp.turns["neck"] = {0, 16, 0};
    windUp.turns["head"] = {2, 20, 0};
    windUp.turns["upperarm_r"] = {16, 30, 10};
    windUp.turns["forearm_r"] = {132, 0, 0};
    windUp.turns["shin_l"] = {-30, 0, 0};
    windUp.turns["shin_r"] = {-26, 0, 0};

    PoseSpec punch = guard();
    punch.turns["hips"] = {0, 14, 0};
    punch.turns["chest"] = {-7, 20, 0};
    punch.turns["neck"] = {0, -14, 0};
    punch.turns["head"] = {3, -18, 0};
    punch.turns["upperarm_r"] = {84, -14, 0};
    punch.turns["forearm_r"] = {4, 0, 0};
    punch.turns["hand_r"] = {0, 0, 0};
    punch.turns["upperarm_l"] = {36, -34, -4};
    punch.turns["forearm_l"] = {124, 0, 0};
    punch.turns["thigh_l"] = {26, 2, -3};
    punch.turns["shin_l"] = {-28, 0, 0};
    punch.turns["thigh_r"] = {-18, -6, 4};
    punch.turns["shin_r"] = {-8, 0, 0};
    punch.turns["foot_r"] = {30, 0, -4};
    punch.hipShift = Vec3(0, 0, -0.8);

    PoseSpec follow = punch;
    follow.turns["upperarm_r"] = {82, -16, 0};
    follow.turns["chest"] = {-8, 22, 0};

    return makeMotion(c, "punch2.qvm",
                      {{guard(), 5, kLinear},
                       {windUp, 9, kDecel},
                       {punch, 5, kAccel},
                       {follow, 5, kSmooth},
                       {guard(), 9, kDecel},
                       {standing(), 10, kSmooth}});
}

Motion buildKick(const Character& c)
{
    PoseSpec chamber = guard();
    chamber.turns["hips"] = {4, -8, 0};
    chamber.turns["chest"] = {-2, -6, 0};
    chamber.turns["thigh_l"] = {76, 4, -2};
    chamber.turns["shin_l"] = {-98, 0, 0};
    chamber.turns["foot_l"] = {-24, 0, 0};
    chamber.turns["thigh_r"] = {4, 6, 2};
    chamber.turns["shin_r"] = {-14, 0, 0};
    chamber.turns["foot_r"] = {10, 0, -2};

    PoseSpec kick = chamber;
    kick.turns["hips"] = {12, -6, 0};
    kick.turns["chest"] = {2, -4, 0};
    kick.turns["head"] = {-8, 8, 0};
    kick.turns["thigh_l"] = {80, 2, -2};
    kick.turns["shin_l"] = {-4, 0, 0};
    kick.turns["foot_l"] = {14, 0, 0};
    kick.turns["upperarm_r"] = {18, 10, 26};
    kick.turns["forearm_r"] = {64, 0, 0};
    kick.turns["upperarm_l"] = {-12, 0, -24};
    kick.turns["forearm_l"] = {48, 0, 0};

    return makeMotion(c, "kick2.qvm",
                      {{guard(), 5, kLinear},
                       {chamber, 10, kDecel},
                       {kick, 6, kAccel},
                       {chamber, 6, kDecel},
                       {guard(), 12, kSmooth},
                       {standing(), 12, kSmooth}});
}

}  // namespace

std::vector<Motion> buildMotions(const Character& c)
{
    return {buildWalk(c), buildPunch(c), buildKick(c)};
}

}  // namespace character
