// The repository's example pictures (examples/), as test inputs that every clone has.
#pragma once

#include "tests/support/samples.h"

#include <filesystem>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace examples {

inline std::filesystem::path Path(const std::string& file) {
    return std::filesystem::path(ZORVANE_EXAMPLES_DIR) / file;
}

// The example of the format that a folder of the sample collection holds ("jpeg": jpeg.jpg).
inline std::filesystem::path OfFormat(const std::string& format) {
    static const std::map<std::string, std::string> files = {
        {"bmp", "bmp.bmp"},   {"ico", "ico.ico"}, {"wmf", "wmf.wmf"},   {"emf", "emf.emf"},
        {"jpeg", "jpeg.jpg"}, {"gif", "gif.gif"}, {"tiff", "tiff.tif"}, {"pic", "pic.pic"},
        {"pic2", "pic2.p2"},  {"mag", "mag.mag"}, {"xld4", "xld4.q4"},  {"pi", "pi.pi"},
    };
    const auto found = files.find(format);
    if (found == files.end()) throw std::invalid_argument("no example of the format " + format);
    return Path(found->second);
}

// The format's example, then every file of its folder in the sample collection when that is
// there: a test over these runs in any clone, and over the whole collection where it can.
inline std::vector<std::filesystem::path> ExampleAndSamples(const std::string& format) {
    std::vector<std::filesystem::path> files{OfFormat(format)};
    for (const auto& sample : testsupport::SampleFiles(format))
        files.push_back(sample);
    return files;
}

// A plug-in and the example picture of its format.
struct PluginExample {
    const char* plugin;
    const char* file;
};

inline void PrintTo(const PluginExample& e, std::ostream* os) {
    *os << e.file << " through " << e.plugin;
}

inline constexpr PluginExample kPluginExamples[] = {
    {"ifjpeg.spi", "jpeg.jpg"}, {"ifgif.spi", "gif.gif"},  {"iftiff.spi", "tiff.tif"},
    {"ifpic.spi", "pic.pic"},   {"ifpic2.spi", "pic2.p2"}, {"ifmag.spi", "mag.mag"},
    {"ifxld4.spi", "xld4.q4"},  {"ifpi.spi", "pi.pi"},
};

// "ifjpeg.spi" -> "ifjpeg", for test names.
inline std::string Stem(const std::string& file) {
    return file.substr(0, file.find('.'));
}

} // namespace examples
