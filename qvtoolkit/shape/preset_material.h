#ifndef QVTOOLKIT_SHAPE_PRESET_MATERIAL_H
#define QVTOOLKIT_SHAPE_PRESET_MATERIAL_H

#include "qvtoolkit/shape/material.h"

constexpr int QV_PRESET_MATERIAL_COUNT = 40;

// Forty ready-made materials; default materials until qv_InitPresetMaterials() runs.
extern qv_Material qv_PresetMaterial[QV_PRESET_MATERIAL_COUNT];

// Gives the preset materials their values; the application calls it once at start.
void qv_InitPresetMaterials();

#endif
