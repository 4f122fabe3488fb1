# What `cmake --install` puts where: the program, its desktop entry, its icon
# in every size of the hicolor theme, its AppStream metainfo and its manual
# page. The Debian package (debian/) installs exactly this and adds the
# copyright file and the changelog. The data files live in packaging/; the
# icon is the one the window shows (ui/resources/).
include(GNUInstallDirs)

# One id names the desktop entry, the metainfo and the icon.
set(FIVECHARTS_APP_ID io.github.fivecharts.FiveCharts)
set(FIVECHARTS_SCREENSHOT_URL ""
    CACHE STRING "Web address of docs/screenshot.png for software centres; none when empty")
# The metainfo's home page (packaging/*.metainfo.xml.in says why the default
# is an address that cannot exist).
set(FIVECHARTS_HOMEPAGE_URL "https://fivecharts.invalid/"
    CACHE STRING "Web address of the program's home page for software centres")
if(NOT FIVECHARTS_HOMEPAGE_URL MATCHES "^https?://[^/]+")
  message(FATAL_ERROR "FIVECHARTS_HOMEPAGE_URL must be a web address (AppStream 1.0 wants a home page)")
endif()
set(fivecharts_packaging_dir ${PROJECT_BINARY_DIR}/packaging)

# debian/changelog is where a release is written down: its top entry must be
# this version, and its date is the release date the metainfo and the manual
# page give.
set(fivecharts_changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${fivecharts_changelog})
file(STRINGS ${fivecharts_changelog} fivecharts_changelog_top LIMIT_COUNT 1)
file(STRINGS ${fivecharts_changelog} fivecharts_changelog_trailers REGEX "^ -- ")
list(GET fivecharts_changelog_trailers 0 fivecharts_changelog_trailer)
if(NOT fivecharts_changelog_top MATCHES "^fivecharts \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog begins with '${fivecharts_changelog_top}', "
                      "not with an entry for version ${PROJECT_VERSION}")
endif()
if(NOT fivecharts_changelog_trailer MATCHES ", ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "no date in debian/changelog's line '${fivecharts_changelog_trailer}'")
endif()
set(fivecharts_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND fivecharts_months "${CMAKE_MATCH_2}" fivecharts_month)
math(EXPR fivecharts_month "${fivecharts_month} + 1")
string(LENGTH "${CMAKE_MATCH_1}" fivecharts_day_length)
set(fivecharts_day "${CMAKE_MATCH_1}")
if(fivecharts_day_length EQUAL 1)
  set(fivecharts_day "0${fivecharts_day}")
endif()
if(fivecharts_month LESS 10)
  set(fivecharts_month "0${fivecharts_month}")
endif()
set(FIVECHARTS_RELEASE_DATE "${CMAKE_MATCH_3}-${fivecharts_month}-${fivecharts_day}")

# A remote screenshot only where one is configured: AppStream wants a web
# address, and there is no public one to name.
set(FIVECHARTS_METAINFO_SCREENSHOTS "")
if(FIVECHARTS_SCREENSHOT_URL)
  string(CONCAT FIVECHARTS_METAINFO_SCREENSHOTS
         "  <screenshots>\n"
         "    <screenshot type=\"default\">\n"
         "      <caption>The charts of 10, 20, 30, 40 and 50</caption>\n"
         "      <image type=\"source\" width=\"560\" height=\"455\">${FIVECHARTS_SCREENSHOT_URL}</image>\n"
         "    </screenshot>\n"
         "  </screenshots>\n")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/${FIVECHARTS_APP_ID}.metainfo.xml.in
               ${fivecharts_packaging_dir}/${FIVECHARTS_APP_ID}.metainfo.xml @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/fivecharts.1.in ${fivecharts_packaging_dir}/fivecharts.1
               @ONLY)

install(TARGETS fivecharts RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${FIVECHARTS_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

foreach(fivecharts_icon_size fivecharts_icon_png IN ZIP_LISTS FIVECHARTS_ICON_SIZES FIVECHARTS_ICON_PNGS)
  install(FILES ${fivecharts_icon_png}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${fivecharts_icon_size}x${fivecharts_icon_size}/apps
          RENAME ${FIVECHARTS_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/ui/resources/fivecharts.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${FIVECHARTS_APP_ID}.svg)

install(FILES ${fivecharts_packaging_dir}/${FIVECHARTS_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${fivecharts_packaging_dir}/fivecharts.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
