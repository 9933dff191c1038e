/*
 * Keeps the screen's colour depth in an atomic shared by every thread, and a mutex-guarded set of
 * the contexts GetDC has handed out. ReleaseDC deletes only pointers found in that set, so a
 * foreign pointer or a second release of the same context frees nothing.
 */
#include "platform/screen.h"

#include <atomic>
#include <mutex>
#include <unordered_set>

namespace platform {
namespace {

std::atomic<int> screenBits{kDefaultScreenBitsPerPixel};

struct ScreenContexts {
    std::mutex mutex;
    std::unordered_set<HDC> live;
};

ScreenContexts& Screens() {
    static ScreenContexts contexts;
    return contexts;
}

} // namespace

int ScreenBitsPerPixel() {
    return screenBits.load();
}

void SetScreenBitsPerPixel(int bitsPerPixel) {
    if (bitsPerPixel >= 1) screenBits.store(bitsPerPixel);
}

HDC GetDC(const void* window) {
    if (window) return nullptr;
    auto* dc = new DeviceContext("screen");
    std::lock_guard lock(Screens().mutex);
    Screens().live.insert(dc);
    return dc;
}

int ReleaseDC(const void*, HDC dc) {
    if (!dc) return 0;
    {
        std::lock_guard lock(Screens().mutex);
        // Erasing under the lock and deleting outside it lets only one of two racing releases of a
        // context reach delete.
        if (Screens().live.erase(dc) == 0) return 0;
    }
    delete dc;
    return 1;
}

int GetDeviceCaps(HDC dc, int index) {
    if (!dc) return 0;
    switch (index) {
    case BITSPIXEL:
        return ScreenBitsPerPixel();
    case PLANES:
        return 1;
    default:
        return 0;
    }
}

} // namespace platform
