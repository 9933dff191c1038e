// Colour conversion of a decoded picture's rows in a helper thread, while the decoder is still
// producing the rows after them: on two cores the conversion then costs little more than the
// decoding alone. The plug-in's call stays synchronous: the helper is joined before it returns.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "plugins/common/colour_profile.h"
#include "plugins/common/spi_dib.h"

namespace spi {

class BackgroundConversion {
public:
    // Converts the 24-bit `out` in place. Rows become complete from the top, or from the bottom.
    BackgroundConversion(const ColourConversion& conversion, DibOutput& out, bool fromBottom);
    ~BackgroundConversion();
    BackgroundConversion(const BackgroundConversion&) = delete;
    BackgroundConversion& operator=(const BackgroundConversion&) = delete;

    // The first `rows` rows, in the order they become complete, are decoded.
    void RowsReady(uint32_t rows);
    // Converts what is left (every row counts as complete now), with the calling thread's help,
    // and waits for the helper.
    void Finish();
    // Stops without converting the rest (the picture is not delivered).
    void Cancel();

private:
    void ConvertChunks(bool wait);
    void Join();

    const ColourConversion& conversion_;
    DibOutput& out_;
    const bool fromBottom_;
    const uint32_t height_;
    std::atomic<uint32_t> nextRow_{0}; // the first row no thread has taken yet
    std::mutex mutex_;
    std::condition_variable readyChanged_;
    uint32_t ready_ = 0; // rows complete, guarded by mutex_
    bool stopped_ = false;
    std::thread helper_;
};

} // namespace spi
