/*
 * Keeps an orbit of angles, distance and target, and turns it into a camera, a light and a depth
 * range for one scene. The methods that frame, turn, zoom and pan change only the orbit and the
 * radius; the camera and projection follow when apply is called, so a change shows only after
 * that. The scene is given plain pointers to the camera and light model, which the stage owns.
 */
#include "tools/common/stage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qvtoolkit/scene/light.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/scene/scene.h"
#include "tools/common/file_content.h"

namespace qvtools {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kFieldOfView = 40.0 * kPi / 180.0;

double radians(double degrees) { return degrees * kPi / 180.0; }

}  // namespace

void setDefaultDirection(Orbit& orbit, const FileContent& content)
{
    orbit.azimuth = content.isCharacter() ? 210.0 : 30.0;
    orbit.elevation = content.isCharacter() ? 15.0 : 20.0;
}

Stage::Stage()
    : scene(std::make_unique<qv_Scene>()),
      camera(std::make_unique<qv_Model>()),
      light(std::make_unique<qv_Light>(QV_LIGHT_PARALLEL)),
      lightModel(std::make_unique<qv_Model>())
{
    qv_Material lightColour;
    lightColour.setAmbient(0.35, 0.35, 0.35);
    lightColour.setDiffuse(0.85, 0.85, 0.85);
    lightColour.setSpecular(0.4, 0.4, 0.4);
    lightModel->setShape(light.get());
    lightModel->setMaterial(lightColour);
    // Carried by the camera: the light keeps its direction in the view as the camera turns.
    lightModel->setParent(camera.get(), false);
    lightModel->glFocus(0.45, -0.6, -1.0);
    scene->addModel(lightModel.get());
    scene->setCamera(camera.get());
    scene->setBackgroundColor(1, 1, 1);
    perspective.setFovy(kFieldOfView);
    apply();
}

Stage::~Stage()
{
    // The light model goes before the camera it hangs under.
    lightModel.reset();
}

bool Stage::frame(const std::vector<const FileContent*>& contents, double aspect)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The box starts inside out, so the first bounds found replace both corners whatever their
    // signs.
    qv_Vector low(inf, inf, inf), high(-inf, -inf, -inf);
    bool any = false;
    for (const FileContent* content : contents) {
        qv_Vector lo, hi;
        if (!content || !content->getBounds(lo, hi)) continue;
        low.set(std::min(low.x, lo.x), std::min(low.y, lo.y), std::min(low.z, lo.z));
        high.set(std::max(high.x, hi.x), std::max(high.y, hi.y), std::max(high.z, hi.z));
        any = true;
    }
    if (!any) return false;
    orbit.target = (low + high) * 0.5;
    // Half the diagonal is the radius of a sphere around the box. The floor keeps a single point
    // from giving a distance of zero.
    radius = std::max((high - low).length() * 0.5, 1e-6);
    // The narrower of the two angles of view decides.
    double half = kFieldOfView * 0.5;
    // A tall picture narrows the horizontal angle: at aspect 0.5, tan 20 degrees = 0.364 is halved
    // to 0.182, a half angle of about 10.3 degrees.
    if (aspect > 0 && aspect < 1) half = std::atan(std::tan(half) * aspect);
    // At radius / sin(half) the view's edges just touch the sphere; 2 percent is added as a
    // margin. Radius 1 at 20 degrees gives about 2.98.
    orbit.distance = radius / std::sin(half) * 1.02;
    return true;
}

void Stage::turn(double azimuth, double elevation)
{
    orbit.azimuth = std::fmod(orbit.azimuth + azimuth, 360.0);
    orbit.elevation = std::clamp(orbit.elevation + elevation, -89.0, 89.0);
}

void Stage::zoom(double factor)
{
    // Zero, negative and non-finite factors are ignored, and the lower bound keeps the camera from
    // reaching the target.
    if (factor > 0 && std::isfinite(factor)) orbit.distance = std::max(orbit.distance * factor, radius * 1e-3);
}

void Stage::pan(double x, double y)
{
    const double az = radians(orbit.azimuth), el = radians(orbit.elevation);
    const qv_Vector right(std::cos(az), 0.0, -std::sin(az));
    // Both vectors are of unit length and square to the line of sight; at azimuth 0 and elevation
    // 0 they are +x and +y.
    const qv_Vector up(-std::sin(el) * std::sin(az), std::cos(el), -std::sin(el) * std::cos(az));
    orbit.target += (right * x + up * y) * orbit.distance;
}

void Stage::apply()
{
    orbit.elevation = std::clamp(orbit.elevation, -89.0, 89.0);
    const double az = radians(orbit.azimuth), el = radians(orbit.elevation);
    const qv_Vector offset(std::cos(el) * std::sin(az), std::sin(el), std::cos(el) * std::cos(az));
    camera->glSetPosition(orbit.target + offset * orbit.distance);
    camera->glFocus(orbit.target);
    // Near and far planes hug the model: depth precision where it is drawn.
    const double reach = std::max(radius, 1e-6) * 1.5;
    // Once the camera is within reach of the target the difference is zero or negative, so a
    // thousandth of the distance keeps the near plane in front of the camera.
    perspective.setNear(std::max(orbit.distance - reach, orbit.distance * 1e-3));
    perspective.setFar(orbit.distance + reach);
    scene->setProjection(&perspective);
}

void Stage::setBackground(double r, double g, double b) { scene->setBackgroundColor(r, g, b); }

void Stage::setFog(double start, double end)
{
    // The colour is read at this moment, so the background has to be set before the fog.
    const qv_Color background = scene->getBackgroundColor();
    scene->setFogMode(QV_FOG_LINEAR);
    scene->setFogRange(start, end);
    scene->setFogColor(background.getRed(), background.getGreen(), background.getBlue(), 1.0);
}

void Stage::setFogAcrossModel() { setFog(orbit.distance - radius * 0.8, orbit.distance + radius); }

}  // namespace qvtools
