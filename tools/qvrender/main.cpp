// qvrender FILE -o out.png: draws a model file, or a character at a chosen motion and frame,
// into a PNG without any display, through the toolkit's engine and drawers on an off-screen
// OpenGL context. The same command gives the same picture run after run.
// Exit status: 0 written, 1 FILE unreadable, 2 PNG unwritable, 3 no OpenGL context,
// 64 wrong command line.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qvtoolkit/render/render_engine.h"
#include "qvtoolkit/scene/scene.h"
#include "qvtoolkit/shape/image.h"
#include "tools/common/command_line.h"
#include "tools/common/formats.h"
#include "tools/common/picking.h"
#include "tools/common/report_text.h"
#include "tools/common/stage.h"
#include "tools/qvrender/offscreen_context.h"

using namespace qvtools;

namespace {

// The single %s takes the reader names; a literal percent sign in this text would have to be
// doubled.
void printHelp()
{
    std::printf(
        "Usage: qvrender [options] FILE [SETUP.qvc] [MOTION.qvm...] -o OUT.png\n"
        "Draws FILE with the toolkit's renderer into a picture (PNG, BMP or JPEG, as OUT's\n"
        "extension says), with no display: an off-screen OpenGL context takes the place of\n"
        "the window. A character (.mqo) brings the joint setup and motions given after it,\n"
        "or those beside it.\n"
        "\n"
        "Options:\n"
        "  -o, --output FILE      the picture to write (required): .png, .bmp, .jpg or .jpeg\n"
        "  --size WxH             picture size in pixels (default 256x256)\n"
        "  --camera AZ,EL[,DIST]  camera direction in degrees, the azimuth about the vertical\n"
        "                         axis (0 on the +z side) and the elevation above the horizon,\n"
        "                         and its distance; default 30,20 (a character with joints:\n"
        "                         210,15, its front) at the distance that frames the model\n"
        "  --zoom F               camera distance times F (below 1 comes closer)\n"
        "  --background COLOUR    r,g,b from 0 to 1 or #rrggbb (default white)\n"
        "  --motion NAME          pose the character by this motion (a file name without\n"
        "                         .qvm, or the start of one)\n"
        "  --frame N              the frame of the motion (default 0: the pose as read)\n"
        "  --fog [START,END]      linear fog in the background colour; without values it\n"
        "                         runs from the model's near side to its far side\n"
        "  --pick X,Y             pick at that pixel (from the top left), print what lies\n"
        "                         there and mark it: the face red, its edges yellow, a picked\n"
        "                         vertex blue\n"
        "  -q, --quiet            print errors only\n"
        "  -h, --help             this text\n"
        "\n"
        "Reads: %s\n"
        "\n"
        "Exit status: 0 written; 1 FILE could not be read; 2 OUT could not be written;\n"
        "3 no off-screen OpenGL context; 64 wrong command line.\n",
        readerNames().c_str());
}

int usage(const std::string& message)
{
    std::fprintf(stderr, "qvrender: %s\nTry 'qvrender --help'.\n", message.c_str());
    return kExitUsage;
}

// The initial values are the defaults of options not given. An empty fogRange with fog set means
// fog fitted to the model, and camera holds two numbers, or three when a distance was given.
struct Settings {
    std::string output;
    int width = 256, height = 256;
    bool cameraGiven = false;
    std::vector<double> camera;
    double zoom = 1.0;
    double background[3] = {1.0, 1.0, 1.0};
    std::string motion;
    int frame = 0;
    bool fog = false;
    std::vector<double> fogRange;
    bool pick = false;
    int pickX = 0, pickY = 0;
    bool quiet = false;
};

enum class PictureKind { NONE, PNG, BMP, JPEG };

// Used twice: readSettings refuses a name of kind NONE before anything is read, and savePicture
// picks the writer by the same rule, so the two cannot disagree.
PictureKind pictureKind(const std::string& path)
{
    const std::string extension = extensionOf(path);
    if (extension == ".png") return PictureKind::PNG;
    if (extension == ".bmp") return PictureKind::BMP;
    if (extension == ".jpg" || extension == ".jpeg") return PictureKind::JPEG;
    return PictureKind::NONE;
}

// Writes the picture in the format its name's extension gives.
bool savePicture(const qv_Image& picture, const std::string& path)
{
    switch (pictureKind(path)) {
    case PictureKind::PNG: return picture.savePNG(path, false);
    case PictureKind::BMP: return picture.saveBMP(path, false);
    case PictureKind::JPEG: return picture.saveJPEG(path, 90);
    case PictureKind::NONE: break;
    }
    return false;
}

// False (with the message) for a wrong value.
bool readSettings(const CommandLine& line, Settings& s, std::string& message)
{
    s.output = line.get("output");
    // The comma operator stores the message first and then yields false, so one statement does
    // both. The returns below work the same way.
    if (s.output.empty()) return message = "needs -o OUT.png", false;
    if (pictureKind(s.output) == PictureKind::NONE)
        return message = "-o: the picture's extension names its format: .png, .bmp, .jpg or .jpeg", false;
    if (line.has("size") && !parseSize(line.get("size"), s.width, s.height))
        return message = "--size takes WxH (1 to 8192 each)", false;
    if (line.has("camera")) {
        const std::string text = line.get("camera");
        // Two numbers are tried first, then three. The length of the list later tells main whether
        // to replace the framed distance.
        if (!parseDoubles(text, 2, s.camera) && !parseDoubles(text, 3, s.camera))
            return message = "--camera takes AZ,EL or AZ,EL,DIST", false;
        // At distance 0 the camera would sit on its own target and have no direction to look in.
        if (s.camera.size() == 3 && s.camera[2] <= 0) return message = "--camera: the distance must be above 0", false;
        s.cameraGiven = true;
    }
    if (line.has("zoom") && (!parseDouble(line.get("zoom"), s.zoom) || s.zoom <= 0))
        return message = "--zoom takes a number above 0", false;
    if (line.has("background") && !parseColour(line.get("background"), s.background))
        return message = "--background takes r,g,b (0 to 1) or #rrggbb", false;
    // The name cannot be checked yet, because the motions are known only once the files are read;
    // main looks it up then.
    s.motion = line.get("motion");
    if (line.has("frame") && (!parseInt(line.get("frame"), s.frame) || s.frame < 0))
        return message = "--frame takes a whole number from 0", false;
    if (line.has("fog")) {
        s.fog = true;
        const std::string range = line.get("fog");
        // Linear fog divides by END minus START, so equal values are refused as well as reversed
        // ones.
        if (!range.empty() && (!parseDoubles(range, 2, s.fogRange) || s.fogRange[0] >= s.fogRange[1]))
            return message = "--fog takes START,END with START below END", false;
    }
    if (line.has("pick")) {
        std::vector<double> at;
        if (!parseDoubles(line.get("pick"), 2, at)) return message = "--pick takes X,Y", false;
        s.pick = true;
        // The cast drops the fraction: 12.7 picks column 12.
        s.pickX = static_cast<int>(at[0]);
        s.pickY = static_cast<int>(at[1]);
    }
    s.quiet = line.has("quiet");
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // "--fog" may stand alone: an empty value is given when the next word is no value for it.
    std::vector<const char*> words(argv, argv + argc);
    // The parser is told that --fog takes a value, so without this step it would take the next
    // word, perhaps the model's name. The comma decides: "--fog 5,20 a.mqo" stays as it is, while
    // "--fog a.mqo" becomes "--fog=" and a.mqo remains an argument.
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (std::string(words[i]) == "--fog" &&
            (i + 1 >= words.size() || std::string(words[i + 1]).find(',') == std::string::npos)) {
            // Replacing the pointer is enough, since a string literal lives as long as the program
            // and argv itself stays unchanged.
            words[i] = "--fog=";
        }
    }
    CommandLine line;
    if (!line.parse(static_cast<int>(words.size()), words.data(),
                    {{"output", 'o', true}, {"size", 0, true}, {"camera", 0, true}, {"zoom", 0, true},
                     {"background", 0, true}, {"motion", 0, true}, {"frame", 0, true}, {"fog", 0, true},
                     {"pick", 0, true}, {"quiet", 'q', false}, {"help", 'h', false}}))
        return usage(line.error());
    if (line.has("help")) {
        printHelp();
        return kExitOk;
    }
    Settings settings;
    std::string message;
    if (!readSettings(line, settings, message)) return usage(message);
    if (line.arguments().empty()) return usage("needs a FILE");

    ReadOptions options;
    for (std::size_t i = 1; i < line.arguments().size(); ++i) {
        const std::string& extra = line.arguments()[i];
        // A second model is refused here, as only joint setups and motions may accompany the first
        // file.
        if (extensionOf(extra) != ".qvc" && extensionOf(extra) != ".qvm")
            return usage("one FILE at a time; after it only .qvc and .qvm files");
        options.companions.push_back(extra);
    }
    const std::string file = line.arguments()[0];

    // The scene goes after the content: an actor leaves its scene when it is destroyed.
    Stage stage;
    const std::unique_ptr<FileContent> content = readFile(file, options);
    // Errors go to standard error whatever the options say; the counts and notes of a good read
    // are dropped by --quiet.
    for (const std::string& text : reportLines(*content)) {
        if (content->report.failed())
            std::fprintf(stderr, "%s\n", text.c_str());
        else if (!settings.quiet)
            std::printf("%s\n", text.c_str());
    }
    // Leaves before any OpenGL is set up, so an unreadable file gives status 1 even on a machine
    // where no context can be made.
    if (content->report.failed()) return kExitInput;

    Animation* animation = content->getAnimation();
    // -1 stands for no motion asked for, and the figure then stays in the pose as read.
    int motion = -1;
    // A frame above 0 without a name uses the first motion, number 0. "--frame 0" alone asks for
    // nothing beyond the pose as read, so it is accepted for a model without motions too.
    if (!settings.motion.empty() || settings.frame > 0) {
        if (!animation) return usage(file + " has no motion");
        motion = settings.motion.empty() ? 0 : animation->findMotion(settings.motion);
        // Past this check, a motion of 0 or more also means that animation is not null, which the
        // later calls rely on.
        if (motion < 0) return usage("no motion '" + settings.motion + "' (motions: " + animation->motionNames() + ")");
    }

    // The engine needs a current context, so this comes first. Being declared earlier, the context
    // is also destroyed after the engine.
    OffscreenContext context(settings.width, settings.height);
    if (!context.isReady()) {
        std::fprintf(stderr, "qvrender: error: no off-screen OpenGL context: %s\n", context.getError().c_str());
        return kExitNoGL;
    }

    // Set before the fog, which takes over the background colour as it stands when it is switched
    // on.
    stage.setBackground(settings.background[0], settings.background[1], settings.background[2]);
    content->addToScene(stage.getScene());
    // Framed in the pose as read, so that every frame of a motion is seen by the same camera;
    // a figure that travels is framed where the frame puts it.
    Orbit& orbit = stage.getOrbit();
    // From here the order matters: default angles, then framing for target and distance, then the
    // values of --camera, then the zoom. Each step may replace or scale what the one before it
    // left in the orbit.
    setDefaultDirection(orbit, *content);
    if (motion >= 0 && animation->travels()) animation->showFrame(motion, settings.frame);
    // The cast keeps the division from being done in whole numbers: 256x512 gives 0.5, where
    // integers would give 0 and the narrow width would be ignored.
    stage.frame({content.get()}, static_cast<double>(settings.width) / settings.height);
    if (settings.cameraGiven) {
        orbit.azimuth = settings.camera[0];
        orbit.elevation = settings.camera[1];
        // Only the distance is replaced; the target stays at the centre found by framing.
        if (settings.camera.size() == 3) orbit.distance = settings.camera[2];
    }
    // Scales whichever distance holds by now: "--camera 0,0,10 --zoom 0.5" ends at 5.
    stage.zoom(settings.zoom);
    // The orbit was changed directly through the reference, and only this call carries it over to
    // the camera and the near and far planes.
    stage.apply();
    // Comes after the zoom because fog fitted to the model is measured from the final camera
    // distance. Values given by the user are taken as distances from the camera, unscaled.
    if (settings.fog) {
        if (settings.fogRange.empty())
            stage.setFogAcrossModel();
        else
            stage.setFog(settings.fogRange[0], settings.fogRange[1]);
    }
    // A figure that stays in place was framed in the pose as read and takes the asked pose only
    // now. For one that travels, this repeats the call made before framing.
    if (motion >= 0) animation->showFrame(motion, settings.frame);

    qv_RenderEngine engine;
    engine.initialize(settings.width, settings.height);
    engine.bindScene(&stage.getScene());
    engine.setupGLState();

    // Declared outside the if, so that it still exists when the marked scene is drawn and read
    // back.
    PickHighlight highlight(stage.getScene());
    if (settings.pick) {
        engine.drawScene(false);
        std::vector<FileContent*> contents{content.get()};
        const PickedElement picked = pickAt(engine, contents, settings.pickX, settings.pickY, 3);
        // Printed even with --quiet, since the answer to a pick is a result that was asked for.
        std::printf("pick at %d,%d: %s\n", settings.pickX, settings.pickY, describe(picked).c_str());
        highlight.show(picked);
    }
    // With --pick this is the second drawing, and it is the one that shows the marks. It has to
    // come before the pixels are read.
    engine.drawScene(false);

    qv_Image picture;
    // A failure here belongs to OpenGL and not to the output file, so it shares status 3 with a
    // missing context.
    if (!engine.readPixels(&picture, true)) {
        std::fprintf(stderr, "qvrender: error: the picture could not be read back\n");
        return kExitNoGL;
    }
    // Cleared so that a value left by earlier calls is not printed as the reason for a failed
    // save.
    errno = 0;
    if (!savePicture(picture, settings.output)) {
        // Kept before printing, which may change errno; zero leaves the reason out of the message.
        const int error = errno;
        std::fprintf(stderr, "%s: error: could not write the picture%s%s\n", settings.output.c_str(),
                     error ? ": " : "", error ? std::strerror(error) : "");
        return kExitOutput;
    }
    if (!settings.quiet) std::printf("%s: %dx%d picture written\n", settings.output.c_str(), settings.width, settings.height);
    return kExitOk;
}
