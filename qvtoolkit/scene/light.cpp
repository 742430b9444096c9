/*
 * Stores a light's kind with its attenuation and spot values, and turns them into OpenGL light
 * parameters with the help of the model that carries the light. The setters pass their numbers
 * through floorToZero. The kind is not checked when it is set, so the two GL getters switch on it
 * at each call and return false for a kind they do not know.
 */
#include "qvtoolkit/scene/light.h"

#include "qvtoolkit/math/angle.h"
#include "qvtoolkit/scene/model.h"

namespace {

constexpr double kSmallest = 1e-8;  // values below it count as 0

// Negative values become 0 as well: -0.5 is stored as 0.0, while 1e-8 itself is kept.
double floorToZero(double v)
{
    return v < kSmallest ? 0.0 : v;
}

}  // namespace

qv_Light::qv_Light(std::int32_t kind) : qv_Shape(QV_LIGHT), lightType(kind)
{
    setPalette(&palette);
}

qv_Light::qv_Light(const qv_Light& other)
    : qv_Shape(other), lightType(other.lightType), linearAttenuation(other.linearAttenuation),
      quadraticAttenuation(other.quadraticAttenuation), spotExponent(other.spotExponent),
      spotCutOff(other.spotCutOff), palette(other.palette)
{
    // The copy is drawn with its own palette, never with the original's.
    setPalette(&palette);
}

qv_Light& qv_Light::operator=(const qv_Light& other)
{
    qv_Shape::operator=(other);
    lightType = other.lightType;
    linearAttenuation = other.linearAttenuation;
    quadraticAttenuation = other.quadraticAttenuation;
    spotExponent = other.spotExponent;
    spotCutOff = other.spotCutOff;
    palette = other.palette;
    return *this;
}

qv_Light::~qv_Light() = default;

void qv_Light::setAttenuation(double linear, double quadratic)
{
    linearAttenuation = floorToZero(linear);
    quadraticAttenuation = floorToZero(quadratic);
}

double qv_Light::getAttenuation(int index) const
{
    switch (index) {
    case 0: return linearAttenuation;
    case 1: return quadraticAttenuation;
    default: return 0.0;
    }
}

void qv_Light::setSpotExponent(double e)
{
    spotExponent = floorToZero(e);
}

void qv_Light::setSpotCutOff(double angle)
{
    // Exactly pi/2 is kept; 2.0 becomes 1e-8 and -1.0 becomes 0.
    spotCutOff = angle > QV_PI / 2.0 ? kSmallest : floorToZero(angle);
}

bool qv_Light::getGLPosition(const qv_Model& carrier, qv_HVector& position) const
{
    switch (lightType) {
    case QV_LIGHT_PARALLEL: {
        const qv_Vector d = carrier.getWorldVec();
        // With w = 0 OpenGL reads a direction towards the light, hence the minus: facing (0, 0,
        // -1) gives (0, 0, 1, 0).
        position = qv_HVector(-d.x, -d.y, -d.z, 0.0);
        return true;
    }
    case QV_LIGHT_POINT:
    case QV_LIGHT_SPOT:
        position = qv_HVector(carrier.getWorldPosition(), 1.0);
        return true;
    default:
        return false;
    }
}

bool qv_Light::getGLCutOff(double& degrees) const
{
    switch (lightType) {
    // 180 is OpenGL's value for a light without a cone.
    case QV_LIGHT_POINT: degrees = 180.0; return true;
    // The default pi/16 gives 11.25 degrees.
    case QV_LIGHT_SPOT: degrees = spotCutOff * 180.0 / QV_PI; return true;
    default: return false;
    }
}
