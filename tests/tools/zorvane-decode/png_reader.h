// Reads a PNG back with libpng exactly as stored: its type, palette and raw rows, so that tests
// compare indices and palettes, not only colours.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace decodetest {

struct StoredPng {
    bool ok = false;
    uint32_t width = 0, height = 0;
    int bitDepth = 0;
    int colourType = -1;
    std::vector<png_color> palette;
    std::vector<std::vector<uint8_t>> rows; // as stored, packed

    // The palette index of pixel (x, y) of an indexed PNG.
    unsigned Index(uint32_t x, uint32_t y) const {
        const int perByte = 8 / bitDepth;
        const uint8_t byte = rows[y][x / perByte];
        return (byte >> (8 - bitDepth * (int(x % perByte) + 1))) & ((1u << bitDepth) - 1);
    }
};

// Reads from an open file; false when libpng refuses the stream.
inline bool ReadStoredPngFrom(FILE* file, StoredPng& result) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    result.width = png_get_image_width(png, info);
    result.height = png_get_image_height(png, info);
    result.bitDepth = png_get_bit_depth(png, info);
    result.colourType = png_get_color_type(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries) == PNG_INFO_PLTE)
        result.palette.assign(palette, palette + entries);
    const size_t rowBytes = png_get_rowbytes(png, info);
    result.rows.assign(result.height, std::vector<uint8_t>(rowBytes));
    for (auto& row : result.rows)
        png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

inline StoredPng ReadStoredPng(const std::string& path) {
    StoredPng result;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return result;
    result.ok = ReadStoredPngFrom(file, result);
    std::fclose(file);
    return result;
}

} // namespace decodetest
