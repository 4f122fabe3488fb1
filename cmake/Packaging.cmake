# The Debian package (`cpack -G DEB` in a build folder) of what Install.cmake
# installs. Its library dependencies come from dpkg-shlibdeps (dpkg-dev); the
# fonts the window pins are named here, as no library links them.

# Whoever builds a package for others to install names themselves here. The
# default names the developers at an address under .invalid, a top-level
# domain reserved for names that can never exist: an honest "no address"
# that lintian accepts as well formed.
set(FIVECHARTS_PACKAGE_MAINTAINER "The fivecharts developers <nobody@fivecharts.invalid>"
    CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")

set(CPACK_PACKAGE_NAME fivecharts)
set(CPACK_PACKAGE_VENDOR "The fivecharts developers")
set(CPACK_PACKAGE_CONTACT "${FIVECHARTS_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draw a pie, a line chart and a bar chart of five numbers")
set(CPACK_PACKAGE_DESCRIPTION
    "Дивелан is a small window with five numeric fields, each holding a whole\n"
    "number from 1 to 10000, and a button. A press of the button draws three\n"
    "charts of the five numbers side by side at fixed places in the window: a\n"
    "pie of coloured sectors, a line chart over two axes and a bar chart of\n"
    "five coloured bars over two axes.\n"
    ".\n"
    "The charts carry no titles, labels, legends or scales. The program takes\n"
    "exactly five values, opens, saves and prints nothing, keeps no settings\n"
    "and does not use the network. Its window's text is in Russian.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation")
# Qt's Wayland platform plugin: without it the window runs through Xwayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
