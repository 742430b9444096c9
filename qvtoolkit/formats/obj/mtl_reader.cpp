#include "qvtoolkit/formats/obj/detail/mtl_reader.h"

#include <algorithm>

#include "qvtoolkit/formats/obj/detail/obj_number.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"

namespace {

double clamped(double value, double low, double high) { return std::min(std::max(value, low), high); }

// Up to `count` numbers from the tokens; how many read (stops at the first that does not).
int readNumbers(qv_Tokenizer& tokens, double* values, int count)
{
    int read = 0;
    for (; read < count; ++read) {
        const std::string_view token = tokens.next();
        if (!qv_readObjReal(token, values[read])) break;
    }
    return read;
}

// A colour statement's r g b, each in [0, 1]; one number stands for all three. False when
// the first does not read (a "spectral" or "xyz" form, for one).
bool readColour(qv_Tokenizer& tokens, double rgb[3])
{
    const int read = readNumbers(tokens, rgb, 3);
    if (read == 0) return false;
    if (read < 3) rgb[1] = rgb[2] = rgb[0];
    for (int c = 0; c < 3; ++c) rgb[c] = clamped(rgb[c], 0.0, 1.0);
    return true;
}

// The rest of the line after the keyword, blanks trimmed: a name that may hold spaces.
std::string_view restOfLine(const qv_Tokenizer& tokens) { return qv_trim(tokens.remaining()); }

// A map statement's file name: its last word (options such as "-s 1 1 1" come first).
std::string_view mapFileName(std::string_view rest)
{
    const std::size_t space = rest.find_last_of(" \t");
    return space == std::string_view::npos ? rest : rest.substr(space + 1);
}

void readStatement(std::string_view keyword, qv_Tokenizer& tokens, qv_ObjMaterial& m)
{
    double rgb[3];
    double value = 0.0;
    if (keyword == "Kd") {
        if (readColour(tokens, rgb)) m.material.setDiffuse(rgb[0], rgb[1], rgb[2]);
    } else if (keyword == "Ka") {
        if (readColour(tokens, rgb)) m.material.setAmbient(rgb[0], rgb[1], rgb[2]);
    } else if (keyword == "Ks") {
        if (readColour(tokens, rgb)) m.material.setSpecular(rgb[0], rgb[1], rgb[2]);
    } else if (keyword == "Ke") {
        if (readColour(tokens, rgb)) m.material.setEmission(rgb[0], rgb[1], rgb[2]);
    } else if (keyword == "Ns") {
        if (readNumbers(tokens, &value, 1) == 1) m.material.setShininess(clamped(value, 0.0, 1000.0) * 128.0 / 1000.0);
    } else if (keyword == "d") {
        if (readNumbers(tokens, &value, 1) == 1) m.material.setAlpha(clamped(value, 0.0, 1.0));
    } else if (keyword == "Tr") {
        if (readNumbers(tokens, &value, 1) == 1) m.material.setAlpha(1.0 - clamped(value, 0.0, 1.0));
    } else if (keyword == "map_Kd") {
        m.diffuseMap = std::string(mapFileName(restOfLine(tokens)));
    }
}

}  // namespace

void qv_readMaterialLibrary(std::string_view text, std::vector<qv_ObjMaterial>& materials)
{
    qv_TextLines lines = qv_TextLines::plainLines(text);
    bool open = false;  // a "newmtl" came, the statements are its
    for (std::string_view line; lines.next(line);) {
        line = line.substr(0, line.find('#'));
        qv_Tokenizer tokens(line);
        const std::string_view keyword = tokens.next();
        if (keyword == "newmtl") {
            materials.emplace_back();
            materials.back().name = std::string(restOfLine(tokens));
            open = true;
        } else if (open && !keyword.empty()) {
            readStatement(keyword, tokens, materials.back());
        }
    }
}
