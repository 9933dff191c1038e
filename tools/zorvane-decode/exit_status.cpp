/*
 * Passes load results 0 to 63 through unchanged, maps -1 to 65 and every other code, such as 64 or
 * -5, to 66.
 */
#include "tools/zorvane-decode/exit_status.h"

namespace decodetool {

int ExitStatusForLoadResult(int32_t loadResult) {
    if (loadResult == 0) return kExitOk;
    if (loadResult >= 1 && loadResult <= kExitLargestPlainCode) return loadResult;
    if (loadResult == -1) return kExitPluginIncomplete;
    return kExitOtherPluginResult;
}

} // namespace decodetool
