// Structural checks of the generated demo character (the files the player loads). Each file
// is read here by the rules of the readers that will read it: the model by both the actor's
// fixed-width material scan and the toolkit's tokenizing reader, which must agree; the joint
// setup and the motions by their line and marker rules; the textures by qv_Image.

#include "qvtoolkit/shape/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kDir = QV_CHARACTER_DIR;

std::vector<std::string> readLines(const std::string& name, std::string* whole = nullptr)
{
    std::ifstream in(kDir + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    if (whole) *whole = ss.str();
    std::vector<std::string> lines;
    std::string line;
    std::istringstream text(ss.str());
    while (std::getline(text, line)) lines.push_back(line);
    return lines;
}

bool contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

// Tokens as the model reader cuts them: separators space, tab, CR, LF and comma; with
// `brackets` each of "()[]{}" is a token of its own.
std::vector<std::string> tokens(const std::string& line, bool brackets)
{
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty()) out.push_back(cur);
        cur.clear();
    };
    for (char ch : line) {
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == ',') {
            flush();
        } else if (brackets && std::string("()[]{}").find(ch) != std::string::npos) {
            flush();
            out.push_back(std::string(1, ch));
        } else {
            cur += ch;
        }
    }
    flush();
    return out;
}

bool isReal(const std::string& t)
{
    return !t.empty() && t.find_first_not_of("-0123456789. Ee\t") == std::string::npos;
}
bool isInteger(const std::string& t)
{
    return !t.empty() && t.find_first_not_of("-0123456789 \t") == std::string::npos;
}

std::vector<std::string> splitAt(const std::string& line, char sep)
{
    std::vector<std::string> out;
    std::string cur;
    for (char ch : line) {
        if (ch == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    out.push_back(cur);
    return out;
}

double lenient(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

// ---- the model file, read once for all tests ----

struct Material {
    double col[4] = {0, 0, 0, 0};
    double dif = 0, amb = 0, emi = 0, spc = 0, power = 0;
    std::string texture;
};

struct Object {
    std::string name;
    int material = -1;
    std::vector<double> x, y, z;
    std::vector<std::vector<int>> faces;  // corners after the reader's exchange of 1st and 3rd
    std::vector<int> faceMaterials;
    int uvFaces = 0;
    bool uvInRange = true;
    bool numbersWellFormed = true;
    int declaredVertices = -1;
};

struct Model {
    std::vector<std::string> lines;
    std::string text;
    std::vector<Material> scanned;    // the actor's fixed-width scan
    std::vector<Material> tokenized;  // the toolkit reader's keywords
    std::vector<Object> objects;
};

// The actor's scan: values at fixed token positions and widths after the "col(" token.
void scanMaterials(Model& m)
{
    std::size_t i = 0;
    while (i < m.lines.size() && !contains(m.lines[i], "Material")) ++i;
    for (++i; i < m.lines.size() && !contains(m.lines[i], "}"); ++i) {
        std::vector<std::string> tok = splitAt(m.lines[i], ' ');
        for (std::size_t j = 0; j < tok.size(); ++j) {
            if (!contains(tok[j], "col(")) continue;
            auto part = [&](std::size_t k, std::size_t from, std::size_t n) {
                return k < tok.size() && tok[k].size() > from ? lenient(tok[k].substr(from, n)) : -1.0;
            };
            Material mat;
            mat.col[0] = part(j, 4, 5);
            mat.col[1] = part(j + 1, 0, std::string::npos);
            mat.col[2] = part(j + 2, 0, std::string::npos);
            mat.col[3] = part(j + 3, 0, 5);
            mat.dif = part(j + 4, 4, 5);
            mat.amb = part(j + 5, 4, 5);
            mat.emi = part(j + 6, 4, 5);
            mat.spc = part(j + 7, 4, 5);
            mat.power = part(j + 8, 6, 4);
            if (j + 9 < tok.size()) {
                const std::string& t = tok[j + 9];
                std::size_t at = t.find("tex(");
                std::size_t last = t.rfind('"');
                if (at != std::string::npos && last != std::string::npos && last > at + 5)
                    mat.texture = t.substr(at + 5, last - (at + 5));
            }
            m.scanned.push_back(mat);
        }
    }
}

// The toolkit reader: chunks by braces, keywords by tokens.
void readBody(Model& m)
{
    bool inMaterial = false, inVertex = false, inFace = false;
    Object* obj = nullptr;
    int depth = 0;
    for (std::size_t i = 2; i < m.lines.size(); ++i) {
        const std::string& line = m.lines[i];
        if (contains(line, "{")) {
            std::vector<std::string> head = tokens(line.substr(0, line.find('{')), false);
            std::string name = head.size() > 0 ? head[0] : "";
            std::string arg = head.size() > 1 ? head[1] : "";
            arg.erase(std::remove(arg.begin(), arg.end(), '"'), arg.end());
            ++depth;
            if (name == "Material") inMaterial = true;
            if (name == "Object") {
                m.objects.push_back(Object());
                obj = &m.objects.back();
                obj->name = arg;
            }
            if (obj && name == "vertex") {
                inVertex = true;
                obj->declaredVertices = std::atoi(arg.c_str());
            }
            if (obj && name == "face") inFace = true;
            continue;
        }
        if (contains(line, "}")) {
            --depth;
            if (inVertex) inVertex = false;
            else if (inFace) inFace = false;
            else if (inMaterial) inMaterial = false;
            else obj = nullptr;
            continue;
        }
        if (inMaterial) {
            std::vector<std::string> t = tokens(line, true);
            Material mat;
            for (std::size_t k = 1; k < t.size(); ++k) {
                auto value = [&](double& out) {
                    if (k + 2 < t.size() && t[k + 1] == "(" && isReal(t[k + 2]) && t[k + 3] == ")") out = lenient(t[k + 2]);
                    else out = -1;
                };
                if (t[k] == "col" && k + 6 < t.size() && t[k + 1] == "(" && t[k + 6] == ")") {
                    for (int c = 0; c < 4; ++c) mat.col[c] = isReal(t[k + 2 + c]) ? lenient(t[k + 2 + c]) : -1;
                } else if (t[k] == "dif") value(mat.dif);
                else if (t[k] == "amb") value(mat.amb);
                else if (t[k] == "emi") value(mat.emi);
                else if (t[k] == "spc") value(mat.spc);
                else if (t[k] == "power") value(mat.power);
            }
            m.tokenized.push_back(mat);
        } else if (inVertex && obj) {
            std::vector<std::string> t = tokens(line, false);
            if (t.size() < 3 || !isReal(t[0]) || !isReal(t[1]) || !isReal(t[2])) obj->numbersWellFormed = false;
            obj->x.push_back(t.size() > 0 ? lenient(t[0]) : 0);
            obj->y.push_back(t.size() > 1 ? lenient(t[1]) : 0);
            obj->z.push_back(t.size() > 2 ? lenient(t[2]) : 0);
        } else if (inFace && obj) {
            std::vector<std::string> t = tokens(line, true);
            int n = !t.empty() && isInteger(t[0]) ? std::atoi(t[0].c_str()) : 0;
            std::vector<int> corners;
            int material = -1;
            for (std::size_t k = 1; k < t.size(); ++k) {
                if (t[k] == "V" && k + n + 2 < t.size() + 1 && t[k + 1] == "(") {
                    for (int c = 0; c < n; ++c) {
                        if (!isInteger(t[k + 2 + c])) obj->numbersWellFormed = false;
                        corners.push_back(std::atoi(t[k + 2 + c].c_str()));
                    }
                    if (t[k + 2 + n] != ")") obj->numbersWellFormed = false;
                    k += n + 2;
                } else if (t[k] == "M" && k + 3 < t.size() && t[k + 1] == "(" && t[k + 3] == ")") {
                    material = std::atoi(t[k + 2].c_str());
                    k += 3;
                } else if (t[k] == "UV" && k + 2 * n + 2 < t.size() && t[k + 1] == "(") {
                    for (int c = 0; c < 2 * n; ++c) {
                        const std::string& v = t[k + 2 + c];
                        if (!isReal(v)) obj->numbersWellFormed = false;
                        double d = lenient(v);
                        if (d < 0.0 || d > 1.0) obj->uvInRange = false;
                    }
                    if (t[k + 2 + 2 * n] != ")") obj->numbersWellFormed = false;
                    ++obj->uvFaces;
                    k += 2 * n + 2;
                }
            }
            if ((n == 3 || n == 4) && static_cast<int>(corners.size()) == n) std::swap(corners[0], corners[2]);
            else corners.clear();
            obj->faces.push_back(corners);
            obj->faceMaterials.push_back(material);
        }
    }
    EXPECT_EQ(depth, 0) << "unbalanced braces";
}

// The actor's object scan: a line with `Object "` names an object, the next "M(" line gives
// its material.
std::vector<std::pair<std::string, int>> scanObjects(const Model& m)
{
    std::vector<std::pair<std::string, int>> out;
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
        const std::string& line = m.lines[i];
        std::size_t at = line.find("Object \"");
        if (at == std::string::npos) continue;
        std::size_t last = line.rfind('"');
        std::string name = line.substr(at + 8, last - (at + 8));
        std::size_t k = i + 1;
        while (k < m.lines.size() && !contains(m.lines[k], "M(")) ++k;
        if (k == m.lines.size()) return {};
        const std::string& ml = m.lines[k];
        out.push_back({name, std::atoi(ml.substr(ml.find("M(") + 2).c_str())});
        i = k;
    }
    return out;
}

const Model& model()
{
    static Model m = [] {
        Model mm;
        mm.lines = readLines("girl.mqo", &mm.text);
        scanMaterials(mm);
        readBody(mm);
        return mm;
    }();
    return m;
}

TEST(CharacterModel, HeaderAndLinesSuitTheReader)
{
    const Model& m = model();
    ASSERT_GT(m.lines.size(), 2u);
    std::vector<std::string> head = tokens(m.lines[0] + "\n" + m.lines[1], false);
    ASSERT_GE(head.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(head.begin(), head.begin() + 6),
              (std::vector<std::string>{"Metasequoia", "Document", "Format", "Text", "Ver", "1.0"}));
    EXPECT_EQ(m.text.back(), '\n') << "the last line needs its line break to be read";
    for (const std::string& line : m.lines) EXPECT_LT(line.size(), 510u) << line.substr(0, 60);
}

TEST(CharacterModel, BothReadersTakeTheSameMaterials)
{
    const Model& m = model();
    ASSERT_GE(m.scanned.size(), 3u);
    ASSERT_EQ(m.scanned.size(), m.tokenized.size());
    for (std::size_t i = 0; i < m.scanned.size(); ++i) {
        const Material &a = m.scanned[i], &b = m.tokenized[i];
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(a.col[c], b.col[c], 1e-9) << "material " << i << " colour " << c;
            EXPECT_GE(b.col[c], 0.0);
            EXPECT_LE(b.col[c], 1.0);
        }
        EXPECT_NEAR(a.dif, b.dif, 1e-9) << i;
        EXPECT_NEAR(a.amb, b.amb, 1e-9) << i;
        EXPECT_NEAR(a.emi, b.emi, 1e-9) << i;
        EXPECT_NEAR(a.spc, b.spc, 1e-9) << i;
        EXPECT_NEAR(a.power, b.power, 1e-9) << i;
        EXPECT_GE(b.power, 0.0);
        EXPECT_LE(b.power, 128.0);
    }
}

TEST(CharacterModel, TexturesLoadAndOneCarriesAnAlphaMap)
{
    std::set<std::string> names;
    for (const Material& mat : model().scanned)
        if (!mat.texture.empty()) names.insert(mat.texture);
    ASSERT_FALSE(names.empty());
    int alphaMaps = 0;
    for (const std::string& name : names) {
        EXPECT_EQ(name.find_first_of(" /\\\""), std::string::npos) << name;
        qv_Image image;
        bool png = contains(name, ".png") || contains(name, ".PNG") || contains(name, ".Png");
        ASSERT_TRUE(png ? image.loadPNG(kDir + "/" + name) : image.loadBMP(kDir + "/" + name)) << name;
        // Power-of-two sizes keep the picture and its storage the same.
        EXPECT_EQ(image.getWidth(), image.getStorageWidth()) << name;
        EXPECT_EQ(image.getHeight(), image.getStorageHeight()) << name;
        if (png) continue;
        qv_Image alpha;
        std::string alphaName = name.substr(0, name.size() - 4) + "_a.bmp";
        if (!alpha.loadBMP(kDir + "/" + alphaName)) continue;
        ++alphaMaps;
        EXPECT_EQ(alpha.getWidth(), image.getWidth()) << alphaName;
        EXPECT_EQ(alpha.getHeight(), image.getHeight()) << alphaName;
        bool clear = false, solid = false;
        for (int y = 0; y < alpha.getHeight(); ++y)
            for (int x = 0; x < alpha.getWidth(); ++x) {
                clear = clear || alpha.getRed(x, y) == 0;
                solid = solid || alpha.getRed(x, y) == 255;
            }
        EXPECT_TRUE(clear && solid) << alphaName << " should cut some texels out and keep others";
    }
    EXPECT_GE(alphaMaps, 1);
}

TEST(CharacterModel, ObjectsAreWellFormedForBothReaders)
{
    const Model& m = model();
    std::vector<std::pair<std::string, int>> scanned = scanObjects(m);
    ASSERT_GE(m.objects.size(), 15u);
    ASSERT_EQ(scanned.size(), m.objects.size());
    std::set<std::string> names;
    for (std::size_t i = 0; i < m.objects.size(); ++i) {
        const Object& o = m.objects[i];
        SCOPED_TRACE(o.name);
        EXPECT_EQ(scanned[i].first, o.name);
        EXPECT_EQ(o.name.find_first_of(" \t,\""), std::string::npos);
        EXPECT_TRUE(names.insert(o.name).second) << "duplicate name";
        int material = scanned[i].second;
        ASSERT_GE(material, 0);
        ASSERT_LT(material, static_cast<int>(m.scanned.size()));
        EXPECT_TRUE(o.numbersWellFormed);
        EXPECT_EQ(o.declaredVertices, static_cast<int>(o.x.size()));
        ASSERT_FALSE(o.faces.empty());
        std::vector<bool> used(o.x.size(), false);
        for (std::size_t f = 0; f < o.faces.size(); ++f) {
            ASSERT_FALSE(o.faces[f].empty()) << "face " << f << " has no proper corner list";
            EXPECT_EQ(o.faceMaterials[f], material) << "one material per object";
            for (int v : o.faces[f]) {
                ASSERT_GE(v, 0);
                ASSERT_LT(v, static_cast<int>(o.x.size()));
                used[v] = true;
            }
        }
        EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << "unused vertices";
        // Texture coordinates exactly where a texture will be put on the part.
        bool textured = !m.scanned[material].texture.empty();
        EXPECT_EQ(o.uvFaces, textured ? static_cast<int>(o.faces.size()) : 0);
        EXPECT_TRUE(o.uvInRange);
    }
}

// After the reader's corner exchange every part must enclose a positive volume: faces turned
// the wrong way would be culled and lit from inside.
TEST(CharacterModel, FacesPointOutwards)
{
    for (const Object& o : model().objects) {
        double cx = 0, cy = 0, cz = 0;
        for (std::size_t v = 0; v < o.x.size(); ++v) {
            cx += o.x[v] / o.x.size();
            cy += o.y[v] / o.x.size();
            cz += o.z[v] / o.x.size();
        }
        double volume = 0;
        for (const std::vector<int>& f : o.faces) {
            for (std::size_t k = 1; k + 1 < f.size(); ++k) {
                int a = f[0], b = f[k], c = f[k + 1];
                double ax = o.x[a] - cx, ay = o.y[a] - cy, az = o.z[a] - cz;
                double bx = o.x[b] - cx, by = o.y[b] - cy, bz = o.z[b] - cz;
                double qx = o.x[c] - cx, qy = o.y[c] - cy, qz = o.z[c] - cz;
                volume += (ax * (by * qz - bz * qy) - ay * (bx * qz - bz * qx) + az * (bx * qy - by * qx)) / 6.0;
            }
        }
        EXPECT_GT(volume, 0.5) << o.name;
    }
}

TEST(CharacterModel, StandsOnTheGroundFacingMinusZ)
{
    double minY = 1e9, maxY = -1e9;
    for (const Object& o : model().objects) {
        minY = std::min(minY, *std::min_element(o.y.begin(), o.y.end()));
        maxY = std::max(maxY, *std::max_element(o.y.begin(), o.y.end()));
    }
    EXPECT_NEAR(minY, 0.0, 0.05);
    EXPECT_GT(maxY, 55.0);
    EXPECT_LT(maxY, 66.0);
    // The lowest points are the soles; their toes lie toward -z.
    int feet = 0;
    for (const Object& o : model().objects) {
        if (*std::min_element(o.y.begin(), o.y.end()) > 0.05) continue;
        ++feet;
        double front = *std::min_element(o.z.begin(), o.z.end());
        double back = *std::max_element(o.z.begin(), o.z.end());
        EXPECT_GT(-front, 1.5 * back) << o.name;
    }
    EXPECT_EQ(feet, 2);
}

// ---- joint setup ----

struct Joints {
    std::map<int, int> parent;
    std::vector<std::vector<double>> pivot;
};

Joints readJoints()
{
    Joints j;
    std::vector<std::string> lines = readLines("girl_setup.qvc");
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return j;
    EXPECT_TRUE(contains(lines[0], "QVC_HEADER_0.2"));
    std::size_t i = 1;
    while (i < lines.size() && !contains(lines[i], "[ENUM PARENT TABLE BEGIN]")) ++i;
    EXPECT_LT(i, lines.size()) << "no parent table";
    for (++i; i < lines.size() && !contains(lines[i], "[ENUM PARENT TABLE END]"); ++i) {
        std::vector<std::string> f = splitAt(lines[i], ',');
        EXPECT_EQ(f.size(), 2u) << lines[i];
        if (f.size() >= 2) j.parent[std::atoi(f[0].c_str())] = std::atoi(f[1].c_str());
    }
    EXPECT_LT(i, lines.size()) << "parent table not closed";
    while (i < lines.size() && !contains(lines[i], "[ENUM JOINT POSITION BEGIN]")) ++i;
    EXPECT_LT(i, lines.size()) << "no joint positions";
    for (++i; i < lines.size() && !contains(lines[i], "[ENUM JOINT POSITION END]"); ++i) {
        std::vector<std::string> f = splitAt(lines[i], ',');
        EXPECT_EQ(f.size(), 3u) << lines[i];
        std::vector<double> p;
        for (const std::string& s : f) p.push_back(lenient(s));
        p.resize(3, 0.0);
        j.pivot.push_back(p);
    }
    return j;
}

TEST(CharacterJoints, EveryPartHangsInOneTreeWithItsPivot)
{
    const Model& m = model();
    Joints j = readJoints();
    const int count = static_cast<int>(m.objects.size()) + 1;  // with the base object
    ASSERT_EQ(static_cast<int>(j.pivot.size()), count);
    ASSERT_EQ(static_cast<int>(j.parent.size()), count - 1);
    for (int child = 1; child < count; ++child) {
        ASSERT_TRUE(j.parent.count(child)) << child;
        int p = j.parent[child];
        EXPECT_GE(p, 0);
        EXPECT_LT(p, child) << "parents come first, so the table has no cycle";
    }
}

// The parts turn about their pivots, so a pivot must lie in its part, and a part must overlap
// the part it hangs from, or the limbs come apart at the joints.
TEST(CharacterJoints, PivotsSitInsideTheirPartsAndNeighboursOverlap)
{
    const Model& m = model();
    Joints j = readJoints();
    ASSERT_EQ(j.pivot.size(), m.objects.size() + 1);
    struct Box {
        double lo[3], hi[3];
    };
    std::vector<Box> boxes;
    for (const Object& o : m.objects) {
        Box b{{*std::min_element(o.x.begin(), o.x.end()), *std::min_element(o.y.begin(), o.y.end()),
               *std::min_element(o.z.begin(), o.z.end())},
              {*std::max_element(o.x.begin(), o.x.end()), *std::max_element(o.y.begin(), o.y.end()),
               *std::max_element(o.z.begin(), o.z.end())}};
        boxes.push_back(b);
    }
    for (std::size_t i = 1; i < j.pivot.size(); ++i) {
        const Box& b = boxes[i - 1];
        SCOPED_TRACE(m.objects[i - 1].name);
        for (int a = 0; a < 3; ++a) {
            EXPECT_GE(j.pivot[i][a], b.lo[a]);
            EXPECT_LE(j.pivot[i][a], b.hi[a]);
        }
        int p = j.parent[static_cast<int>(i)];
        if (p == 0) continue;
        const Box& q = boxes[p - 1];
        for (int a = 0; a < 3; ++a) EXPECT_LT(std::max(b.lo[a], q.lo[a]), std::min(b.hi[a], q.hi[a]));
    }
}

// ---- motions ----

struct Track {
    std::vector<std::vector<double>> keys;  // nine numbers each
    int total() const
    {
        int t = 0;
        for (const auto& k : keys) t += static_cast<int>(k[7]);
        return t;
    }
};

std::vector<Track> readMotion(const std::string& name, std::size_t objectCount)
{
    std::vector<std::string> lines = readLines(name);
    std::vector<Track> tracks;
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return tracks;
    EXPECT_TRUE(contains(lines[0], "QVM_HEADER_0.2"));
    auto keyLine = [](const std::string& line, Track& t) {
        std::vector<std::string> f = splitAt(line, ',');
        EXPECT_EQ(f.size(), 9u) << line;
        std::vector<double> k;
        for (const std::string& s : f) k.push_back(lenient(s));
        k.resize(9, 0.0);
        EXPECT_EQ(f.size() > 8 ? f[7].find('.') : 0, std::string::npos) << "spans are integers: " << line;
        t.keys.push_back(k);
    };
    std::size_t i = 1;
    while (i < lines.size() && !contains(lines[i], "[PARENT OBJECT KEYFRAME DATA BEGIN]")) ++i;
    EXPECT_LT(i, lines.size());
    tracks.emplace_back();
    for (++i; i < lines.size() && !contains(lines[i], "[PARENT OBJECT KEYFRAME DATA END]"); ++i) keyLine(lines[i], tracks[0]);
    while (i < lines.size() && !contains(lines[i], "[CHILD OBJECT KEYFRAME DATA BEGIN]")) ++i;
    EXPECT_LT(i, lines.size());
    bool closed = false;
    for (++i; i < lines.size(); ++i) {
        if (contains(lines[i], "[CHILD OBJECT KEYFRAME DATA END]")) {
            closed = true;
            break;
        }
        if (contains(lines[i], "BEGIN")) tracks.emplace_back();
        else if (contains(lines[i], "END")) continue;
        else {
            EXPECT_GT(tracks.size(), 1u) << "key before the first block";
            keyLine(lines[i], tracks.back());
        }
    }
    EXPECT_TRUE(closed) << name << " has no end of its child section";
    EXPECT_EQ(tracks.size(), objectCount);
    return tracks;
}

struct MotionCase {
    const char* file;
    int minFrames, maxFrames;
};

void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.file; }

class CharacterMotion : public ::testing::TestWithParam<MotionCase> {};

TEST_P(CharacterMotion, PosesEveryJointAndKeepsTheLimbsTogether)
{
    const MotionCase& c = GetParam();
    const Model& m = model();
    Joints j = readJoints();
    ASSERT_EQ(j.pivot.size(), m.objects.size() + 1);
    std::vector<Track> tracks = readMotion(c.file, m.objects.size() + 1);
    ASSERT_EQ(tracks.size(), m.objects.size() + 1);
    int length = tracks[0].total();
    EXPECT_GE(length, c.minFrames);
    EXPECT_LE(length, c.maxFrames);
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        SCOPED_TRACE("joint " + std::to_string(t));
        const Track& track = tracks[t];
        ASSERT_GE(track.keys.size(), 2u);
        EXPECT_EQ(track.total(), length) << "all joints keep the same time";
        for (std::size_t k = 0; k < track.keys.size(); ++k) {
            const std::vector<double>& key = track.keys[k];
            double norm = key[0] * key[0] + key[1] * key[1] + key[2] * key[2] + key[3] * key[3];
            EXPECT_NEAR(norm, 1.0, 1e-4);
            EXPECT_GT(key[7], 1.0) << "a key with span 1 is never blended toward";
            EXPECT_GE(key[8], 0.0);
            EXPECT_LE(key[8], 3.0) << "walk, punch and kick blend; they neither jump nor hide";
            if (k > 0) {
                // The unnormalised blends pass near zero between nearly opposite quaternions.
                const std::vector<double>& prev = track.keys[k - 1];
                EXPECT_GT(key[0] * prev[0] + key[1] * prev[1] + key[2] * prev[2] + key[3] * prev[3], 0.2);
            }
            // Every joint but the hips only turns: its position is its offset from the
            // parent's pivot, as the joint setup places it.
            if (t >= 2) {
                int p = j.parent[static_cast<int>(t)];
                for (int a = 0; a < 3; ++a) EXPECT_NEAR(key[4 + a], j.pivot[t][a] - j.pivot[p][a], 1e-3);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CharacterMotion,
                         ::testing::Values(MotionCase{"walk.qvm", 50, 70}, MotionCase{"punch2.qvm", 36, 48},
                                           MotionCase{"kick2.qvm", 44, 60}),
                         [](const ::testing::TestParamInfo<MotionCase>& info) {
                             std::string n = info.param.file;
                             return n.substr(0, n.find('.'));
                         });

TEST(CharacterMotions, UseSlerpAndTheEaseTypes)
{
    std::set<int> types;
    for (const char* f : {"walk.qvm", "punch2.qvm", "kick2.qvm"})
        for (const Track& t : readMotion(f, model().objects.size() + 1))
            for (const auto& k : t.keys) types.insert(static_cast<int>(k[8]));
    for (int wanted : {1, 2, 3}) EXPECT_TRUE(types.count(wanted)) << wanted;
}

}  // namespace
