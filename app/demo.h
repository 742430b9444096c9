#ifndef QV_APP_DEMO_H
#define QV_APP_DEMO_H

#include "qvtoolkit/gui/window.h"

#include <cstdint>
#include <memory>

class Actor;
class qv_Light;
class qv_Model;
class qv_Scene;

// The content the program shows inside its shell: a scene with a camera and one directional
// light on white, a render window bound to it, and the character loaded from fixed paths
// relative to the working directory and played from the keyboard. The shell calls each
// operation at one fixed point of its set-up, loop and tear-down (see app/player.h).
class Demo {
public:
    Demo();
    // Destroys whatever the shell has not destroyed yet, the character first.
    virtual ~Demo();
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // Builds the light, the camera and light models, the scene and the render window; runs
    // while the top-level window is FLTK's current group, so the render window becomes its child.
    virtual void buildSceneObjects();
    // Builds the character (right after the frame controller).
    virtual void buildActor();
    // Configures camera, light and scene and binds the scene to the render window.
    virtual void configure();
    // Loads the character, its joints and its motions (after the window is shown); every
    // failed load shows an alert and the demo goes on with what was loaded.
    virtual void load();
    // Once per pass before events: asks for a redraw when the frame is to be drawn.
    virtual void preEventStep(bool drawFlag);
    // Once per pass after events: reads the keys and plays the character, once the render
    // window has been drawn.
    virtual void postEventStep();
    // Tear-down: the character goes first, before the frame controller...
    virtual void destroyActor();
    // ...and the scene objects after it, in the reverse order of their construction.
    virtual void destroySceneObjects();

    // Motion selector: -1 none, 0 walk, 1 punch, 2 kick.
    std::int32_t getMotionSelector() const { return motion; }

    // The demo's objects (null before they are built and after they are destroyed).
    qv_Window* getWindow() const { return window.get(); }
    qv_Scene* getScene() const { return scene.get(); }
    Actor* getActor() const { return actor.get(); }
    qv_Model* getCameraModel() const { return cameraModel.get(); }
    qv_Model* getLightModel() const { return lightModel.get(); }

protected:
    // Keyboard as the key step sees it: a number key only while the pointer was last inside
    // the render window, an arrow key wherever the pointer is.
    virtual bool numberKeyHeld(char key);
    virtual bool arrowKeyHeld(qv_SpecialKeyID key);

    // Plays the selected motion for one frame and moves the character with the arrow keys.
    void keyStep();

private:
    // A one-shot motion: once finished it is rewound and deselected, else played.
    void finishOrPlay();

    std::unique_ptr<qv_Light> light;
    std::unique_ptr<qv_Model> cameraModel;
    std::unique_ptr<qv_Model> lightModel;
    std::unique_ptr<qv_Scene> scene;
    std::unique_ptr<qv_Window> window;
    std::unique_ptr<Actor> actor;
    std::int32_t motion = -1;
};

#endif
