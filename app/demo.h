#ifndef QV_APP_DEMO_H
#define QV_APP_DEMO_H

// The content the program shows inside its shell. The shell calls each operation at one
// fixed point of its set-up, loop and tear-down (see app/player.h); the content itself
// (scene, render window, character and its motion keys) is not built yet, so every step
// does nothing and the program shows an empty window.
class Demo {
public:
    virtual ~Demo() = default;

    // Builds the light, the camera and light models, the scene and the render window; runs
    // while the top-level window is FLTK's current group, so the render window becomes its child.
    virtual void buildSceneObjects();
    // Builds the character (right after the frame controller).
    virtual void buildActor();
    // Configures camera, light and scene and binds the scene to the render window.
    virtual void configure();
    // Loads the character, its joints and its motions (after the window is shown).
    virtual void load();
    // Once per pass before events: asks for a redraw when the frame is to be drawn.
    virtual void preEventStep(bool drawFlag);
    // Once per pass after events: reads the keys and plays the character.
    virtual void postEventStep();
    // Tear-down: the character goes first, before the frame controller...
    virtual void destroyActor();
    // ...and the scene objects after it, in the reverse order of their construction.
    virtual void destroySceneObjects();
};

#endif
