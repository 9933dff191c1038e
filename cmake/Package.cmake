# The Debian package: `cmake --build build --target package` writes zorvane_<version>_<arch>.deb
# into the build folder from the install rules, with the library dependencies worked out by
# dpkg-shlibdeps. No maintainer scripts of ours (CPack adds an ldconfig call for anything under
# /usr/lib, harmless for our private folder): the desktop entry, MIME file, icon and manual
# pages land in folders whose Debian triggers (desktop-file-utils, shared-mime-info,
# hicolor-icon-theme, man-db) update the databases, and removing the package leaves nothing.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Zorvane developers <zorvane@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fast, plain picture browser with old Japanese formats")
set(CPACK_PACKAGE_DESCRIPTION
  "Zorvane shows the pictures of a folder as a grid of four by three thumbnails with their
names, pages through them with a scroll bar, enlarges one in a view window, runs a timed slide
show, shows a picture's properties and opens it in its associated application.
.
It reads BMP, ICO, WMF, EMF, JPEG, GIF and TIFF, and the Japanese computer formats X68000 PIC,
PIC2, MAG (MAKI02), XLD4 (.q4) and Pi. The converter zorvane-decode writes any of them as PNG.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The plug-ins' own library, found through their RUNPATH once installed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${ZORVANE_PLUGIN_DIR})
# The opener of "開く", the face the program's Japanese font name stands for, and the program
# our thumbnailer entry runs for file managers.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-ipafont-gothic, libgdk-pixbuf2.0-bin")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
