// The pixel size a metafile is drawn at: metafiles have only a frame in their own units, which a
// 46-byte file can make 32767 x 32767.
#pragma once

#include "tools/zorvane-decode/options.h"

#include <optional>

namespace decodetool {

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// Without a request the frame's own size, its longest side fit into kMetafileDefaultBox keeping
// the aspect. A request with both sides is used as it is; one with the width alone gets the
// frame's aspect, kept within kMetafileMaxSide and kMetafileMaxPixels. An empty frame stays empty.
PixelSize MetafileOutputSize(PixelSize frame, const std::optional<RequestedSize>& requested);

} // namespace decodetool
