// Writers of the example pictures' formats that no test encoder covers: X68000 PIC, MAG, ICO and
// the two metafiles. Simple but valid: what a real saver could have written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace examples {

struct Rgb {
    uint8_t r, g, b;
};
using Palette = std::array<Rgb, 16>;

// A picture of palette indices, top row first.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;
    uint8_t at(int x, int y) const { return indices[std::size_t(y) * width + x]; }
};

// X68000 PIC, 15-bit colour: every change point coded with its colour, no chains.
std::vector<uint8_t> WritePic(const IndexedPicture& picture, const Palette& palette);

// MAG, 16 colours; the width must be a multiple of 8. Each word is copied from the first
// earlier word that equals it, else stored.
std::vector<uint8_t> WriteMag(const IndexedPicture& picture, const Palette& palette);

// An icon of one 4-bit image with its mask; `opaque` says which pixels show.
std::vector<uint8_t> WriteIco(const IndexedPicture& picture, const Palette& palette,
                              const std::vector<bool>& opaque);

// A scene of filled shapes in logical units of one pixel at 96 dots an inch.
struct Shape {
    enum Kind { Rectangle, Ellipse, Triangle } kind;
    Rgb colour;
    int16_t points[6]; // left, top, right, bottom; a triangle's three corners
};
std::vector<uint8_t> WriteWmf(int width, int height, const std::vector<Shape>& shapes);
std::vector<uint8_t> WriteEmf(int width, int height, const std::vector<Shape>& shapes);

} // namespace examples
