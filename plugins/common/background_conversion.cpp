/*
 * Splits the rows into 16-row chunks handed out through the atomic nextRow_ counter, so the helper
 * thread and, in Finish, the calling thread never take the same chunk. The helper waits on
 * readyChanged_ until ready_ covers its chunk. RowsReady raises ready_, Finish marks every row
 * ready, converts alongside and joins, and Cancel sets stopped_ so a waiting helper wakes and is
 * joined. The destructor cancels, so an object dropped without Finish still joins its helper.
 */
#include "plugins/common/background_conversion.h"

#include <algorithm>
#include <system_error>

namespace spi {

namespace {

// Rows a thread takes at a time: a few hundred kilobytes of a large picture.
constexpr uint32_t kChunkRows = 16;

} // namespace

BackgroundConversion::BackgroundConversion(const ColourConversion& conversion, DibOutput& out,
                                           bool fromBottom)
    : conversion_(conversion), out_(out), fromBottom_(fromBottom), height_(uint32_t(out.height())) {
    try {
        helper_ = std::thread([this] { ConvertChunks(true); });
    } catch (const std::system_error&) {
        // No helper: Finish() converts everything in the calling thread.
    }
}

BackgroundConversion::~BackgroundConversion() {
    Cancel();
}

void BackgroundConversion::RowsReady(uint32_t rows) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ready_ = std::min(rows, height_);
    }
    readyChanged_.notify_one();
}

void BackgroundConversion::ConvertChunks(bool wait) {
    const auto width = uint32_t(out_.width());
    for (;;) {
        const uint32_t first = nextRow_.fetch_add(kChunkRows);
        if (first >= height_) return;
        const uint32_t end = std::min(first + kChunkRows, height_);
        if (wait) {
            std::unique_lock<std::mutex> lock(mutex_);
            readyChanged_.wait(lock, [&] { return ready_ >= end || stopped_; });
            if (ready_ < end) return; // stopped
        }
        for (uint32_t i = first; i < end; ++i) {
            // Row i counts from the edge that fills first: with fromBottom_ and a height of 100, i
            // = 0 is stored row 99.
            uint8_t* row = out_.row(int32_t(fromBottom_ ? height_ - 1 - i : i));
            conversion_.ConvertRow(row, row, width);
        }
    }
}

void BackgroundConversion::Finish() {
    RowsReady(height_);
    ConvertChunks(false);
    Join();
}

void BackgroundConversion::Cancel() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    readyChanged_.notify_one();
    Join();
}

void BackgroundConversion::Join() {
    if (helper_.joinable()) helper_.join();
}

} // namespace spi
