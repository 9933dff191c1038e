# The WMF and EMF player (imageio/metafile), through the picture-reading layer; a fuzz build
# instruments that library like every other.
foreach(format wmf emf)
  zorvane_fuzz_target(${format}
    SOURCES ${CMAKE_SOURCE_DIR}/tests/metafile/metafile_fuzz.cpp
    LIBS zorvane_imageio
    SAMPLE_DIRS files/${format})
endforeach()
