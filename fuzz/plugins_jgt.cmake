# Fuzz targets of the JPEG, GIF and TIFF plug-ins: each links its decoder library and the
# plug-in's entry points directly, so no plug-in is loaded.
foreach(format jpeg gif tiff)
  zorvane_fuzz_target(${format}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${format}.cpp
            ${CMAKE_SOURCE_DIR}/plugins/if${format}/if${format}.cpp
    LIBS zorvane_${format}_decoder
    SAMPLE_DIRS files/${format})
  if(ZORVANE_FUZZ)
    # The decoder's own code needs coverage feedback too, not just the target's.
    target_compile_options(zorvane_${format}_decoder PRIVATE
      -fsanitize=fuzzer-no-link,address,undefined)
  endif()
endforeach()
# The EXIF, orientation and colour-profile code the JPEG and TIFF decoders share.
if(ZORVANE_FUZZ)
  target_compile_options(zorvane_spi_colour PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
endif()
