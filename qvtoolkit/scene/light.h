#ifndef QVTOOLKIT_SCENE_LIGHT_H
#define QVTOOLKIT_SCENE_LIGHT_H

#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/shape/palette.h"
#include "qvtoolkit/shape/shape.h"

#include <cstdint>

class qv_Model;

// Kinds of light.
enum qv_LightKind : std::int32_t {
    QV_LIGHT_PARALLEL = 0,  // directional: shines along the model's facing direction
    QV_LIGHT_POINT = 1,     // at the model's position, in every direction
    QV_LIGHT_SPOT = 2       // at the model's position, aimed along its facing direction
};

// A light shape. The model that shows it gives it its place and direction and, through its
// effective material, its colours; the light holds its kind and its attenuation and spot
// parameters. Values below 1e-8 are stored as 0.
class qv_Light : public qv_Shape {
public:
    explicit qv_Light(std::int32_t kind);
    qv_Light(const qv_Light& other);
    qv_Light& operator=(const qv_Light& other);
    ~qv_Light() override;

    void setLightType(std::int32_t kind) { lightType = kind; }  // any value is kept
    std::int32_t getLightType() const { return lightType; }

    void setAttenuation(double linear, double quadratic);
    // 0: linear, 1: quadratic, anything else: 0.
    double getAttenuation(int index) const;

    void setSpotExponent(double e);
    double getSpotExponent() const { return spotExponent; }

    // Half-angle of the spot cone in radians. An angle above pi/2 is stored as 1e-8.
    void setSpotCutOff(double angle);
    double getSpotCutOff() const { return spotCutOff; }

    // The OpenGL light position the carrying model gives this light: (-d, 0) with d the
    // model's world facing direction for a parallel light, (p, 1) with p its world position
    // for a point or spot light. False, with the position untouched, for any other kind.
    bool getGLPosition(const qv_Model& carrier, qv_HVector& position) const;
    // The OpenGL cut-off in degrees: 180 for a point light, the cone half-angle for a spot
    // light; false for any other kind.
    bool getGLCutOff(double& degrees) const;

private:
    std::int32_t lightType;
    double linearAttenuation = 0.0;
    double quadraticAttenuation = 0.0;
    double spotExponent = 0.0;
    double spotCutOff = 0.19634954084936207;  // pi / 16
    qv_Palette palette;
};

#endif
