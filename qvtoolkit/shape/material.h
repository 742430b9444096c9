#ifndef QVTOOLKIT_SHAPE_MATERIAL_H
#define QVTOOLKIT_SHAPE_MATERIAL_H

#include "qvtoolkit/shape/base_object.h"
#include "qvtoolkit/shape/color.h"

#include <string>

// Fixed-function lighting material: four colours sharing one alpha, and a shininess.
// Setters reject out-of-range values as a whole. Apart from copies, the alpha of every
// colour equals the material's alpha after each operation.
class qv_Material : public qv_BaseObject {
public:
    qv_Material();
    qv_Material(const qv_Material& other) = default;
    qv_Material& operator=(const qv_Material& other) = default;

    // alpha 1; ambient (0.3, 0.3, 0.3), diffuse and emission black, specular (0.2, 0.2, 0.2);
    // shininess 17.
    void init();

    void setAlpha(double a);      // valid in [-0.0001, 1.0001]
    void setShininess(double s);  // valid in [-0.0001, 128.0001]

    // The colour takes (r, g, b) with the material's alpha.
    void setAmbient(double r, double g, double b);
    void setDiffuse(double r, double g, double b);
    void setEmission(double r, double g, double b);
    void setSpecular(double r, double g, double b);
    // a is range-tested with the colour, then the colour's alpha returns to the material's.
    void setAmbient(double r, double g, double b, double a);
    void setDiffuse(double r, double g, double b, double a);
    void setEmission(double r, double g, double b, double a);
    void setSpecular(double r, double g, double b, double a);
    // Diffuse first, then ambient.
    void setAmbientDiffuse(double r, double g, double b);
    void setAmbientDiffuse(double r, double g, double b, double a);

    double getAlpha() const { return alpha; }
    double getShininess() const { return shininess; }
    const qv_Color& getAmbient() const { return ambient; }
    const qv_Color& getDiffuse() const { return diffuse; }
    const qv_Color& getEmission() const { return emission; }
    const qv_Color& getSpecular() const { return specular; }

    bool operator==(const qv_Material& other) const;
    bool operator!=(const qv_Material& other) const { return !(*this == other); }

    // Eight lines to the message output, each after `indent` tabs.
    void Print(int indent, const std::string& tag) const;

private:
    static void setColor(qv_Color& color, double r, double g, double b, double a, float alpha);

    float alpha = 1.0f;
    qv_Color ambient;
    qv_Color diffuse;
    qv_Color emission;
    qv_Color specular;
    float shininess = 17.0f;
};

#endif
