/*
 * Answers plug-in entry-point calls from queues of canned replies and records every call, load and
 * unload in one process-wide script. Tests fill the queues with QueueInfo, keyed by plug-in, and
 * QueuePicture, keyed by plug-in and entry; each entry-point handler logs the call, runs the
 * optional during-call hook, then pops the front reply. An empty queue answers SPI_INTERNAL_ERROR
 * and a reply whose result is not SPI_OK returns that result. A successful picture reply becomes
 * two global memory handles built by Deliver: the DIB header with its colour table, and the pixel
 * rows. Reset clears all of this and belongs between tests.
 */
#include "tests/picture/script/spi_script.h"

#include <cstring>
#include <deque>
#include <map>

namespace spiscript {
namespace {

// Picture queues are keyed "plugin/entry", info queues by plug-in alone; calls also holds load and
// unload events.
struct Script {
    std::map<std::string, std::deque<InfoReply>> infos;
    std::map<std::string, std::deque<PictureReply>> pictures;
    std::vector<Call> calls;
    std::function<void(const Call&)> during;
};

Script& TheScript() {
    static Script script;
    return script;
}

// Returns 0 when allocation fails; the copy is skipped for zero bytes or a failed lock, and the
// caller owns the returned handle.
HGLOBAL32 AllocFilled(size_t bytes, const void* data) {
    HGLOBAL32 handle = GlobalAlloc(GMEM_MOVEABLE_FLAG, bytes);
    if (!handle) return 0;
    void* block = GlobalLock(handle);
    if (block && bytes) std::memcpy(block, data, bytes);
    GlobalUnlock(handle);
    return handle;
}

void Deliver(const PictureReply& reply, HGLOBAL32* bitmapInfo, HGLOBAL32* bits) {
    // Up to 8 bits the table size is biClrUsed, or 1 << bitCount when that is 0, capped at 256: 4
    // bits gives 16, 8 bits with 1000000 used gives 256.
    const uint32_t implied =
        reply.bitCount <= 8 ? (reply.clrUsed ? reply.clrUsed : 1u << reply.bitCount) : 0;
    // A non-negative tableEntries overrides the implied count uncapped, so a header can claim more
    // colours than follow it.
    const uint32_t entries =
        reply.tableEntries >= 0 ? reply.tableEntries : std::min<uint32_t>(implied, 256);
    std::vector<uint8_t> info(sizeof(DibInfoHeader) + entries * sizeof(DibRgbQuad));
    DibInfoHeader header{};
    header.biSize = sizeof(DibInfoHeader);
    header.biWidth = reply.width;
    header.biHeight = reply.height;
    header.biPlanes = 1;
    header.biBitCount = reply.bitCount;
    header.biClrUsed = reply.clrUsed;
    std::memcpy(info.data(), &header, sizeof header);
    for (uint32_t i = 0; i < entries; ++i) {
        // Entry i is red i, green i ^ 0x80, blue 255 - i: a palette's entries can be checked by
        // their index, and no two channels are alike, so a swap shows.
        DibRgbQuad quad{static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i ^ 0x80),
                        static_cast<uint8_t>(i), 0};
        std::memcpy(info.data() + sizeof header + i * sizeof quad, &quad, sizeof quad);
    }
    // A positive infoBytes truncates the block, or pads it with zeros, to exactly that size.
    if (reply.infoBytes > 0) info.resize(reply.infoBytes);

    // A negative width yields no columns at all.
    const uint32_t width = reply.width > 0 ? reply.width : 0;
    // A negative height marks top-down rows; its magnitude is taken in 64 bits so that the most
    // negative height cannot overflow.
    const uint32_t rows = reply.height < 0 ? -int64_t{reply.height} : reply.height;
    const uint64_t stride = DibRowStride(width, reply.bitCount);
    // The rows start zeroed, which the 4-bit and 1-bit cases rely on because they OR bits in.
    std::vector<uint8_t> data(stride * rows);
    for (uint32_t y = 0; y < rows; ++y) {
        uint8_t* row = data.data() + y * stride;
        for (uint32_t x = 0; x < width; ++x) {
            switch (reply.bitCount) {
            case 24:
                row[3 * x] = reply.pixel & 0xFF;
                row[3 * x + 1] = (reply.pixel >> 8) & 0xFF;
                row[3 * x + 2] = (reply.pixel >> 16) & 0xFF;
                break;
            case 32:
                std::memcpy(row + 4 * x, &reply.pixel, 4);
                break;
            case 8:
                row[x] = reply.pixel & 0xFF;
                break;
            case 4:
                // An even x fills the high nibble: pixel 0xA gives 0xA0 after x = 0 and 0xAA after
                // x = 1.
                row[x / 2] |= (reply.pixel & 0xF) << (x % 2 ? 0 : 4);
                break;
            case 1:
                // x = 0 lands in bit 7 of the first byte, x = 8 in bit 7 of the second.
                row[x / 8] |= (reply.pixel & 1) << (7 - x % 8);
                break;
            // Any other bit count leaves its rows all zero.
            default:
                break;
            }
        }
    }
    *bitmapInfo = reply.infoHandle ? reply.infoHandle : AllocFilled(info.size(), info.data());
    *bits = reply.bitsHandle ? reply.bitsHandle : AllocFilled(data.size(), data.data());
}

} // namespace

void Reset() {
    Script& s = TheScript();
    s.infos.clear();
    s.pictures.clear();
    s.calls.clear();
    s.during = nullptr;
}

void QueueInfo(const std::string& plugin, InfoReply reply) {
    TheScript().infos[plugin].push_back(reply);
}

void QueuePicture(const std::string& plugin, const std::string& entry, PictureReply reply) {
    TheScript().pictures[plugin + "/" + entry].push_back(reply);
}

const std::vector<Call>& Calls() {
    return TheScript().calls;
}

void SetDuringCall(std::function<void(const Call&)> hook) {
    TheScript().during = std::move(hook);
}

int32_t OnGetPictureInfo(const char* plugin, const char* source, int32_t offset, uint32_t flag,
                         SpiPictureInfo* info) {
    Script& s = TheScript();
    // The sixth field is true here because this entry takes no progress callback; the hook runs
    // before the queue is read, so it sees the call even when no reply is queued.
    s.calls.push_back({plugin, "GetPictureInfo", source, offset, flag, true, 0});
    if (s.during) s.during(s.calls.back());
    auto& queue = s.infos[plugin];
    if (queue.empty()) return SPI_INTERNAL_ERROR;
    const InfoReply reply = queue.front();
    queue.pop_front();
    if (reply.result != SPI_OK) return reply.result;
    *info = SpiPictureInfo{};
    info->width = reply.width;
    info->height = reply.height;
    info->xDensity = reply.xDensity;
    info->yDensity = reply.yDensity;
    // The bit depth is always reported as 24, whatever the picture reply says.
    info->bitsPerPixel = 24;
    // Six bytes cover "hello" and its terminating zero.
    if (reply.withTextInfo) info->textInfo = AllocFilled(6, "hello");
    return SPI_OK;
}

// The data argument is recorded as given, and a null progress callback is logged as true.
int32_t OnGetPicture(const char* plugin, const char* entry, const char* source, int32_t offset,
                     uint32_t flag, HGLOBAL32* bitmapInfo, HGLOBAL32* bits,
                     SpiProgressCallback progress, int32_t data) {
    Script& s = TheScript();
    s.calls.push_back({plugin, entry, source, offset, flag, progress == nullptr, data});
    if (s.during) s.during(s.calls.back());
    auto& queue = s.pictures[std::string(plugin) + "/" + entry];
    if (queue.empty()) return SPI_INTERNAL_ERROR;
    const PictureReply reply = queue.front();
    queue.pop_front();
    if (reply.result != SPI_OK) return reply.result;
    Deliver(reply, bitmapInfo, bits);
    return SPI_OK;
}

// Load and unload events go into the same log with an empty source; the fixture's LoadedPlugins
// balances them.
void OnLibraryEvent(const char* plugin, const char* event) {
    TheScript().calls.push_back({plugin, event, "", 0, 0, true, 0});
}

} // namespace spiscript
