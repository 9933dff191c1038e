// zorvane-decode: converts pictures the browser reads into PNG files, or prints their size or
// picture-information record. See HelpText() for the command line and the exit statuses.
#include "platform/paths.h"
#include "tools/zorvane-decode/converter.h"
#include "tools/zorvane-decode/exit_status.h"
#include "tools/zorvane-decode/options.h"

#include <cstdio>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// FOLDER/NAME.png for a picture path: its name without the extension.
std::string OutputPath(const std::string& folder, const std::string& file) {
    // A leading dot at position 0 is not cut, so the name is never emptied; e.g. folder out and
    // dir/photo.mag give out/photo.png.
    std::string name = platform::ExtractFileName(file);
    const size_t dot = platform::ExtensionStart(name);
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    // A folder already ending in a slash gets none added, avoiding out//photo.png.
    const bool separated = !folder.empty() && folder.back() == '/';
    return folder + (separated ? "" : "/") + name + ".png";
}

bool IsFolder(const std::string& path) {
    struct stat status {};
    // False for a path stat cannot read as well as for one that is not a folder.
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

int main(int argc, char** argv) {
    using namespace decodetool;
    std::string error;
    const std::optional<Options> options =
        ParseArguments(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "zorvane-decode: %s\nTry 'zorvane-decode --help'.\n", error.c_str());
        return kExitUsage;
    }
    if (options->action == Options::Action::Help) {
        std::fputs(HelpText().c_str(), stdout);
        return kExitOk;
    }
    if (options->action == Options::Action::Version) {
        std::fputs(VersionText().c_str(), stdout);
        return kExitOk;
    }
    // The folder is checked once, before any file is decoded.
    if (!options->outputFolder.empty() && !IsFolder(options->outputFolder)) {
        std::fprintf(stderr, "zorvane-decode: no folder %s\n", options->outputFolder.c_str());
        return kExitUnhandled;
    }

    Converter converter(*options);
    int status = kExitOk;
    std::set<std::string> written; // two pictures named alike must not overwrite each other
    for (const std::string& file : options->files) {
        std::string out = options->outputFile;
        int fileStatus;
        if (!options->outputFolder.empty()) out = OutputPath(options->outputFolder, file);
        // Only the folder mode can clash: a/x.bmp and b/x.mag both map to out/x.png, so the second
        // is skipped with status 1, even when the first failed.
        if (!options->outputFolder.empty() && !written.insert(out).second) {
            std::fprintf(stderr, "%s is written from an earlier file already; %s is skipped\n",
                         out.c_str(), file.c_str());
            fileStatus = kExitUnhandled;
        } else {
            fileStatus = converter.Convert(file, out);
            // Times go to standard error only for files actually converted.
            if (options->times)
                std::fprintf(stderr, "times\t%s\tdecode_ms\t%.2f\tpng_ms\t%.2f\n", file.c_str(),
                             converter.Times().decodeMs, converter.Times().pngMs);
        }
        // The first non-zero file status is kept: statuses 0, 2 and 66 end as 2.
        if (status == kExitOk) status = fileStatus;
    }
    return status;
}
