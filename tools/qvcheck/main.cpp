// qvcheck CHARACTER.mqo [SETUP.qvc] [MOTION.qvm...]: checks that a character's files fit
// together before any program loads them, and prints each finding with its file and line.
// Exit status: 0 nothing wrong, 1 something wrong, 64 wrong command line.

#include <cstdio>
#include <string>
#include <vector>

#include "qvtoolkit/actor/character_check.h"
#include "tools/common/command_line.h"
#include "tools/common/formats.h"
#include "tools/common/readers.h"

using namespace qvtools;

namespace {

// The text is itself the printf format, so a percent sign added to it must be written twice.
void printHelp()
{
    std::printf(
        "Usage: qvcheck [options] CHARACTER.mqo [SETUP.qvc] [MOTION.qvm...]\n"
        "Checks that a character's model, joint setup and motion files fit together, and\n"
        "prints every finding as FILE:LINE: error|warning: what. Given the model alone, it\n"
        "checks the setup and motions beside it (<name>_setup.qvc or the only .qvc there,\n"
        "and every .qvm there).\n"
        "\n"
        "Errors: files or objects that cannot be read (with the reader's reason); textures\n"
        "missing or unreadable; parent rows outside the table, joints under themselves,\n"
        "parent cycles, joints without a parent row; fewer pivots than joints; motion\n"
        "blocks beyond the objects or labelled with another object's name; quaternion keys\n"
        "not of unit length or with the opposite sign of the key before under a linear or\n"
        "cubic blend (a long-way turn); spans of zero or below; unknown interpolation types.\n"
        "Warnings: material numbers outside the materials, repeated parent rows, pivot rows\n"
        "left unread, objects a motion has no keys for, block labels naming no object.\n"
        "\n"
        "Options:\n"
        "  --strict     warnings count as something wrong too\n"
        "  -q, --quiet  print the findings only, without the summary line\n"
        "  -h, --help   this text\n"
        "\n"
        "Exit status: 0 nothing wrong; 1 something wrong (an error, or with --strict a\n"
        "warning); 64 wrong command line.\n");
}

// Returns the exit status as well as printing, so that main can leave with a single return
// statement.
int usage(const std::string& message)
{
    std::fprintf(stderr, "qvcheck: %s\nTry 'qvcheck --help'.\n", message.c_str());
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    CommandLine line;
    // Each entry gives the long name, the one-letter form (0 for none) and whether a value
    // follows.
    if (!line.parse(argc, argv, {{"strict", 0, false}, {"quiet", 'q', false}, {"help", 'h', false}}))
        return usage(line.error());
    // Asked before the files are counted, so --help works alone; an option that does not parse is
    // still reported first.
    if (line.has("help")) {
        printHelp();
        return kExitOk;
    }
    const std::vector<std::string>& files = line.arguments();
    if (files.empty()) return usage("needs a CHARACTER.mqo");
    const std::string model = files[0];
    if (extensionOf(model) != ".mqo") return usage(model + ": the first file must be the model (.mqo)");

    ReadOptions options;
    for (std::size_t i = 1; i < files.size(); ++i) {
        // The files after the model may come in any order, since the extension alone tells a setup
        // from a motion.
        const std::string extension = extensionOf(files[i]);
        if (extension != ".qvc" && extension != ".qvm") return usage(files[i] + ": only .qvc and .qvm files follow the model");
        options.companions.push_back(files[i]);
    }
    std::string setup;
    std::vector<std::string> motions;
    // Fills setup and motions, which are what gets checked below; options.companions is used
    // afterwards only to count the setups given.
    findCompanions(model, options, setup, motions);
    int setups = 0;
    // The comparison adds 1 for a .qvc file and 0 for a motion. Two setups end the run here,
    // before any check is made, because the check takes a single setup path.
    for (const std::string& file : options.companions) setups += extensionOf(file) == ".qvc";
    if (setups > 1) return usage("one joint setup file at most");

    const std::vector<CharacterFinding> findings = checkCharacterFiles(model, setup, motions);
    int errors = 0, warnings = 0;
    for (const CharacterFinding& finding : findings) {
        // Any severity other than ERROR counts and prints as a warning.
        const bool error = finding.severity == CharacterFinding::ERROR;
        (error ? errors : warnings) += 1;
        std::string where = finding.file;
        // A finding without a line number of 1 or more names the file alone, so no ":0" is printed
        // for editors to follow.
        if (finding.line > 0) where += ":" + std::to_string(finding.line);
        // Findings go to standard output, errors included, since they are the program's result;
        // only command line mistakes go to standard error.
        std::printf("%s: %s: %s\n", where.c_str(), error ? "error" : "warning", finding.message.c_str());
    }
    if (!line.has("quiet")) {
        std::string checked = model;
        if (!setup.empty()) checked += ", " + setup;
        // The setup joins the model with a comma and the motions come as a number: "a.mqo, a.qvc
        // and 2 motions".
        if (!motions.empty()) checked += " and " + std::to_string(motions.size()) + (motions.size() == 1 ? " motion" : " motions");
        // Warnings alone also lead to the counting form, so "fit together" is printed only when
        // there are no findings at all, even where the exit status is 0.
        if (findings.empty())
            std::printf("qvcheck: %s fit together\n", checked.c_str());
        else
            std::printf("qvcheck: %s: %d %s, %d %s\n", checked.c_str(), errors, errors == 1 ? "error" : "errors", warnings,
                        warnings == 1 ? "warning" : "warnings");
    }
    // The quiet option plays no part here: it drops the summary line but leaves the findings and
    // the exit status as they are. One warning and no error gives 0, or 1 with --strict.
    const bool wrong = errors > 0 || (line.has("strict") && warnings > 0);
    return wrong ? kExitInput : kExitOk;
}
