#ifndef QV_TOOLS_COMMON_COMMAND_LINE_H
#define QV_TOOLS_COMMON_COMMAND_LINE_H

// The command lines of the programs: options declared up front (long names, an optional
// one-letter alias, with or without a value), everything else taken as arguments in order.
// "--" ends the options. Values of numbers, pairs and colours are read here too, strictly:
// a value that is not entirely a number is an error, never a silent 0.

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace qvtools {

// Exit codes shared by the four programs.
constexpr int kExitOk = 0;
constexpr int kExitInput = 1;   // an input could not be read (qvcheck: something is wrong)
constexpr int kExitOutput = 2;  // the output could not be written
constexpr int kExitNoGL = 3;    // no OpenGL context could be made (qvview: no display)
constexpr int kExitUsage = 64;  // the command line is wrong

struct OptionSpec {
    const char* name;   // without the leading "--"
    char alias;         // one-letter form ("-o"), or 0
    bool takesValue;
};

class CommandLine {
public:
    // False when an option is unknown or lacks its value; error() says which.
    bool parse(int argc, const char* const* argv, std::initializer_list<OptionSpec> specs);

    bool has(const std::string& name) const { return values.count(name) != 0; }
    // The last value given for the option, or the fallback.
    std::string get(const std::string& name, const std::string& fallback = std::string()) const;
    const std::vector<std::string>& arguments() const { return positional; }
    const std::string& error() const { return message; }

private:
    std::map<std::string, std::string> values;
    std::vector<std::string> positional;
    std::string message;
};

// Strict readers of option values; false (out unchanged) when the text is not exactly what
// is asked for.
bool parseInt(const std::string& text, int& out);
bool parseDouble(const std::string& text, double& out);
// Comma-separated numbers, exactly `count` of them.
bool parseDoubles(const std::string& text, std::size_t count, std::vector<double>& out);
// "WxH" with both between 1 and 8192.
bool parseSize(const std::string& text, int& width, int& height);
// "r,g,b" with each in [0, 1], or "#rrggbb".
bool parseColour(const std::string& text, double rgb[3]);

}  // namespace qvtools

#endif
