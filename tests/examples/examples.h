// The repository's example pictures (examples/), as test inputs that every clone has.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace examples {

inline std::filesystem::path Path(const std::string& file) {
    return std::filesystem::path(ZORVANE_EXAMPLES_DIR) / file;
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
