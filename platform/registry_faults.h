// Fault injection for the registry's file steps, for tests only: a hook is asked before each step
// of reading, locking, setting aside and replacing the hive file and can make that step fail as
// the system call would (by returning an error number) or end the process there. This lets a
// test reach every step of a write deterministically: a kill between any two steps, a read error,
// a full disk. The program never installs a hook.
#pragma once

namespace platform {

enum class RegFileStep {
    OpenForReading, // opening the hive file to read it
    Read,           // reading its bytes
    OpenLock,       // opening the lock file
    TakeLock,       // each attempt to take the lock
    SetAside,       // keeping a damaged file beside it, before the salvage replaces it
    OpenTemporary,  // creating the temporary file of a write
    WriteTemporary, // each half of the new text written into it
    SyncTemporary,
    CloseTemporary,
    Rename, // the temporary file over the hive file
    SyncFolder,
};

// Returns 0 to let the step run, or an errno value the step then fails with.
using RegFaultHook = int (*)(RegFileStep step);

// Installs the hook (null removes it); returns the previous one.
RegFaultHook SetRegFaultHook(RegFaultHook hook);

// The error the installed hook gives for `step`, or 0.
int RegFault(RegFileStep step);

} // namespace platform
