// The converter's exit status: one fixed mapping from load result codes and the converter's own
// failures to the 0..255 a process can return, in which no failure ever reads as success.
#pragma once

#include <cstdint>

namespace decodetool {

inline constexpr int kExitOk = 0;
// The file cannot be opened or is too large to hold, or the PNG cannot be written: failures
// outside the load operation's own codes.
inline constexpr int kExitUnhandled = 1;
// Load result codes from 1 up to this value are returned as they are (the plug-in codes 1 to 8,
// 2 for content the built-in loader refuses, 10 for an unsupported extension, 20 for a missing
// plug-in).
inline constexpr int kExitLargestPlainCode = 63;
inline constexpr int kExitUsage = 64;             // wrong arguments
inline constexpr int kExitPluginIncomplete = 65;  // result -1: a plug-in lacks an entry point
inline constexpr int kExitOtherPluginResult = 66; // any other code a plug-in returned

// The exit status for a load result code.
int ExitStatusForLoadResult(int32_t loadResult);

} // namespace decodetool
