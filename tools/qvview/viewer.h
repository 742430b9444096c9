#ifndef QV_TOOLS_QVVIEW_VIEWER_H
#define QV_TOOLS_QVVIEW_VIEWER_H

// The viewer's window and its loop: the render window over a report panel, the pointer,
// buttons and wheel read by polling the render window as the toolkit offers it, the keys
// as the top window is sent them.
//   left drag: orbit    right drag: pan    wheel: zoom    F: frame everything
//   space: play / pause    left, right: one frame back, forward    up, down: other motion
// The face, edge and vertex under the pointer are named in the window title.

#include <memory>
#include <string>
#include <vector>

#include "tools/common/file_content.h"
#include "tools/common/picking.h"
#include "tools/common/stage.h"

class Fl_Box;
class Fl_Window;
class qv_Window;

namespace qvtools {

struct ViewerSettings {
    int width = 640, height = 480;  // of the render area
    bool cameraGiven = false;
    std::vector<double> camera;
    double background[3] = {1.0, 1.0, 1.0};
    std::string motion;  // start with this motion
    bool play = false;   // and play it
};

class Viewer {
public:
    // The contents are shown as they are; the viewer keeps them until it is destroyed.
    Viewer(std::vector<std::unique_ptr<FileContent>> contents, const ViewerSettings& settings);
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // Runs until the window is closed.
    void run();

private:
    class Keys;
    void pollInput();
    void pressKey(int key);
    void pick();
    void step(int frames);
    void selectMotion(int motion);
    void showStatus();
    void setTitle();

    // Declared before the contents: an actor leaves its scene when it goes.
    Stage stage;
    std::vector<std::unique_ptr<FileContent>> contents;
    std::unique_ptr<Fl_Window> top;
    qv_Window* view = nullptr;  // child of top
    Fl_Box* report = nullptr;   // child of top
    Fl_Box* status = nullptr;   // child of top
    std::unique_ptr<PickHighlight> highlight;
    Keys* keys = nullptr;       // the top window

    Animation* animation = nullptr;
    int motion = 0;
    bool playing = false;
    double playClock = 0;
    std::string fileNames;
    std::string picked = "nothing";
    bool dirty = true;
    int lastX = -1, lastY = -1;
    int pickedX = -2, pickedY = -2;
};

}  // namespace qvtools

#endif
