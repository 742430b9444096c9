// qvview FILE...: shows model files (every object), characters with their motions, in a
// window with the toolkit's render window. It opens even when nothing could be read, with
// the load report in its lower panel. Exit status: 0 when every file was read, 1 when one
// could not be, 3 no display to open the window on, 64 wrong command line.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>

#include "tools/common/command_line.h"
#include "tools/common/formats.h"
#include "tools/common/report_text.h"
#include "tools/qvview/viewer.h"

using namespace qvtools;

namespace {

void printHelp()
{
    std::printf(
        "Usage: qvview [options] FILE [SETUP.qvc] [MOTION.qvm...] [FILE...]\n"
        "Shows model files in a window: every object of a Metasequoia file, textured when it\n"
        "is a character, with the joint setup and motions given after it (or found beside\n"
        "it). The load report is printed and shown under the picture; the window opens\n"
        "even when nothing could be read.\n"
        "\n"
        "Mouse (pointer over the picture) and keys:\n"
        "  drag              turn the camera about the model\n"
        "  right drag        move the camera sideways\n"
        "  wheel             closer, farther\n"
        "  F                 frame everything\n"
        "  space             play, pause the motion\n"
        "  left, right       one frame back, forward\n"
        "  up, down          the motion before, after\n"
        "The face under the pointer, with the edge and vertex picked there, is named in the\n"
        "window title (ids and position) and marked red in the picture.\n"
        "\n"
        "Options:\n"
        "  --size WxH             size of the picture (default 640x480)\n"
        "  --camera AZ,EL[,DIST]  camera direction in degrees and distance (as qvrender)\n"
        "  --background COLOUR    r,g,b from 0 to 1 or #rrggbb (default white)\n"
        "  --motion NAME          start with this motion\n"
        "  --play                 and play it\n"
        "  -h, --help             this text\n"
        "\n"
        "Reads: %s\n"
        "\n"
        "Exit status: 0 every file was read; 1 a file could not be read; 3 no display to\n"
        "open the window on; 64 wrong command line.\n",
        readerNames().c_str());
}

int usage(const std::string& message)
{
    std::fprintf(stderr, "qvview: %s\nTry 'qvview --help'.\n", message.c_str());
    return kExitUsage;
}

// FLTK ends the process through its fatal handler when there is no display; the viewer
// ends with a status of its own for that, not the one of a file it could not read.
[[noreturn]] void noDisplay(const char* format, ...)
{
    std::fprintf(stderr, "qvview: error: ");
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "\n");
    std::exit(kExitNoGL);
}

// The first motion of what was read that fits the name; false, with the message, when none
// does.
bool checkMotion(const std::vector<std::unique_ptr<FileContent>>& contents, const std::string& name,
                 std::string& message)
{
    for (const auto& content : contents) {
        const Animation* animation = content->report.failed() ? nullptr : content->getAnimation();
        if (!animation) continue;
        if (animation->findMotion(name) >= 0) return true;
        message = "no motion '" + name + "' (motions: " + animation->motionNames() + ")";
        return false;
    }
    message = "--motion: no file given has a motion";
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    CommandLine line;
    if (!line.parse(argc, argv, {{"size", 0, true}, {"camera", 0, true}, {"background", 0, true},
                                 {"motion", 0, true}, {"play", 0, false}, {"help", 'h', false}}))
        return usage(line.error());
    if (line.has("help")) {
        printHelp();
        return kExitOk;
    }
    ViewerSettings settings;
    if (line.has("size") && !parseSize(line.get("size"), settings.width, settings.height))
        return usage("--size takes WxH (1 to 8192 each)");
    if (line.has("camera")) {
        const std::string text = line.get("camera");
        if (!parseDoubles(text, 2, settings.camera) && !parseDoubles(text, 3, settings.camera))
            return usage("--camera takes AZ,EL or AZ,EL,DIST");
        if (settings.camera.size() == 3 && settings.camera[2] <= 0) return usage("--camera: the distance must be above 0");
        settings.cameraGiven = true;
    }
    if (line.has("background") && !parseColour(line.get("background"), settings.background))
        return usage("--background takes r,g,b (0 to 1) or #rrggbb");
    settings.motion = line.get("motion");
    settings.play = line.has("play");

    // Each model file takes the .qvc and .qvm files that follow it.
    std::vector<std::pair<std::string, ReadOptions>> files;
    for (const std::string& argument : line.arguments()) {
        const std::string extension = extensionOf(argument);
        if (extension == ".qvc" || extension == ".qvm") {
            if (files.empty()) return usage(argument + ": a joint setup or motion file follows its model file");
            files.back().second.companions.push_back(argument);
            continue;
        }
        ReadOptions options;
        options.partial = true;
        files.emplace_back(argument, options);
    }
    if (files.empty()) return usage("needs a FILE to show");

    std::vector<std::unique_ptr<FileContent>> contents;
    bool allRead = true;
    for (const auto& [path, options] : files) {
        contents.push_back(readFile(path, options));
        const FileContent& content = *contents.back();
        allRead &= !content.report.failed();
        for (const std::string& text : reportLines(content)) std::printf("%s\n", text.c_str());
    }
    std::fflush(stdout);
    std::string motionError;
    if (!settings.motion.empty() && !checkMotion(contents, settings.motion, motionError)) return usage(motionError);

    Fl::fatal = noDisplay;
    Viewer viewer(std::move(contents), settings);
    viewer.run();
    return allRead ? kExitOk : kExitInput;
}
