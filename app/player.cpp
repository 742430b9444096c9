#include "app/player.h"

#include "app/demo.h"
#include "app/frame_controller.h"
#include "qvtoolkit/base/clock.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <memory>

int runPlayer(Demo& demo, qv_Clock& clock)
{
    // The top-level window is FLTK's current group until end(): what the demo builds
    // before then becomes its child.
    auto topWindow = std::make_unique<Fl_Window>(512, 512, "QVP Motion Play Sample");
    demo.buildSceneObjects();
    auto frameController = std::make_unique<FrameController>(60, true, clock);
    demo.buildActor();
    topWindow->end();
    demo.configure();
    topWindow->show();
    demo.load();

    // Left only when FLTK has no window shown any more: closing the window hides it.
    for (;;) {
        frameController->wait();
        if (topWindow->visible()) {
            demo.preEventStep(frameController->getDrawFlag());
            if (Fl::check() == 0) break;
            demo.postEventStep();
        } else if (Fl::wait() == 0) {
            break;
        }
    }

    demo.destroyActor();
    frameController.reset();
    demo.destroySceneObjects();
    topWindow.reset();
    return 0;
}

int playerMain()
{
    Demo demo;
    return runPlayer(demo, qv_systemClock());
}
