// A copy of a delivered device-independent picture of 1, 2, 4 or 8 bits with a colour table: the
// palette and index rows an indexed PNG is written from, equal to what the pane transfers.
#pragma once

#include "tools/zorvane-decode/png_writer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace decodetool {

class IndexedDib {
public:
    // Copies the picture when it is an uncompressed indexed DIB whose rows the pane's transfer
    // reads whole; nothing otherwise (the picture is then written from the pane's pixels).
    static std::optional<IndexedDib> Copy(const void* info, size_t infoBytes, const void* bits,
                                          size_t bitsBytes);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The colour table as the transfer reads it (biClrUsed entries, 2^bits when 0 or more),
    // lengthened with black up to the largest index used, as an index beyond the table shows.
    const std::vector<PaletteEntry>& Palette() const { return palette_; }
    // The indices of row y from the top, packed as stored.
    const uint8_t* Row(int y) const;

    // The picture to write; valid while this object lives.
    IndexedPicture Picture() const;

private:
    int width_ = 0;
    int height_ = 0;
    int bitDepth_ = 0;
    bool topDown_ = false;
    size_t stride_ = 0;
    std::vector<PaletteEntry> palette_;
    std::vector<uint8_t> rows_; // stored order, every row padded to the stride
};

} // namespace decodetool
