#ifndef QVTOOLKIT_RENDER_TEXTURE_DRAWER_H
#define QVTOOLKIT_RENDER_TEXTURE_DRAWER_H

// Drawer of the textured shapes (rectangle, triangle, triangle list, textured indexed face
// set). It makes one GL texture object per image the first time the image is drawn,
// re-sends only the changed rectangle after a change, makes a new object when the image's
// storage size changed, and skips re-binding the texture bound last in the same pass.
// Texture names made by any texture drawer are kept in one process-wide list, released
// together by releaseAll. The GL context must be current.

#include <cstdint>
#include <vector>

class qv_Model;

class qv_TextureDrawer {
public:
    // Draws the model's textured shape, or its face names in the selection pass.
    void draw(qv_Model* model, bool lightsOn, bool pickMode);
    // Forgets the texture bound last; called at the start of every pass.
    void beginPass() { lastBound = 0; }

    void setVertexArrayMode(bool on) { vertexArray = on; }
    bool getVertexArrayMode() const { return vertexArray; }
    void setBindCache(bool on) { bindCache = on; }
    bool getBindCache() const { return bindCache; }

    // Deletes every texture name in the process-wide list and empties it.
    static void releaseAll();
    // The process-wide list of texture names made by texture drawers, oldest first.
    static const std::vector<std::uint32_t>& getTextureNames();

private:
    bool vertexArray = false;
    bool bindCache = false;
    std::int32_t lastBound = 0;
    // Texture environment mode set with the last bind: a shape that shares the image but
    // not the mode still gets its own mode when the bind itself is skipped.
    std::int32_t lastMode = 0;
};

#endif
