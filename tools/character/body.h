#ifndef QV_TOOLS_CHARACTER_BODY_H
#define QV_TOOLS_CHARACTER_BODY_H

// The character: her materials and her body parts, each a mesh with the joint it turns about.

#include "tools/character/mesh.h"

#include <string>
#include <vector>

namespace character {

struct MaterialDef {
    std::string name;
    double r, g, b, a;
    double diffuse, ambient, emission, specular, power;
    std::string texture;  // file name beside the model, empty for none
};

struct Part {
    std::string name;
    int material = 0;
    int parent = 0;  // joint index: 0 is the base joint, part k is joint k + 1
    Vec3 pivot;
    Mesh mesh;
};

struct Character {
    std::vector<MaterialDef> materials;
    std::vector<Part> parts;

    // Joint index of a part by name, -1 when there is none.
    int joint(const std::string& name) const;
    // Pivot of a joint; the base joint sits at the origin.
    Vec3 pivot(int joint) const;
    int parent(int joint) const;
    int jointCount() const { return static_cast<int>(parts.size()) + 1; }
};

Character buildCharacter();

}  // namespace character

#endif
