// Writing PNG files with libpng: indexed pictures with their own palette and indices, others as
// RGB or RGBA. A file is written beside its final name and renamed into place only when whole,
// so a failure never leaves a broken file nor spoils one that was there.
#pragma once

#include "tools/zorvane-decode/defaults.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace decodetool {

struct PngSettings {
    PngCompression fewColours = kPngFewColours;
    PngCompression manyColours = kPngManyColours;
    PngCompression rgb = kPngRgb;
};

struct PaletteEntry {
    uint8_t red, green, blue;
};

// An indexed picture: `bitDepth` 1, 2, 4 or 8; rows packed as PNG packs them (the leftmost pixel
// in the highest bits), `row(y)` gives row y from the top. Every index must be below the
// palette's size (at most 2^bitDepth entries).
struct IndexedPicture {
    int width = 0;
    int height = 0;
    int bitDepth = 8;
    std::vector<PaletteEntry> palette;
    std::function<const uint8_t*(int y)> row;
};

// Writes the picture; on failure returns false with the reason in `error`.
bool WriteIndexedPng(const std::string& path, const IndexedPicture& picture, std::string& error,
                     const PngSettings& settings = {});

// Writes a 32-bit image as RGB, or as RGBA when its format has an alpha channel; other formats
// are converted first.
bool WriteRgbPng(const std::string& path, const QImage& image, std::string& error,
                 const PngSettings& settings = {});

} // namespace decodetool
