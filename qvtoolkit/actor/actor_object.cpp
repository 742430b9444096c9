// Character loading: the actor's own scan of the Metasequoia file (materials by attribute
// name at fixed character widths, texture names, object names and their material numbers),
// then the textures, and one joint model, object model and mesh per object.

#include "qvtoolkit/actor/actor.h"

#include "qvtoolkit/actor/detail/texture_file.h"
#include "qvtoolkit/base/output.h"
#include "qvtoolkit/formats/mqo/detail/binary_chunk.h"
#include "qvtoolkit/formats/mqo/mqo_parser.h"
#include "qvtoolkit/formats/text/detail/fields.h"
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/shape/color.h"
#include "qvtoolkit/shape/detail/color_range.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/texture.h"

#include <algorithm>
#include <vector>

namespace {

const char* const BASE_OBJECT_NAME = "<base>";

// Token k of a material line; a token past the end of the line reads as empty.
std::string_view tokenAt(const std::vector<std::string_view>& tokens, std::size_t k)
{
    return k < tokens.size() ? tokens[k] : std::string_view();
}

// Whether the token is the material attribute `name`, as "dif(0.800)" is "dif": the name
// must begin the token (tabs before it aside) and be followed by "(", so "vcol(1)" is not
// "col". The token is given back without the tabs.
bool isAttribute(std::string_view& token, std::string_view name)
{
    std::string_view bare = token;
    while (!bare.empty() && bare.front() == '\t') bare.remove_prefix(1);
    if (bare.size() <= name.size() || bare.substr(0, name.size()) != name || bare[name.size()] != '(') {
        return false;
    }
    token = bare;
    return true;
}

// The first token in [from, to) that is the attribute `name`; empty when there is none.
std::string_view findAttribute(const std::vector<std::string_view>& tokens, std::size_t from,
                               std::size_t to, std::string_view name)
{
    for (std::size_t k = from; k < to; ++k) {
        std::string_view token = tokens[k];
        if (isAttribute(token, name)) return token;
    }
    return std::string_view();
}

// The lines the scan reads. The raw bytes of a binary vertex chunk are stepped over, so
// that bytes which happen to look like markers are not taken for them. False when such a
// chunk's bytes are not all there.
bool scanLines(std::string_view text, std::vector<std::string_view>& lines)
{
    qv_TextLines source = qv_TextLines::plainLines(text);
    bool inBinaryChunk = false;
    for (std::string_view line; source.next(line);) {
        if (inBinaryChunk) {
            std::string_view data;
            const qv_MQOBinary binary = qv_takeMQOBinary(source, line, data);
            if (binary == qv_MQOBinary::BROKEN) return false;
            if (binary == qv_MQOBinary::TAKEN) continue;
            if (qv_contains(line, "}")) inBinaryChunk = false;
        } else {
            inBinaryChunk = qv_opensMQOBinaryChunk(line);
        }
        lines.push_back(line);
    }
    lines.emplace_back();
    return true;
}

// The texture a "tex(" token names: from five characters after the start of "tex(" up
// to the token's last double quote. Empty when the token names none.
std::string textureNameOf(std::string_view token)
{
    const std::size_t tex = token.find("tex(");
    if (tex == std::string_view::npos) return std::string();
    const std::size_t last = token.rfind('"');
    if (last == std::string_view::npos) return std::string();
    const std::size_t start = tex + 5;
    if (last <= start) return std::string();
    return std::string(token.substr(start, last - start));
}

}  // namespace

bool Actor::scanObjectFile(std::string_view text)
{
    std::vector<std::string_view> lines;
    if (!scanLines(text, lines)) return false;

    // One scratch colour and material serve every material line, so a rejected value
    // keeps what the previous material had.
    qv_Color color;
    qv_Material material;

    std::size_t line = 0;
    while (line < lines.size() && !qv_contains(lines[line], "Material")) ++line;
    if (line < lines.size()) {
        for (++line; line < lines.size() && !qv_contains(lines[line], "}"); ++line) {
            const std::vector<std::string_view> tokens = qv_splitFields(lines[line], ' ');
            for (std::size_t j = 0; j < tokens.size(); ++j) {
                std::string_view colour = tokens[j];
                if (!isAttribute(colour, "col")) continue;
                // The colour takes the three tokens after it; the other attributes are
                // found by name up to the next colour, which starts another material.
                std::size_t end = j + 1;
                for (std::string_view next; end < tokens.size(); ++end) {
                    next = tokens[end];
                    if (isAttribute(next, "col")) break;
                }
                auto value = [&](std::string_view name, std::size_t width) {
                    return qv_lenientReal(qv_slice(findAttribute(tokens, j + 4, end, name), name.size() + 1, width));
                };
                color.init(qv_lenientReal(qv_slice(colour, 4, 5)),
                           qv_lenientReal(tokenAt(tokens, j + 1)),
                           qv_lenientReal(tokenAt(tokens, j + 2)),
                           qv_lenientReal(qv_slice(tokenAt(tokens, j + 3), 0, 5)));
                const float dif = qv_narrowToFloat(value("dif", 5));
                const float amb = qv_narrowToFloat(value("amb", 5));
                const float emi = qv_narrowToFloat(value("emi", 5));
                const float spc = qv_narrowToFloat(value("spc", 5));
                const double power = value("power", 4);
                const float r = static_cast<float>(color.getRed());
                const float g = static_cast<float>(color.getGreen());
                const float b = static_cast<float>(color.getBlue());
                material.setDiffuse(r * dif, g * dif, b * dif);
                material.setAmbient(r * amb, g * amb, b * amb);
                material.setEmission(r * emi, g * emi, b * emi);
                material.setSpecular(r * spc, g * spc, b * spc);
                material.setShininess(power);
                materials.push_back(material);
                if (scanPlaces) scanPlaces->materials.push_back(lines[line].data());

                const std::string name = textureNameOf(findAttribute(tokens, j + 4, end, "tex"));
                if (name.empty()) {
                    materialTextureIndex.push_back(-1);
                    break;  // the rest of this line is not scanned
                }
                const auto found = std::find(textureNames.begin(), textureNames.end(), name);
                if (found != textureNames.end()) {
                    materialTextureIndex.push_back(static_cast<std::int32_t>(found - textureNames.begin()));
                } else {
                    textureNames.push_back(name);
                    materialTextureIndex.push_back(static_cast<std::int32_t>(textureNames.size() - 1));
                }
            }
        }
    }

    objectNames.emplace_back(BASE_OBJECT_NAME);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const std::string_view objectLine = lines[l];
        const std::size_t start = objectLine.find("Object \"");
        if (start == std::string_view::npos) continue;
        const std::size_t nameStart = start + 8;
        const std::size_t last = objectLine.rfind('"');
        objectNames.push_back(last > nameStart ? std::string(objectLine.substr(nameStart, last - nameStart))
                                               : std::string());
        if (scanPlaces) scanPlaces->failed = objectLine.data();

        std::size_t m = l + 1;
        while (m < lines.size() && !qv_contains(lines[m], "M(")) ++m;
        if (m >= lines.size()) return false;
        const std::size_t open = lines[m].find("M(");
        const std::size_t close = lines[m].find(')', open + 2);
        if (close == std::string_view::npos) return false;
        objectMaterialIndex.push_back(
            qv_lenientInteger(lines[m].substr(open + 2, close - open - 2)));
        if (scanPlaces) {
            scanPlaces->objects.push_back(objectLine.data());
            scanPlaces->materialIndices.push_back(lines[m].data());
            scanPlaces->failed = nullptr;
        }
        l = m;
    }
    return true;
}

namespace {

// The 1-based line of each place (starts of lines of the text, in order).
std::vector<int> lineNumbers(std::string_view text, const std::vector<const char*>& places)
{
    std::vector<int> numbers;
    std::size_t at = 0;
    int line = 1;
    for (const char* place : places) {
        const std::size_t to = static_cast<std::size_t>(place - text.data());
        for (; at < to; ++at)
            if (text[at] == '\n') ++line;
        numbers.push_back(line);
    }
    return numbers;
}

}  // namespace

bool Actor::scanModel(std::string_view text, ModelScan& scan)
{
    Actor scanner;
    ScanPlaces places;
    scanner.scanPlaces = &places;
    const bool complete = scanner.scanObjectFile(text);
    scan = ModelScan();
    scan.objectNames = std::move(scanner.objectNames);
    scan.objectMaterialIndex = std::move(scanner.objectMaterialIndex);
    scan.textureNames = std::move(scanner.textureNames);
    scan.materialTextureIndex = std::move(scanner.materialTextureIndex);
    scan.objectLines = lineNumbers(text, places.objects);
    scan.materialIndexLines = lineNumbers(text, places.materialIndices);
    scan.materialLines = lineNumbers(text, places.materials);
    if (!complete && places.failed) scan.failedLine = lineNumbers(text, {places.failed}).front();
    return complete;
}

bool Actor::loadObject(const std::string& path)
{
    // Read once: the scan and every object's mesh work on these bytes.
    qv_FileBytes bytes;
    if (!bytes.load(path)) {
        clear();
        qv_alert("Enum Object Error.");
        return false;
    }
    return loadObjectData(bytes.view(), path);
}

bool Actor::loadObjectData(std::string_view text, const std::string& path)
{
    clear();
    if (!scanObjectFile(text)) {
        qv_alert("Enum Object Error.");
        clear();
        return false;
    }
    objectCount = static_cast<std::int32_t>(objectNames.size());
    jointModels.resize(objectCount);
    objectModels.resize(objectCount);
    shapes.resize(objectCount - 1);
    textures.resize(textureNames.size());

    // The directory keeps its '/'; backslashes are no separators.
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    fileName = slash == std::string::npos ? path : path.substr(slash + 1);

    if (!loadTextures(dir)) return false;
    return loadMeshes(text);
}

bool Actor::loadTextures(const std::string& dir)
{
    qv_Image alphaMap(0, 0);
    for (std::size_t k = 0; k < textureNames.size(); ++k) {
        const std::string& name = textureNames[k];
        textures[k] = std::make_unique<qv_Image>(0, 0);
        qv_Image& texture = *textures[k];
        const std::string file = dir + name;
        // Failures are reported by the name's rule, whichever reader the content chose.
        qv_ImageFileType kind = QV_IMAGE_FILE_UNKNOWN;
        const bool loaded = readCharacterTexture(file, name, texture, kind);
        if (!loaded) {
            if (isPngTextureName(name))
                qv_alert(formatString("Texture File(%s) Read Error.", file.c_str()));
            else
                reportMessagef("Texture File(%s) Read Error.", file.c_str());
            clear();
            return false;
        }
        // PNG carries its own alpha. BMP and JPEG textures take an alpha map: the name with
        // "_a.bmp" in place of its four-character extension, its red channel taken as
        // alpha. Without one the texture stays as read.
        if (kind == QV_IMAGE_FILE_PNG) continue;
        const std::string stem = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
        if (!alphaMap.loadBMP(dir + stem + "_a.bmp")) continue;
        for (int y = 0; y < alphaMap.getHeight(); ++y)
            for (int x = 0; x < alphaMap.getWidth(); ++x)
                texture.putAlpha(x, y, alphaMap.getRed(x, y));
    }
    return true;
}

bool Actor::loadMeshes(std::string_view fileBytes)
{
    // The file is gone through once; each object's read then takes its own chunks.
    const qv_MQOFileIndex file(fileBytes);
    for (std::int32_t i = 0; i < objectCount; ++i) {
        jointModels[i] = std::make_unique<qv_Model>();
        objectModels[i] = std::make_unique<qv_Model>();
        if (i == 0) continue;

        // A material number outside the materials gives an object without material and
        // without texture; a texture index is only used when it names a loaded image.
        const std::int32_t mat = objectMaterialIndex[i - 1];
        const bool hasMaterial = mat >= 0 && static_cast<std::size_t>(mat) < materials.size();
        std::int32_t tex = hasMaterial ? materialTextureIndex[mat] : -1;
        if (tex < 0 || static_cast<std::size_t>(tex) >= textures.size()) tex = -1;

        bool read = false;
        if (tex == -1) {
            auto mesh = std::make_unique<qv_IndexFaceSet>();
            qv_IndexFaceSet& target = *mesh;
            shapes[i - 1] = std::move(mesh);
            read = target.loadMetasequoiaFileBytes(file, objectNames[i], 1, 1, 0);
        } else {
            auto mesh = std::make_unique<qv_IFSTexture>();
            qv_IFSTexture& target = *mesh;
            shapes[i - 1] = std::move(mesh);
            target.setImage(textures[tex].get());
            target.setTextureMode(1);
            read = target.loadMetasequoiaFileBytes(file, objectNames[i], -1, true);
        }
        if (!read) {
            reportMessage("MQO File Read Error.");
            clear();
            return false;
        }

        qv_Model& model = *objectModels[i];
        model.setShape(shapes[i - 1].get());
        if (hasMaterial) model.setMaterial(materials[mat]);
        model.setSmoothMode(true);
        parentTable[i] = 0;
    }
    return true;
}
