// Converts one picture file at a time: decoded by a headless picture pane, exactly as the
// browser's panes decode it, then written as PNG, or its size or record printed. Failures are
// reported on standard error and returned as exit statuses.
#pragma once

#include "tools/zorvane-decode/options.h"

#include <memory>
#include <string>

namespace decodetool {

// Milliseconds spent on the last file.
struct StepTimes {
    double decodeMs = 0;
    double pngMs = 0;
};

class Converter {
public:
    explicit Converter(const Options& options);
    ~Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Decodes `file` and writes `out` as PNG; with `out` empty prints the picture's size (or
    // with --info its record). Returns the exit status for this file.
    int Convert(const std::string& file, const std::string& out);

    const StepTimes& Times() const { return times_; }

private:
    struct Application;
    void EnsureApplication();

    const Options& options_;
    std::unique_ptr<Application> application_;
    StepTimes times_;
};

} // namespace decodetool
