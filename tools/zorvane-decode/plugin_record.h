// The picture-information record of a plug-in format, printed as its plug-in reports it.
#pragma once

#include "picture/format_table.h"

#include <string>

namespace decodetool {

// Prints the record on standard output, or the reason on standard error; returns the load
// result code (0 when printed).
int PrintPluginRecord(const picture::PluginFormat& format, const std::string& file);

} // namespace decodetool
