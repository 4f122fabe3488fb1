# What `cmake --install` puts where: the program, its desktop entry, its icon
# in the hicolor theme and its AppStream metainfo. The data files live in
# packaging/; the icon is the one the window shows (ui/resources/).
include(GNUInstallDirs)

# One id names the desktop entry, the metainfo and the icon.
set(FIVECHARTS_APP_ID io.github.fivecharts.FiveCharts)
set(FIVECHARTS_SCREENSHOT_URL "https://fivecharts.example/docs/screenshot.png"
    CACHE STRING "Where software centres fetch docs/screenshot.png from (AppStream wants a web address)")

install(TARGETS fivecharts RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${FIVECHARTS_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

install(FILES ${PROJECT_SOURCE_DIR}/ui/resources/fivecharts.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
        RENAME ${FIVECHARTS_APP_ID}.png)
install(FILES ${PROJECT_SOURCE_DIR}/ui/resources/fivecharts.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${FIVECHARTS_APP_ID}.svg)

configure_file(${PROJECT_SOURCE_DIR}/packaging/${FIVECHARTS_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${FIVECHARTS_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${FIVECHARTS_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
