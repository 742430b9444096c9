/*
 * Sorts the words of a command line into option values and plain arguments against a table of
 * allowed options, and turns texts into numbers, sizes and colours. Parsing stores values as
 * unchecked text; the strict readers convert such text separately. They build on each other, size
 * on parseInt and colour on parseDoubles, and write their output only once the whole text has
 * passed.
 */
#include "tools/common/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace qvtools {

bool CommandLine::parse(int argc, const char* const* argv, std::initializer_list<OptionSpec> specs)
{
    // A zero alias asks for a match by long name, any other for a match by letter, so a spec
    // without a short form is never hit by a letter.
    auto find = [&](const std::string& name, char alias) -> const OptionSpec* {
        for (const OptionSpec& spec : specs) {
            if ((alias == 0 && name == spec.name) || (alias != 0 && alias == spec.alias)) return &spec;
        }
        return nullptr;
    };
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // A lone "-" is shorter than two characters and counts as an argument.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            positional.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionSpec* spec = nullptr;
        std::string value;
        bool inlineValue = false;
        if (word.compare(0, 2, "--") == 0) {
            const std::size_t equals = word.find('=');
            // "--size=640x480" splits into the name "size" and the value "640x480"; "--size="
            // gives an empty inline value, which is not the same as none.
            const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            spec = find(name, 0);
            if (equals != std::string::npos) {
                value = word.substr(equals + 1);
                inlineValue = true;
            }
        } else if (word.size() == 2) {
            // Letters cannot be bundled: "-ab" finds no spec and is reported as unknown.
            spec = find(std::string(), word[1]);
        }
        if (!spec) {
            message = "unknown option " + word;
            return false;
        }
        if (!spec->takesValue) {
            if (inlineValue) {
                message = "option --" + std::string(spec->name) + " takes no value";
                return false;
            }
            // has() looks for the key, so a switch is stored with empty text.
            values[spec->name] = std::string();
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                message = "option --" + std::string(spec->name) + " needs a value";
                return false;
            }
            // The next word is taken whatever it looks like, so a value may begin with "-";
            // advancing i keeps it from being read again as an option.
            value = argv[++i];
        }
        values[spec->name] = value;
    }
    return true;
}

std::string CommandLine::get(const std::string& name, const std::string& fallback) const
{
    const auto found = values.find(name);
    return found == values.end() ? fallback : found->second;
}

bool parseInt(const std::string& text, int& out)
{
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // strtol reports overflow through errno and stops at the first character it cannot use, so
    // "12px" leaves end at "p" and is refused.
    if (errno != 0 || *end != '\0' || value < -2147483647L || value > 2147483647L) return false;
    out = static_cast<int>(value);
    return true;
}

bool parseDouble(const std::string& text, double& out)
{
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // isfinite refuses "inf" and "nan", which strtod accepts.
    if (errno != 0 || *end != '\0' || !std::isfinite(value)) return false;
    out = value;
    return true;
}

bool parseDoubles(const std::string& text, std::size_t count, std::vector<double>& out)
{
    std::vector<double> values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        double value = 0;
        // "1,,2" and "1,2," produce an empty piece, which parseDouble refuses.
        if (!parseDouble(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), value))
            return false;
        values.push_back(value);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (values.size() != count) return false;
    out = values;
    return true;
}

bool parseSize(const std::string& text, int& width, int& height)
{
    const std::size_t x = text.find('x');
    int w = 0, h = 0;
    if (x == std::string::npos || !parseInt(text.substr(0, x), w) || !parseInt(text.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > 8192 || h > 8192) return false;
    width = w;
    height = h;
    return true;
}

bool parseColour(const std::string& text, double rgb[3])
{
    if (text.size() == 7 && text[0] == '#') {
        double values[3];
        for (int c = 0; c < 3; ++c) {
            const std::string hex = text.substr(1 + 2 * c, 2);
            char* end = nullptr;
            const long v = std::strtol(hex.c_str(), &end, 16);
            // strtol would take a sign or a leading blank, so "+f" would pass as 15 without the
            // second test.
            if (*end != '\0' || hex.find_first_of("+- ") != std::string::npos) return false;
            values[c] = static_cast<double>(v) / 255.0;
        }
        for (int c = 0; c < 3; ++c) rgb[c] = values[c];
        return true;
    }
    std::vector<double> values;
    if (!parseDoubles(text, 3, values)) return false;
    for (double v : values) {
        if (v < 0.0 || v > 1.0) return false;
    }
    for (int c = 0; c < 3; ++c) rgb[c] = values[static_cast<std::size_t>(c)];
    return true;
}

}  // namespace qvtools
