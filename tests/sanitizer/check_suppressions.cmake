cmake_minimum_required(VERSION 3.25)
# Checks the leak suppressions: every entry names a shared library of the system whose one-time
# allocations are kept until the process ends, by its file name. A function, a source file or
# anything of ours there would hide our own leaks.
file(STRINGS ${SUPPRESSIONS} lines)
set(system_libraries
    libfontconfig libfreetype libQt6Core libQt6Gui libQt6Widgets libQt6DBus libQt6XcbQpa
    libdbus-1 libglib-2.0 libgobject-2.0 libgio-2.0 libX11 libxcb libxkbcommon libEGL libGLX)
set(entries 0)
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(NOT line MATCHES "^leak:([A-Za-z0-9_.+-]+)\\.so$")
    message(SEND_ERROR "not a leak suppression by library file name: '${line}'")
    continue()
  endif()
  if(NOT CMAKE_MATCH_1 IN_LIST system_libraries)
    message(SEND_ERROR "not one of the system libraries: '${line}'")
  endif()
  math(EXPR entries "${entries} + 1")
endforeach()
if(entries EQUAL 0)
  message(SEND_ERROR "no suppression at all in ${SUPPRESSIONS}")
endif()
