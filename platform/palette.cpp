/*
 * Counts live palettes with a global atomic, keeps each context's selected palette on the context,
 * and reports every selection and realisation to one optional observer guarded by a mutex.
 * Realising only records the selected palette's entry count on the context.
 */
#include "platform/palette.h"

#include <atomic>
#include <mutex>

namespace platform {
namespace {

std::atomic<size_t> livePalettes{0};

struct Watcher {
    std::mutex mutex;
    PaletteObserver observer;
};

Watcher& TheWatcher() {
    // A function-local static, built on first use, so Report and SetPaletteObserver always find it
    // constructed.
    static Watcher watcher;
    return watcher;
}

void Report(const PaletteEvent& event) {
    std::lock_guard lock(TheWatcher().mutex);
    // The observer runs with the mutex held; it must not install an observer itself, as std::mutex
    // is not recursive.
    if (TheWatcher().observer) TheWatcher().observer(event);
}

} // namespace

Palette::Palette(std::vector<PaletteEntry> entries) : entries_(std::move(entries)) {
    ++livePalettes;
}

Palette::~Palette() {
    --livePalettes;
}

HPALETTE CreatePalette(const LogPalette& logPalette) {
    if (logPalette.palVersion != kLogPaletteVersion) return nullptr;
    if (logPalette.palPalEntry.empty() || logPalette.palPalEntry.size() > kMaxPaletteEntries)
        return nullptr;
    // The new palette gets its own copy of the entries.
    return std::make_shared<Palette>(logPalette.palPalEntry);
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool forceBackground) {
    if (!dc) return nullptr;
    HPALETTE displaced = dc->SelectedPalette();
    // Reported before the context changes, so the observer sees the displaced palette still
    // selected.
    Report(
        {PaletteEvent::Select, dc->Label(), dc, palette.get(), displaced.get(), forceBackground});
    dc->SetSelectedPalette(std::move(palette));
    return displaced;
}

uint32_t RealizePalette(HDC dc) {
    if (!dc) return 0;
    const HPALETTE& selected = dc->SelectedPalette();
    const auto entries = selected ? static_cast<uint32_t>(selected->Entries().size()) : 0u;
    dc->SetRealizedEntries(entries);
    Report({PaletteEvent::Realize, dc->Label(), dc, selected.get(), nullptr, false});
    return entries;
}

size_t LivePalettes() {
    return livePalettes.load();
}

void SetPaletteObserver(PaletteObserver observer) {
    std::lock_guard lock(TheWatcher().mutex);
    TheWatcher().observer = std::move(observer);
}

} // namespace platform
