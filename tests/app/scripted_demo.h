#ifndef QV_TESTS_APP_SCRIPTED_DEMO_H
#define QV_TESTS_APP_SCRIPTED_DEMO_H

// The program's demo with its keyboard replaced by a script, for tests, benchmarks and the
// snapshot tool that run the program's own loop (runPlayer) in their process.
#include "app/demo.h"
#include "qvtoolkit/base/clock.h"

#include <FL/Fl_Window.H>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// Fake time: the frame controller's sleeps advance it, so every pass is one drawn frame
// and the loop runs as fast as it can draw.
struct FakeClock : qv_Clock {
    std::uint32_t now() override { return time; }
    void sleep1ms() override { ++time; }
    std::uint32_t time = 0;
};

// Runs the program's working directory elsewhere for one test.
struct WorkingDirectory {
    explicit WorkingDirectory(const std::string& dir)
    {
        char buffer[4096];
        previous = getcwd(buffer, sizeof buffer) ? buffer : ".";
        changed = chdir(dir.c_str()) == 0;
    }
    ~WorkingDirectory()
    {
        if (chdir(previous.c_str()) != 0) std::abort();
    }
    std::string previous;
    bool changed;
};

// One run of keys: held for `passes` key steps; '1', '2', '3', '0' are number keys, 'U'
// and 'D' the arrow keys.
struct KeySpan {
    int passes;
    std::string keys;
};

// The demo with a scripted keyboard. It counts key steps from the first one after the
// render window has been drawn, checks things at chosen steps, and closes the window
// after the script.
struct ScriptedDemo : Demo {
    std::vector<KeySpan> script;
    int step = 0;  // key steps done
    int keyReadsBeforeDraw = 0;
    std::function<void(ScriptedDemo&)> atFirstStep;
    std::function<void(ScriptedDemo&)> afterEveryStep;

    int totalSteps() const
    {
        int n = 0;
        for (const KeySpan& span : script) n += span.passes;
        return n;
    }
    std::string heldNow() const
    {
        int n = step;
        for (const KeySpan& span : script) {
            if (n < span.passes) return span.keys;
            n -= span.passes;
        }
        return "";
    }
    bool numberKeyHeld(char key) override
    {
        if (!getWindow()->hasBeenDrawn()) ++keyReadsBeforeDraw;
        return heldNow().find(key) != std::string::npos;
    }
    bool arrowKeyHeld(qv_SpecialKeyID key) override
    {
        if (!getWindow()->hasBeenDrawn()) ++keyReadsBeforeDraw;
        return heldNow().find(key == QV_KEY_UP ? 'U' : key == QV_KEY_DOWN ? 'D' : '?') != std::string::npos;
    }
    void postEventStep() override
    {
        const bool drawn = getWindow()->hasBeenDrawn();
        if (drawn && step == 0 && atFirstStep) atFirstStep(*this);
        Demo::postEventStep();
        if (!drawn) return;
        ++step;
        if (afterEveryStep) afterEveryStep(*this);
        if (step >= totalSteps()) getWindow()->window()->hide();
    }
};

#endif
