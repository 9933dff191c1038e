# The WMF and EMF player (imageio/metafile), through the picture-reading layer; a fuzz build
# instruments that library like every other.
foreach(format wmf emf)
  zorvane_fuzz_target(${format}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/metafile.cpp
    LIBS zorvane_imageio
    SAMPLE_DIRS files/${format})
endforeach()
