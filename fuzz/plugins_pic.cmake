# The PIC and PIC2 decoders. Seeds: small files of our own (hand-made fixtures and pictures from
# the tests' PIC2 writer) and the PIC samples when present.
zorvane_fuzz_target(pic SOURCES ${CMAKE_CURRENT_LIST_DIR}/pic.cpp
  LIBS zorvane_pic_decoder SAMPLE_DIRS files/pic)
zorvane_fuzz_target(pic2 SOURCES ${CMAKE_CURRENT_LIST_DIR}/pic2.cpp
  LIBS zorvane_pic2_decoder)
