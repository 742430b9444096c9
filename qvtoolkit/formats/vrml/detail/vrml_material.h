#ifndef QVTOOLKIT_FORMATS_VRML_VRML_MATERIAL_H
#define QVTOOLKIT_FORMATS_VRML_VRML_MATERIAL_H

#include <string_view>

#include "qvtoolkit/shape/material.h"

// The fields of a VRML Material the reader takes, with the values of the fields a file
// leaves out (the reader's own, kept from before: not the VRML defaults).
struct qv_VrmlMaterialFields {
    double ambientIntensity = 0.2;
    double diffuseColor[3] = {0.2, 0.2, 0.2};
    double specularColor[3] = {0.2, 0.2, 0.2};
    double emissiveColor[3] = {0.0, 0.0, 0.0};
    double shininess = 0.1;

    // Each field by its name and the number of values it takes.
    template <typename Visit>
    void forEach(Visit&& visit)
    {
        visit(std::string_view("ambientIntensity"), &ambientIntensity, 1);
        visit(std::string_view("diffuseColor"), diffuseColor, 3);
        visit(std::string_view("specularColor"), specularColor, 3);
        visit(std::string_view("emissiveColor"), emissiveColor, 3);
        visit(std::string_view("shininess"), &shininess, 1);
    }

    qv_Material material() const
    {
        qv_Material m;
        m.init();
        m.setAmbient(ambientIntensity, ambientIntensity, ambientIntensity);
        m.setDiffuse(diffuseColor[0], diffuseColor[1], diffuseColor[2]);
        m.setSpecular(specularColor[0], specularColor[1], specularColor[2]);
        m.setEmission(emissiveColor[0], emissiveColor[1], emissiveColor[2]);
        m.setShininess(shininess);
        return m;
    }
};

#endif
