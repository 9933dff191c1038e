# AddressSanitizer and UndefinedBehaviorSanitizer over every target of the project. Each program of
# such a build carries the options its runs need, so a test started by CTest, by hand or by another
# test stops at the first report, and a leak of ours fails it while the one-time allocations of the
# system libraries are suppressed.
if(NOT ZORVANE_SANITIZE)
  return()
endif()

add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)

set(ZORVANE_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/sanitizer/lsan.supp)
add_library(zorvane_sanitizer_options OBJECT ${CMAKE_SOURCE_DIR}/tests/sanitizer/default_options.c)
target_compile_definitions(zorvane_sanitizer_options PRIVATE
  ZORVANE_LSAN_SUPPRESSIONS="${ZORVANE_LSAN_SUPPRESSIONS}")
# Made after the options themselves, so they do not link into themselves.
link_libraries("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:zorvane_sanitizer_options>")
