// The Orientation tag (0x0112) of a picture's EXIF block: how the stored rows are to be turned to
// show the picture upright. Cameras and phones store the sensor's rows and this tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "plugins/common/orientation.h"

namespace spi {

// The orientation in an APP1 segment's payload ("Exif\0\0" and a TIFF structure). A payload that
// is not EXIF, is damaged, or has no valid tag in its first directory gives Orientation::AsStored.
Orientation ExifOrientation(std::span<const uint8_t> app1Payload);

// The same for a bare TIFF structure (header, then the first directory at its offset).
Orientation TiffStructureOrientation(std::span<const uint8_t> tiff);

} // namespace spi
