/*
 * Turns the arguments after the program name into an Options value, checks the --size text and
 * builds the help and version texts. ParseArguments makes one pass that sorts the arguments into
 * options and positional names, with ParseSize and ParseSide checking the --size value as it is
 * met. Once the pass ends it checks how the files, -o and --info fit together. Any mistake stops
 * it at once with the reason left in `error`.
 */
#include "tools/zorvane-decode/options.h"

#include "tools/zorvane-decode/defaults.h"

#include <charconv>

#ifndef ZORVANE_VERSION
// A build that defines no version prints "unknown" for --version.
#define ZORVANE_VERSION "unknown"
#endif

namespace decodetool {
namespace {

// Only digits that make up the whole text and give 1 to kMetafileMaxSide are accepted: "640" gives
// 640, while "", "+640", "640px" and "0" give nothing.
std::optional<int> ParseSide(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, status] = std::from_chars(text.data(), end, value);
    if (text.empty() || status != std::errc() || rest != end) return std::nullopt;
    if (value < 1 || value > kMetafileMaxSide) return std::nullopt;
    return value;
}

// A text shorter than the prefix never matches, so an empty argument is positional.
bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// The first "x" or "X" splits the text. "800x600" gives {800, 600}, while "800" gives {800, 0},
// whose height of 0 keeps the aspect. "800x" and "800x600x2" give nothing because their height
// part fails ParseSide. The two sides are multiplied in 64 bits before being compared with
// kMetafileMaxPixels.
std::optional<RequestedSize> ParseSize(const std::string& text) {
    const size_t x = text.find_first_of("xX");
    const std::optional<int> width = ParseSide(std::string_view(text).substr(0, x));
    if (!width) return std::nullopt;
    if (x == std::string::npos) return RequestedSize{*width, 0};
    const std::optional<int> height = ParseSide(std::string_view(text).substr(x + 1));
    if (!height || int64_t{*width} * *height > kMetafileMaxPixels) return std::nullopt;
    return RequestedSize{*width, *height};
}

std::optional<Options> ParseArguments(const std::vector<std::string>& arguments,
                                      std::string& error) {
    Options options;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and any word not starting with "-" are file names, and after "--" every
        // argument is one. Repeating an option keeps the last setting.
        if (optionsEnded || argument == "-" || !StartsWith(argument, "-")) {
            positional.push_back(argument);
            continue;
        }
        // An option's value follows it, or "=" joins the two.
        std::string name = argument;
        std::optional<std::string> value;
        // Only long options take a joined value: "--size=800" splits, but "-o=out" stays one name
        // and is an unknown option.
        if (const size_t equals = argument.find('=');
            StartsWith(argument, "--") && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        // Uses the joined value if there is one, else takes the next argument and moves i past it
        // even when it starts with "-", so "-o --info" makes "--info" the folder.
        const auto takeValue = [&]() -> std::optional<std::string> {
            if (value) return value;
            if (i + 1 < arguments.size()) return arguments[++i];
            error = name + " needs a value";
            return std::nullopt;
        };
        const bool takesValue = name == "-o" || name == "--output" || name == "--size";
        // This check comes before the name is looked up, so "--bogus=1" is refused as taking no
        // value rather than as an unknown option.
        if (value && !takesValue) {
            error = name + " takes no value";
            return std::nullopt;
        }
        if (name == "--") {
            optionsEnded = true;
        } else if (name == "-h" || name == "--help") {
            options.action = Options::Action::Help;
        } else if (name == "--version") {
            options.action = Options::Action::Version;
        } else if (name == "--info") {
            options.info = true;
        } else if (name == "--preview") {
            options.preview = true;
        } else if (name == "--times") {
            options.times = true;
        } else if (name == "-o" || name == "--output") {
            const std::optional<std::string> folder = takeValue();
            if (!folder) return std::nullopt;
            if (folder->empty()) {
                error = name + " needs a folder";
                return std::nullopt;
            }
            options.outputFolder = *folder;
        } else if (name == "--size") {
            const std::optional<std::string> text = takeValue();
            if (!text) return std::nullopt;
            // A later --size replaces an earlier one, and a bad one stops parsing.
            options.size = ParseSize(*text);
            if (!options.size) {
                error = "--size takes WIDTH or WIDTHxHEIGHT in pixels, each 1 to " +
                        std::to_string(kMetafileMaxSide) + ", at most " +
                        std::to_string(kMetafileMaxPixels) + " pixels in all, not \"" + *text +
                        "\"";
                return std::nullopt;
            }
        } else {
            error = "unknown option " + argument;
            return std::nullopt;
        }
    }
    // Help and Version skip every file check, so "--help" alone succeeds; mistakes found in the
    // loop have already returned.
    if (options.action != Options::Action::Convert) return options;

    if (positional.empty()) {
        error = "no picture file given";
        return std::nullopt;
    }
    // With -o every positional name is an input file.
    if (!options.outputFolder.empty()) {
        if (options.info) {
            error = "--info prints the record and writes no file: it takes no -o";
            return std::nullopt;
        }
        options.files = std::move(positional);
        return options;
    }
    // Without -o at most FILE and OUT.png may be given.
    if (positional.size() > 2) {
        error = "several files need -o FOLDER";
        return std::nullopt;
    }
    // A second name is the output file, which --info cannot use since it writes nothing.
    if (positional.size() == 2) {
        if (options.info) {
            error = "--info prints the record and writes no file";
            return std::nullopt;
        }
        options.outputFile = positional[1];
    }
    options.files = {positional[0]};
    return options;
}

std::string HelpText() {
    return "usage: zorvane-decode [--info] [--preview] [--size W[xH]] FILE [OUT.png]\n"
           "       zorvane-decode [--preview] [--size W[xH]] -o FOLDER FILE...\n"
           "\n"
           "Decodes pictures as the Zorvane browser does (BMP, ICO, WMF, EMF, JPEG, GIF, TIFF,\n"
           "PIC, PIC2, MAG, XLD4 and Pi) and writes them as PNG: pictures with a palette of 2 to\n"
           "256 colours as indexed PNG with the same palette, the others as RGB (RGBA when they\n"
           "have transparency). With FILE alone it prints the picture's size.\n"
           "\n"
           "  -o, --output FOLDER  write FOLDER/NAME.png for each FILE (NAME without its\n"
           "                       extension); every file is tried\n"
           "  --info               print the picture-information record instead\n"
           "  --preview            JPEG pictures at a quarter of their size\n"
           "  --times              print the milliseconds spent decoding and writing each file\n"
           "                       on standard error\n"
           "  --size W[xH]         pixel size of metafile (WMF, EMF) output; W alone keeps the\n"
           "                       aspect. Without it the longest side fits " +
           std::to_string(kMetafileDefaultBox) +
           " pixels.\n"
           "  -h, --help           show this help\n"
           "  --version            show the version\n"
           "\n"
           "Exit status: 0 when every file was converted, else the first failure's: the load\n"
           "result code 1 to 63 (2 unknown format, 3 broken data, 4 too large, 6 unreadable,\n"
           "10 unsupported extension, 20 plug-in missing), 1 for a file that cannot be opened or\n"
           "written, 64 for wrong arguments, 65 for a plug-in lacking an entry point, 66 for any\n"
           "other plug-in result.\n";
}

std::string VersionText() {
    return std::string("zorvane-decode ") + ZORVANE_VERSION + "\n";
}

} // namespace decodetool
