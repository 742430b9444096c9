/*
 * Renders the character in software and writes contact sheets: one of the rest pose, then a side
 * and a front sheet for each motion. A pose becomes joint placements, each part's vertices are
 * placed, turned to the view and scaled to pixels, and the triangles are filled against a depth
 * buffer. The canvas carries the shared state: picture, depths and current panel. A panel must be
 * selected before anything is drawn in it, since the panel is the clip rectangle and its ground
 * line has to lie beneath the character.
 */
#include "tools/character/preview.h"

#include "tools/character/files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace character {

namespace {

enum class View { Side, Front, Back };

// The centre is in the axes toScreen returns, so in the side view centerX would be a model z.
struct Camera {
    View view = View::Side;
    double scale = 8.0;             // pixels per unit
    double centerX = 0, centerY = 30;  // model point at the middle of the panel
};

// Depth has one entry per picture pixel in the same row order, covering all panels; smaller is
// nearer. The panel starts out empty, so triangles drawn before selectPanel leave no pixels.
struct Canvas {
    Raster image;
    std::vector<double> depth;
    int x0 = 0, y0 = 0, w = 0, h = 0;  // the panel being drawn
};

// Screen axes per view: x to the right, y up, depth growing away from the viewer.
Vec3 toScreen(const Camera& cam, const Vec3& p)
{
    // Each of the three mappings mirrors the model once, so a face's winding comes out the same in
    // every view and drawTriangle needs only one sign test.
    switch (cam.view) {
    case View::Side:  return {p.z, p.y, p.x};    // seen from her left: her front to the left
    case View::Front: return {-p.x, p.y, p.z};
    case View::Back:  return {p.x, p.y, -p.z};
    }
    return p;
}

// Must stay the direction of decreasing depth in toScreen, or the light would come from the wrong
// side for that view.
Vec3 towardViewer(const Camera& cam)
{
    switch (cam.view) {
    case View::Side:  return {-1, 0, 0};
    case View::Front: return {0, 0, -1};
    case View::Back:  return {0, 0, 1};
    }
    return {0, 0, -1};
}

// The normal stays in the model's frame, like the light; only position and depth are in screen
// terms.
struct Vertex {
    double x, y, depth;  // pixels and depth
    Vec3 normal;
    UV uv;
};

// The pointers are borrowed and must outlive the drawing. The alpha picture is consulted only when
// a texture is set.
struct Surface {
    Color color;
    const Raster* texture = nullptr;
    const Raster* alpha = nullptr;
};

Color sample(const Raster& r, double u, double v, int channel = -1)
{
    // Coordinates wrap, so 1.25 reads as 0.25. A tiny negative value can round to exactly 1.0
    // here, which is why the index below is capped at the last texel.
    u -= std::floor(u);
    v -= std::floor(v);
    int x = std::min(r.width - 1, static_cast<int>(u * r.width));
    int y = std::min(r.height - 1, static_cast<int>(v * r.height));
    const std::uint8_t* p = r.at(x, y);
    if (channel >= 0) return {p[channel] / 255.0, 0, 0, 1};
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
}

// Does no bounds check and leaves the depth alone, so callers clip first and later triangles can
// cover what it drew.
void putColor(Canvas& cv, int x, int y, const Color& c)
{
    std::uint8_t* p = cv.image.at(x, y);
    p[0] = static_cast<std::uint8_t>(std::lround(clamp01(c.r) * 255));
    p[1] = static_cast<std::uint8_t>(std::lround(clamp01(c.g) * 255));
    p[2] = static_cast<std::uint8_t>(std::lround(clamp01(c.b) * 255));
    p[3] = 255;
}

void drawTriangle(Canvas& cv, const Vertex (&v)[3], const Surface& s, const Vec3& light)
{
    double area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
    // Pixel rows grow downwards, so a front face (counter-clockwise) has negative area here.
    if (area >= -1e-12) return;
    // Clipping to the panel, not the picture, keeps the enlarged face views from spilling over
    // their neighbours.
    int minX = std::max(cv.x0, static_cast<int>(std::floor(std::min({v[0].x, v[1].x, v[2].x}))));
    int maxX = std::min(cv.x0 + cv.w - 1, static_cast<int>(std::ceil(std::max({v[0].x, v[1].x, v[2].x}))));
    int minY = std::max(cv.y0, static_cast<int>(std::floor(std::min({v[0].y, v[1].y, v[2].y}))));
    int maxY = std::min(cv.y0 + cv.h - 1, static_cast<int>(std::ceil(std::max({v[0].y, v[1].y, v[2].y}))));
    for (int y = minY; y <= maxY; ++y) {
        for (int x = minX; x <= maxX; ++x) {
            double px = x + 0.5, py = y + 0.5;
            // Weights are areas of sub-triangles over the whole. Inside, both are negative, so the
            // weights are positive and add up to 1. The projection is parallel, so depth and
            // texture coordinates can be interpolated linearly without a perspective divide.
            double w0 = ((v[1].x - px) * (v[2].y - py) - (v[2].x - px) * (v[1].y - py)) / area;
            double w1 = ((v[2].x - px) * (v[0].y - py) - (v[0].x - px) * (v[2].y - py)) / area;
            double w2 = 1.0 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            double d = w0 * v[0].depth + w1 * v[1].depth + w2 * v[2].depth;
            std::size_t idx = static_cast<std::size_t>(y) * cv.image.width + x;
            if (d >= cv.depth[idx]) continue;
            Color c = s.color;
            if (s.texture) {
                double u = w0 * v[0].uv.u + w1 * v[1].uv.u + w2 * v[2].uv.u;
                double vv = w0 * v[0].uv.v + w1 * v[1].uv.v + w2 * v[2].uv.v;
                Color t = sample(*s.texture, u, vv);
                // Cut-out pixels are skipped before the depth is written; otherwise the gaps
                // between strands would hide whatever is drawn behind them later.
                if (s.alpha && sample(*s.alpha, u, vv, 0).r <= 0.01) continue;
                c = {c.r * t.r, c.g * t.g, c.b * t.b, 1};
            }
            Vec3 n = normalized(v[0].normal * w0 + v[1].normal * w1 + v[2].normal * w2);
            // Ranges from 0.5 facing away from the light to 1.05 facing it; putColor clamps the
            // excess.
            double lit = 0.5 + 0.55 * std::max(0.0, dot(n, light));
            cv.depth[idx] = d;
            putColor(cv, x, y, {c.r * lit, c.g * lit, c.b * lit, 1});
        }
    }
}

std::vector<Vec3> vertexNormals(const Mesh& m)
{
    std::vector<Vec3> n(m.positions.size());
    for (const Face& f : m.faces) {
        Vec3 fn;
        // Summed round the closed outline, the cross products give the face normal with a length
        // of twice its area, wherever the origin is. Leaving it unnormalized makes large faces
        // weigh more at shared vertices.
        for (int k = 0; k < f.count; ++k)
            fn += cross(m.positions[f.vertex[k]], m.positions[f.vertex[(k + 1) % f.count]]);
        for (int k = 0; k < f.count; ++k) n[f.vertex[k]] += fn;
    }
    for (Vec3& v : n) v = normalized(v);
    return n;
}

void drawCharacter(Canvas& cv, const Camera& cam, const Character& c, const Pose& pose,
                   const PreviewTextures& tex, bool markJoints)
{
    std::vector<Placement> place = placeJoints(c, pose);
    Vec3 light = normalized(towardViewer(cam) * 1.0 + Vec3(0, 0.9, 0) + Vec3(0.3, 0, 0.3));
    auto pixel = [&](const Vec3& s) {
        return Vec3(cv.x0 + cv.w * 0.5 + (s.x - cam.centerX) * cam.scale, cv.y0 + cv.h * 0.5 - (s.y - cam.centerY) * cam.scale,
                    s.z);
    };
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
        const Part& part = c.parts[i];
        const MaterialDef& mat = c.materials[part.material];
        Surface s;
        s.color = {mat.r, mat.g, mat.b, 1};
        auto it = tex.byName.find(mat.texture);
        if (!mat.texture.empty() && it != tex.byName.end()) {
            s.texture = &it->second;
            if (mat.texture == "girl_hair.bmp") s.alpha = &tex.hairAlpha;
        }
        // Part i hangs on joint i + 1; joint 0 carries no part.
        const Placement& p = place[i + 1];
        std::vector<Vec3> normals = vertexNormals(part.mesh);
        std::vector<Vec3> screen;
        for (const Vec3& v : part.mesh.positions) screen.push_back(pixel(toScreen(cam, p.apply(v - part.pivot))));
        for (const Face& f : part.mesh.faces) {
            // Fans the face out from corner 0: a quad gives 0,1,2 and 0,2,3. This suits convex
            // faces, and fewer than three corners draw nothing.
            for (int k = 1; k + 1 < f.count; ++k) {
                int corner[3] = {0, k, k + 1};
                Vertex tri[3];
                for (int q = 0; q < 3; ++q) {
                    int vi = f.vertex[corner[q]];
                    tri[q] = {screen[vi].x, screen[vi].y, screen[vi].z, p.rotation.rotate(normals[vi]), f.uv[corner[q]]};
                }
                drawTriangle(cv, tri, s, light);
            }
        }
    }
    if (!markJoints) return;
    for (int j = 1; j < c.jointCount(); ++j) {
        Vec3 q = pixel(toScreen(cam, place[j].translation));
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                int x = static_cast<int>(q.x) + dx, y = static_cast<int>(q.y) + dy;
                // The limit of 5 trims only the four corners of the 5 x 5 square (4 + 4 = 8).
                // There is no depth test, so markers show through the body.
                if (x >= cv.x0 && x < cv.x0 + cv.w && y >= cv.y0 && y < cv.y0 + cv.h && dx * dx + dy * dy <= 5)
                    putColor(cv, x, y, {0.1, 0.75, 0.2, 1});
            }
    }
}

Canvas makeCanvas(int w, int h)
{
    Canvas cv;
    cv.image = Raster(w, h);
    for (int i = 0; i < w * h; ++i) {
        std::uint8_t* p = &cv.image.rgba[static_cast<std::size_t>(i) * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = 255;
    }
    // Cleared once per canvas, which is enough because the panels do not overlap.
    cv.depth.assign(static_cast<std::size_t>(w) * h, 1e30);
    return cv;
}

void selectPanel(Canvas& cv, int x0, int y0, int w, int h, const Camera& cam)
{
    cv.x0 = x0;
    cv.y0 = y0;
    cv.w = w;
    cv.h = h;
    // The ground line and a frame around the panel.
    int ground = static_cast<int>(y0 + h * 0.5 + cam.centerY * cam.scale);
    // The ground is model height 0. In a 560 pixel rest panel it falls on row 535 (280 + 31 * 560
    // / 68); in the face close-ups it lies far below the panel and is left out.
    for (int x = x0; x < x0 + w; ++x) {
        if (ground >= y0 && ground < y0 + h) putColor(cv, x, ground, {0.75, 0.75, 0.75, 1});
        putColor(cv, x, y0, {0.85, 0.85, 0.85, 1});
    }
    for (int y = y0; y < y0 + h; ++y) putColor(cv, x0, y, {0.85, 0.85, 0.85, 1});
}

}  // namespace

bool writePreviews(const std::string& dir, const Character& c, const std::vector<Motion>& motions,
                   const PreviewTextures& tex)
{
    bool ok = true;
    Pose rest = restPose(c);
    {
        const int size = 560;
        Canvas cv = makeCanvas(size * 5, size);
        Camera cam;
        cam.scale = size / 68.0;
        cam.centerY = 31;
        View views[3] = {View::Side, View::Front, View::Back};
        for (int i = 0; i < 3; ++i) {
            cam.view = views[i];
            selectPanel(cv, i * size, 0, size, size, cam);
            drawCharacter(cv, cam, c, rest, tex, false);
        }
        Camera face;
        face.view = View::Front;
        face.scale = size / 18.0;
        face.centerY = 52.5;
        selectPanel(cv, 3 * size, 0, size, size, face);
        drawCharacter(cv, face, c, rest, tex, false);
        face.view = View::Side;
        selectPanel(cv, 4 * size, 0, size, size, face);
        drawCharacter(cv, face, c, rest, tex, false);
        // The write stands before && so that it still runs after an earlier failure; the result is
        // false if one of them failed.
        ok = writeImage(dir + "/rest.png", cv.image) && ok;
    }
    for (const Motion& m : motions) {
        const int panel = 300, columns = 6;
        int length = m.length();
        // Frames to show: every key's arrival, up to 12, plus the side and front of the
        // motion's furthest pose.
        std::vector<int> frames;
        int sum = 0;
        // Times come from joint 1's track alone, so a motion needs at least two tracks. Spans of
        // 1, 5 and 5 give frames 0, 5 and 10.
        for (const Key& k : m.tracks[1]) {
            sum += k.span;
            frames.push_back(std::min(sum - 1, length - 1));
        }
        if (frames.size() < 12) {
            // Fills up with evenly spaced frames: a length of 30 adds 2, 7, 12 and so on. The step
            // is at least 1, or motions under 6 frames would add frame 2 repeatedly.
            for (int f = 2; f < length && frames.size() < 12; f += std::max(1, length / 6)) frames.push_back(f);
            // unique removes only neighbouring duplicates, so the sort has to come first.
            std::sort(frames.begin(), frames.end());
            frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
        }
        // Rounds up, so 13 frames take 3 rows.
        int rows = static_cast<int>((frames.size() + columns - 1) / columns);
        std::string name = m.fileName.substr(0, m.fileName.find('.'));
        for (View view : {View::Side, View::Front}) {
            Canvas cv = makeCanvas(panel * columns, panel * rows);
            Camera cam;
            cam.view = view;
            cam.scale = panel / 72.0;
            cam.centerY = 32;
            for (std::size_t i = 0; i < frames.size(); ++i) {
                selectPanel(cv, static_cast<int>(i % columns) * panel, static_cast<int>(i / columns) * panel, panel,
                            panel, cam);
                // Each frame is evaluated afresh from the rest pose, so panels do not depend on
                // one another.
                drawCharacter(cv, cam, c, evaluateMotion(m, rest, frames[i]), tex, true);
            }
            ok = writeImage(dir + "/" + name + (view == View::Side ? ".png" : "_front.png"), cv.image) && ok;
        }
        std::printf("%s: %d frames, previewed at", m.fileName.c_str(), length);
        for (int f : frames) std::printf(" %d", f);
        std::printf("\n");
    }
    return ok;
}

}  // namespace character
