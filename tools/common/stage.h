#ifndef QV_TOOLS_COMMON_STAGE_H
#define QV_TOOLS_COMMON_STAGE_H

// The scene the viewer and the renderer show files in: a camera orbiting a target point
// (azimuth about the vertical axis, elevation above the horizon, distance), a parallel light
// that comes from the upper left as seen by the camera and turns with it, a background
// colour and optional linear fog.

#include <memory>
#include <vector>

#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/scene/projection.h"

class qv_Light;
class qv_Model;
class qv_Scene;

namespace qvtools {

class FileContent;

struct Orbit {
    double azimuth = 30.0;    // degrees; 0 puts the camera on the +z side of the target
    double elevation = 20.0;  // degrees, kept within -89 ... 89
    double distance = 10.0;
    qv_Vector target;
};

// The direction a file is first seen from: a character from its front (it faces -z), any
// other model from the front right and a little above.
void setDefaultDirection(Orbit& orbit, const FileContent& content);

class Stage {
public:
    Stage();
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    qv_Scene& getScene() { return *scene; }
    qv_Model& getCamera() { return *camera; }

    // Puts the target at the centre of everything the contents show and backs the camera off
    // until it all fits a view of the given aspect (width / height), keeping the directions.
    // False (orbit unchanged) when nothing is shown.
    bool frame(const std::vector<const FileContent*>& contents, double aspect);

    Orbit& getOrbit() { return orbit; }
    void setOrbit(const Orbit& o) { orbit = o; }
    // Turns about the target by the given degrees.
    void turn(double azimuth, double elevation);
    // Multiplies the distance (below 1 comes closer).
    void zoom(double factor);
    // Moves the target across the view by fractions of the distance (x right, y up).
    void pan(double x, double y);

    // Places camera and light by the orbit, with near and far planes around the target.
    void apply();

    void setBackground(double r, double g, double b);
    // Linear fog in the background colour from `start` to `end` units from the camera.
    void setFog(double start, double end);
    // Fog from just before the framed model's near side to its far side.
    void setFogAcrossModel();

private:
    std::unique_ptr<qv_Scene> scene;
    std::unique_ptr<qv_Model> camera;
    std::unique_ptr<qv_Light> light;
    std::unique_ptr<qv_Model> lightModel;
    qv_Perspective perspective;
    Orbit orbit;
    double radius = 1.0;  // of the framed model
};

}  // namespace qvtools

#endif
