# Warnings for every target of the project; with ZORVANE_WERROR (CI's clang build) they fail it.
# Qt's and GoogleTest's headers come through imported targets as system headers, so only our own
# code is held to this.
option(ZORVANE_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra)
if(ZORVANE_WERROR)
  add_compile_options(-Werror)
endif()
