// The benchmark's pictures: one 4000 × 3000 scene written as baseline and progressive JPEG,
// 256-colour GIF and TIFF (RGB, 8-bit palette, and grey with alpha, all with LZW), made once and
// kept in a folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct BenchPicture {
    std::string label;
    std::filesystem::path path;
};

// Writes the missing files into `folder`; returns them all.
std::vector<BenchPicture> EnsurePictures(const std::filesystem::path& folder);

// The baseline JPEG again with what photographs carry: an Adobe RGB or an sRGB colour profile,
// an EXIF orientation. The first one returned is the untagged picture they are compared with.
std::vector<BenchPicture> EnsureTaggedJpegs(const std::filesystem::path& folder);

// The Adobe RGB profile those pictures embed, and the scene's rows as BGR, for timing the colour
// conversion alone.
std::vector<uint8_t> AdobeRgbProfileBytes();
std::vector<uint8_t> SceneBgr(int& width, int& height);

} // namespace bench
