/*
 * Holds a lighting material's values and keeps the alpha of its four colours in step with its own.
 * The scalar setters narrow to float, test the range, then either store the value or report an
 * error and leave the object as it was. Colour setters pass the stored alpha along, so alpha has
 * to be in place before the colours are initialised.
 */
#include "qvtoolkit/shape/material.h"

#include "qvtoolkit/base/output.h"
#include "qvtoolkit/shape/detail/color_range.h"

qv_Material::qv_Material() : qv_BaseObject(QV_MATERIAL) { init(); }

void qv_Material::init()
{
    // Alpha goes first because the four colour calls below read the member: after setAlpha(0.25),
    // a later init would otherwise hand 0.25 to the colours.
    setAlpha(1.0);
    ambient.init(0.3, 0.3, 0.3, alpha);
    diffuse.init(0.0, 0.0, 0.0, alpha);
    emission.init(0.0, 0.0, 0.0, alpha);
    specular.init(0.2, 0.2, 0.2, alpha);
    setShininess(17.0);
}

void qv_Material::setAlpha(double a)
{
    // The test runs on the narrowed value, the same one that is stored. Nothing is clamped:
    // 1.00005 lies in the widened range and is kept slightly above 1.
    const float value = qv_narrowToFloat(a);
    if (!qv_inWidenedRange(value, 0.0, 1.0)) {
        reportError("qv_Material", "setAlpha", 1, "Alpha Value Error.");
        return;
    }
    // Reached only with an accepted value, so a rejected alpha changes neither the member nor a
    // colour.
    alpha = value;
    ambient.setAlpha(value);
    diffuse.setAlpha(value);
    emission.setAlpha(value);
    specular.setAlpha(value);
}

void qv_Material::setShininess(double s)
{
    const float value = qv_narrowToFloat(s);
    if (!qv_inWidenedRange(value, 0.0, 128.0)) {
        reportError("qv_Material", "setShininess", 1, "Shininess Value Error.");
        return;
    }
    shininess = value;
}

void qv_Material::setColor(qv_Color& color, double r, double g, double b, double a, float alpha)
{
    // The caller's a only takes part in init; the next call replaces it. With a material alpha of
    // 0.5 and a = 0.9, the colour ends with 0.5.
    color.init(r, g, b, a);
    color.setAlpha(alpha);
}

void qv_Material::setAmbient(double r, double g, double b) { ambient.init(r, g, b, alpha); }
void qv_Material::setDiffuse(double r, double g, double b) { diffuse.init(r, g, b, alpha); }
void qv_Material::setEmission(double r, double g, double b) { emission.init(r, g, b, alpha); }
void qv_Material::setSpecular(double r, double g, double b) { specular.init(r, g, b, alpha); }

void qv_Material::setAmbient(double r, double g, double b, double a) { setColor(ambient, r, g, b, a, alpha); }
void qv_Material::setDiffuse(double r, double g, double b, double a) { setColor(diffuse, r, g, b, a, alpha); }
void qv_Material::setEmission(double r, double g, double b, double a)
{
    setColor(emission, r, g, b, a, alpha);
}
void qv_Material::setSpecular(double r, double g, double b, double a)
{
    setColor(specular, r, g, b, a, alpha);
}

void qv_Material::setAmbientDiffuse(double r, double g, double b)
{
    setDiffuse(r, g, b);
    setAmbient(r, g, b);
}

void qv_Material::setAmbientDiffuse(double r, double g, double b, double a)
{
    setDiffuse(r, g, b, a);
    setAmbient(r, g, b, a);
}

bool qv_Material::operator==(const qv_Material& other) const
{
    // The scalars come first, so a difference there skips the colour comparisons. State held by
    // the base class takes no part.
    return qv_nearlyEqualFloat(alpha, other.alpha) && qv_nearlyEqualFloat(shininess, other.shininess) &&
           ambient == other.ambient && diffuse == other.diffuse && emission == other.emission &&
           specular == other.specular;
}

namespace {

// The format's own leading tab adds to the caller's prefix: at indent 2 a colour line starts with
// three tabs.
std::string colorLine(const char* label, const qv_Color& c)
{
    return formatString("\t%s = (%g, %g, %g, %g);", label, c.getRed(), c.getGreen(), c.getBlue(),
                        c.getAlpha());
}

}  // namespace

void qv_Material::Print(int indent, const std::string& tag) const
{
    // A negative indent counts as 0; cast directly, -1 would become an enormous string length.
    const std::string prefix(indent > 0 ? static_cast<std::size_t>(indent) : 0u, '\t');
    putMessage(prefix + (tag.empty() ? std::string("Mat = {") : "Mat[" + tag + "] = {"));
    putMessage(prefix + formatString("\talpha = %g;", static_cast<double>(alpha)));
    putMessage(prefix + colorLine("amb", ambient));
    putMessage(prefix + colorLine("diff", diffuse));
    putMessage(prefix + colorLine("spec", specular));
    putMessage(prefix + colorLine("emis", emission));
    putMessage(prefix + formatString("\tshini = %g;", static_cast<double>(shininess)));
    putMessage(prefix + "}");
}
