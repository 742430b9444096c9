/*
 * Fills the global preset materials from a constant table, matching row and material by index.
 * Each material is first put back to its init() values and then receives just what its row gives,
 * so a value the row leaves out stays as init() set it. A colour is left out through its given
 * flag and a shininess through a negative number.
 */
#include "qvtoolkit/shape/preset_material.h"

// The index is all that identifies a preset. Inserting a row in the middle of the table would
// change the material behind each later index, so new presets belong at the end, with the count
// raised to match.
qv_Material qv_PresetMaterial[QV_PRESET_MATERIAL_COUNT];

namespace {

// One preset: colours and shininess that replace the init() values where given.
struct Rgb {
    // A flag of its own is needed because black is a real colour: row 39 sets 0, 0, 0, while kNo
    // holds the same numbers and sets nothing.
    bool given;
    float r, g, b;
};

// The table rows fill these fields by position, so reordering them would silently swap colours in
// the rows.
struct Preset {
    Rgb ambient;
    Rgb diffuse;
    Rgb specular;
    float shininess;  // negative: keep the init() value
};

constexpr Rgb kNo = {false, 0.0f, 0.0f, 0.0f};
constexpr Rgb rgb(float r, float g, float b) { return {true, r, g, b}; }
// Must be below zero, because a shininess of 0 passes the test in qv_InitPresetMaterials() and is
// set.
constexpr float kKeep = -1.0f;

// Row 13, for example, changes the diffuse colour alone, and row 16 the diffuse and specular ones.
// A row missing at the end would still compile: its colours would count as not given, but its
// shininess would be 0 and so be applied.
const Preset kPresets[QV_PRESET_MATERIAL_COUNT] = {
    {rgb(0.1f, 0.2f, 0.2f), rgb(0.0f, 0.5f, 0.5f), rgb(0.2f, 0.2f, 0.2f), 60.0f},          // 0
    {rgb(0.2f, 0.2f, 0.2f), rgb(0.4f, 0.4f, 0.4f), rgb(0.01f, 0.01f, 0.01f), 10.0f},       // 1
    {rgb(0.1f, 0.07f, 0.07f), rgb(0.44f, 0.17f, 0.1f), rgb(0.6f, 0.39f, 0.1f), 16.0f},     // 2
    {rgb(0.04f, 0.11f, 0.07f), rgb(0.09f, 0.39f, 0.18f), rgb(0.08f, 0.67f, 0.1f), 14.0f},  // 3
    {rgb(0.01f, 0.03f, 0.21f), rgb(0.07f, 0.12f, 0.49f), rgb(0.53f, 0.52f, 0.91f), 11.0f}, // 4
    {rgb(0.36f, 0.28f, 0.18f), rgb(0.56f, 0.52f, 0.29f), rgb(0.72f, 0.45f, 0.4f), 33.0f},  // 5
    {rgb(0.15f, 0.28f, 0.23f), rgb(0.23f, 0.47f, 0.19f), rgb(0.37f, 0.68f, 0.28f), 20.0f}, // 6
    {rgb(0.32f, 0.29f, 0.18f), rgb(0.64f, 0.61f, 0.5f), rgb(0.4f, 0.29f, 0.17f), 15.0f},   // 7
    {rgb(0.21f, 0.09f, 0.23f), rgb(0.64f, 0.54f, 0.6f), rgb(0.4f, 0.26f, 0.37f), 15.0f},   // 8
    {rgb(0.01f, 0.22f, 0.4f), rgb(0.2f, 0.66f, 0.92f), rgb(0.47f, 0.74f, 0.74f), kKeep},   // 9
    {rgb(0.18f, 0.14f, 0.0f), rgb(0.84f, 0.86f, 0.07f), rgb(0.92f, 0.82f, 0.49f), kKeep},  // 10
    {rgb(0.14f, 0.0f, 0.0f), rgb(0.62f, 0.0f, 0.0f), rgb(1.0f, 0.46f, 0.46f), 18.0f},      // 11
    {rgb(0.0f, 0.1f, 0.0f), rgb(0.0f, 0.7f, 0.0f), rgb(0.47f, 0.98f, 0.49f), kKeep},       // 12
    {kNo, rgb(0.7f, 0.0f, 0.0f), kNo, kKeep},                                                // 13
    {rgb(0.6f, 0.2f, 0.3f), rgb(0.9f, 0.55f, 0.55f), kNo, kKeep},                           // 14
    {rgb(0.2f, 0.0f, 0.0f), rgb(0.4f, 0.0f, 0.0f), kNo, kKeep},                             // 15
    {kNo, rgb(0.8f, 0.3f, 0.0f), rgb(0.2f, 0.2f, 0.2f), kKeep},                             // 16
    {kNo, rgb(0.8f, 0.6f, 0.4f), kNo, kKeep},                                                // 17
    {rgb(0.2f, 0.1f, 0.0f), rgb(0.35f, 0.15f, 0.0f), kNo, kKeep},                           // 18
    {kNo, rgb(0.8f, 0.6f, 0.0f), kNo, kKeep},                                                // 19
    {kNo, rgb(0.8f, 0.7f, 0.6f), kNo, kKeep},                                                // 20
    {kNo, rgb(0.4f, 0.3f, 0.0f), kNo, kKeep},                                                // 21
    {kNo, rgb(0.0f, 0.5f, 0.0f), kNo, kKeep},                                                // 22
    {kNo, rgb(0.5f, 0.7f, 0.3f), kNo, kKeep},                                                // 23
    {kNo, rgb(0.0f, 0.6f, 0.6f), kNo, kKeep},                                                // 24
    {kNo, rgb(0.5f, 0.7f, 0.7f), kNo, kKeep},                                                // 25
    {kNo, rgb(0.0f, 0.0f, 0.7f), kNo, kKeep},                                                // 26
    {kNo, rgb(0.4f, 0.4f, 0.9f), kNo, kKeep},                                                // 27
    {rgb(0.1f, 0.4f, 0.1f), rgb(0.0f, 0.2f, 0.0f), kNo, kKeep},                             // 28
    {rgb(0.1f, 0.1f, 0.4f), rgb(0.0f, 0.0f, 0.25f), kNo, kKeep},                            // 29
    {rgb(0.3f, 0.1f, 0.3f), rgb(0.3f, 0.0f, 0.3f), kNo, kKeep},                             // 30
    {kNo, rgb(0.4f, 0.0f, 0.8f), kNo, kKeep},                                                // 31
    {kNo, rgb(0.7f, 0.0f, 0.7f), kNo, kKeep},                                                // 32
    {kNo, rgb(0.5f, 0.4f, 0.9f), kNo, kKeep},                                                // 33
    {rgb(0.5f, 0.3f, 0.4f), rgb(0.9f, 0.5f, 0.7f), kNo, kKeep},                             // 34
    {kNo, rgb(0.8f, 0.8f, 0.8f), rgb(0.1f, 0.1f, 0.1f), kKeep},                             // 35
    {kNo, rgb(0.6f, 0.6f, 0.6f), rgb(0.1f, 0.1f, 0.1f), kKeep},                             // 36
    {kNo, rgb(0.2f, 0.2f, 0.2f), rgb(0.1f, 0.1f, 0.1f), kKeep},                             // 37
    {kNo, rgb(0.04f, 0.04f, 0.04f), kNo, kKeep},                                             // 38
    {rgb(0.0f, 0.0f, 0.0f), rgb(0.0f, 0.0f, 0.0f), rgb(0.0f, 0.0f, 0.0f), kKeep},          // 39
};

}  // namespace

// Writes into the existing elements, so references to them stay good while their values change.
// Calling it again discards changes the program has made to the values the rows give.
void qv_InitPresetMaterials()
{
    for (int i = 0; i < QV_PRESET_MATERIAL_COUNT; ++i) {
        const Preset& p = kPresets[i];
        qv_Material& m = qv_PresetMaterial[i];
        // Has to come before the setters, or it would replace what they set.
        m.init();
        if (p.ambient.given) m.setAmbient(p.ambient.r, p.ambient.g, p.ambient.b);
        if (p.diffuse.given) m.setDiffuse(p.diffuse.r, p.diffuse.g, p.diffuse.b);
        if (p.specular.given) m.setSpecular(p.specular.r, p.specular.g, p.specular.b);
        if (p.shininess >= 0.0f) m.setShininess(p.shininess);
    }
}
