/* The sanitizer options of every program in a sanitizer build. The runtime reads these before the
 * environment's ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS, which can still override a key for
 * one run. */

const char* __asan_default_options(void);
const char* __ubsan_default_options(void);
const char* __lsan_default_options(void);

/* A leak is matched against the suppressions by every frame of the stack kept for its allocation.
 * With the usual thirty frames, a leak of ours made in a handler that Qt's event loop called has
 * Qt's frames under it and would pass as Qt's own. Two frames (the allocator and its caller) make
 * a suppressed library one that allocated the memory itself. The cost is shorter allocation and
 * free stacks in reports; set ASAN_OPTIONS=malloc_context_size=30 for a run that needs them. */
const char* __asan_default_options(void) {
    return "halt_on_error=1:detect_leaks=1:malloc_context_size=2";
}

const char* __ubsan_default_options(void) {
    return "halt_on_error=1:print_stacktrace=1";
}

/* Only the system libraries' one-time allocations are suppressed (see the file). */
const char* __lsan_default_options(void) {
    return "suppressions=" ZORVANE_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
