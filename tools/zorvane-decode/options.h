// The converter's command line.
//   zorvane-decode [--info] [--preview] [--size W[xH]] FILE [OUT.png]
//   zorvane-decode [--preview] [--size W[xH]] -o FOLDER FILE...
//   zorvane-decode --help | --version
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace decodetool {

// A pixel size asked for with --size; a height of 0 keeps the picture's aspect.
struct RequestedSize {
    int width = 0;
    int height = 0;
};

struct Options {
    enum class Action { Convert, Help, Version };
    Action action = Action::Convert;
    bool info = false;    // print the picture-information record instead of writing PNG
    bool preview = false; // JPEG pictures at a quarter of their size, as in the thumbnails
    bool times = false;   // print the milliseconds spent decoding and writing each file
    std::optional<RequestedSize> size; // the pixel size of metafile output
    std::string outputFolder;          // -o: every FILE becomes FOLDER/NAME.png
    std::vector<std::string> files;
    std::string outputFile; // OUT.png of the single-file form; empty to print the size only
};

// Reads the arguments after the program name. On a mistake returns nothing and says why in
// `error`.
std::optional<Options> ParseArguments(const std::vector<std::string>& arguments,
                                      std::string& error);

// Reads "W" or "WxH" (each side 1 to kMetafileMaxSide, the two at most kMetafileMaxPixels).
std::optional<RequestedSize> ParseSize(const std::string& text);

// The help text, ending in a newline.
std::string HelpText();
// One line naming the program and its version.
std::string VersionText();

} // namespace decodetool
