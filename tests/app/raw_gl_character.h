#ifndef QV_TESTS_APP_RAW_GL_CHARACTER_H
#define QV_TESTS_APP_RAW_GL_CHARACTER_H

// The player's scene drawn with plain OpenGL 1.1 and none of the toolkit's renderer: the
// baseline the player benchmarks measure the frame against. Each part is one display list
// made once (its material, shading, texture and triangles with the normals and texture
// coordinates the renderer sends); a frame sets the same GL state the renderer sets (clear
// colour, camera, the light, the transforms replayed from each part's ancestors) and calls
// the lists in the scene's order.
#include <string>
#include <utility>
#include <vector>

class qv_Image;
class qv_Model;
class qv_Scene;

class RawGLCharacter {
public:
    // Draws the scene's models as they are at each frame (not owned).
    explicit RawGLCharacter(const qv_Scene& scene) : scene(scene) {}
    RawGLCharacter(const RawGLCharacter&) = delete;
    RawGLCharacter& operator=(const RawGLCharacter&) = delete;

    // In a new GL context (current): the state the renderer starts a context with, the
    // projection of a width x height window, textures and display lists. False, with the
    // reason in problem(), for a scene this baseline cannot draw as the renderer does.
    bool setUp(int width, int height);
    // One frame; the context must be current.
    void drawFrame();
    // Deletes the lists and textures (context current).
    void release();
    const std::string& problem() const { return why; }

private:
    struct Part {
        const qv_Model* model;
        unsigned int list;
    };
    bool addPart(const qv_Model* model);
    unsigned int textureOf(const qv_Image* image, int filterMode);

    const qv_Scene& scene;
    std::vector<Part> parts;
    std::vector<std::pair<const qv_Image*, unsigned int>> textures;
    std::string why;
};

#endif
