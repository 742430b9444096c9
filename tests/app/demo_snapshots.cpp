// Runs the program's demo on a key script and saves chosen frames with the render window's
// own snapshot, one PNG file each (the pictures of the README are made this way).
//
// Usage: demo_snapshots <data dir> <output dir> <step>...
//   KEYS=N  hold the keys (any of 1 2 3 0 U D, or none) for N frames
//   @NAME   save the frame now on screen as <output dir>/NAME.png
// Example: demo_snapshots build/data docs/images 1=1 =20 @walk
// Every pass is one frame: the clock is fake, so timing never changes what is shown.
#include "app/player.h"
#include "tests/app/scripted_demo.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

struct SnapshotDemo : ScriptedDemo {
    std::string outputDir;
    std::vector<std::pair<int, std::string>> shots;  // step, name
    std::size_t next = 0;
    int failures = 0;

    void postEventStep() override
    {
        // The frame just drawn in this pass's event processing shows the pose of the
        // previous key step.
        while (getWindow()->hasBeenDrawn() && next < shots.size() && shots[next].first == step) {
            const std::string file = outputDir + "/" + shots[next].second + ".png";
            if (getWindow()->snapshotToFile(file, QV_SNAPFILE_PNG, QV_SNAP_SCREEN)) {
                std::printf("%s (frame after %d key steps)\n", file.c_str(), step);
            } else {
                std::fprintf(stderr, "cannot write %s\n", file.c_str());
                ++failures;
            }
            ++next;
        }
        ScriptedDemo::postEventStep();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <data dir> <output dir> KEYS=N | @NAME ...\n", argv[0]);
        return 2;
    }
    SnapshotDemo demo;
    demo.outputDir = argv[2];
    int steps = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string token = argv[i];
        const auto equals = token.find('=');
        if (!token.empty() && token[0] == '@') {
            demo.shots.emplace_back(steps, token.substr(1));
        } else if (equals != std::string::npos) {
            const int passes = std::atoi(token.c_str() + equals + 1);
            demo.script.push_back({passes, token.substr(0, equals)});
            steps += passes;
        } else {
            std::fprintf(stderr, "bad step '%s'\n", token.c_str());
            return 2;
        }
    }
    // One more frame to show the pose of the last key step.
    demo.script.push_back({1, ""});

    WorkingDirectory cd(argv[1]);
    // The output folder is named from where the tool was started.
    if (!demo.outputDir.empty() && demo.outputDir[0] != '/') demo.outputDir = cd.previous + "/" + demo.outputDir;
    if (!cd.changed) {
        std::fprintf(stderr, "cannot enter %s\n", argv[1]);
        return 1;
    }
    FakeClock clock;
    runPlayer(demo, clock);
    if (demo.next != demo.shots.size()) {
        std::fprintf(stderr, "%zu snapshots not taken\n", demo.shots.size() - demo.next);
        return 1;
    }
    return demo.failures == 0 ? 0 : 1;
}
