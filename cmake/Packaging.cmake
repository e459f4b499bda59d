# Installing Vistrel and packing it, for builds with VISTREL_PACKAGE (the release build of
# `make package`, and the Windows build of scripts/package-windows.sh):
#   Linux:   the three programs, /etc/vistrel/vistrel.ini (a configuration file, 0640 root:dialout
#            once installed), the documentation and the licences, a desktop entry with its icon
#            and AppStream metainfo, and manual pages; CPack's DEB generator makes
#            vistrel_<version>_<arch>.deb (`make package`).
#   Windows: vistrel.exe with Qt's libraries, plugins and Chinese catalogue beside it,
#            vistrel-cli.exe, their vistrel.ini, the operators' README-windows.txt and the
#            licences, installed into a staging folder that scripts/package-windows.sh
#            (`make package-windows`) strips, signs, zips and makes the MSI of.
# The version is the project version, the one `--version` and the Windows version resource show.
# The files the package adds are in packaging/linux.
include_guard(GLOBAL)

get_filename_component(vistrel_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(vistrel_packaging ${vistrel_root}/packaging/linux)

# The date of this version's release (metainfo and changelog): set it with the project version.
set(VISTREL_RELEASE_DATE 2026-12-15)
set(VISTREL_SUMMARY "Set up and test serial customer displays")
set(VISTREL_APP_ID org.vistrel.Vistrel CACHE STRING "The desktop application's id (reverse DNS)")
set(VISTREL_HOMEPAGE https://vistrel.org/ CACHE STRING "The project's web page")
set(VISTREL_SCREENSHOT_URL https://vistrel.org/screenshots/basic-settings.png
    CACHE STRING "The window's picture that software centres show")
set(VISTREL_LICENSE LicenseRef-proprietary)

set(CPACK_PACKAGE_NAME vistrel)
set(CPACK_PACKAGE_VENDOR "The Vistrel developers")
set(CPACK_PACKAGE_CONTACT "The Vistrel developers <packages@vistrel.org>"
    CACHE STRING "The package's maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${VISTREL_SUMMARY})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # The zip holds the window with the Qt it runs on, the command-line tool, the settings file both
  # read beside themselves, and the notices of what the programs carry (Qt and the mingw-w64
  # runtime too).
  if(TARGET vistrel)
    include(${CMAKE_CURRENT_LIST_DIR}/WindowsQtDeployment.cmake)
    vistrel_install_window_with_qt(${VISTREL_QT_WINDOWS})
  endif()
  install(TARGETS vistrel-cli RUNTIME DESTINATION .)
  install(FILES ${vistrel_root}/config/vistrel.ini DESTINATION .)
  # The operators' README, with the line ends Notepad shows on every Windows.
  configure_file(${vistrel_root}/packaging/windows/README-windows.txt
                 ${CMAKE_BINARY_DIR}/packaging/README-windows.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/README-windows.txt DESTINATION .)
  install(FILES ${vistrel_packaging}/copyright DESTINATION . RENAME COPYRIGHT.txt)
  install(FILES /usr/share/common-licenses/Apache-2.0 DESTINATION . RENAME LICENSE-Apache-2.0.txt)
  install(FILES /usr/share/doc/mingw-w64-x86-64-dev/copyright DESTINATION .
          RENAME LICENSE-mingw-w64.txt)
  return()
endif()

include(GNUInstallDirs)
set(vistrel_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/vistrel)
set(vistrel_generated ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS vistrel vistrel-cli vistrel-vdisplay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The handshake keys: never readable by everyone (the package's postinst gives the file to the
# dialout group).
install(FILES ${vistrel_root}/config/vistrel.ini DESTINATION /etc/vistrel
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ)
install(FILES ${vistrel_root}/README.md ${vistrel_root}/docs/font-format.md
              ${vistrel_packaging}/copyright
        DESTINATION ${vistrel_docdir})
install(FILES ${vistrel_packaging}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME vistrel)

# Desktop entry, icon and metainfo, named by the application's id.
configure_file(${vistrel_packaging}/vistrel.desktop.in
               ${vistrel_generated}/${VISTREL_APP_ID}.desktop @ONLY)
configure_file(${vistrel_packaging}/vistrel.metainfo.xml.in
               ${vistrel_generated}/${VISTREL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${vistrel_generated}/${VISTREL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${vistrel_generated}/${VISTREL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${vistrel_packaging}/vistrel.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps
        RENAME ${VISTREL_APP_ID}.svg)

# The changelog and the manual pages, compressed as Debian keeps them (gzip -n: no name or time
# inside, so the same build gives the same bytes).
find_program(GZIP_PROGRAM gzip REQUIRED)
find_program(HELP2MAN_PROGRAM help2man REQUIRED)
execute_process(COMMAND date -u -R -d "${VISTREL_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE VISTREL_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${vistrel_packaging}/changelog.in ${vistrel_generated}/changelog @ONLY)
add_custom_command(OUTPUT ${vistrel_generated}/changelog.gz
                   COMMAND ${GZIP_PROGRAM} -9nfk ${vistrel_generated}/changelog
                   DEPENDS ${vistrel_generated}/changelog VERBATIM)
set(vistrel_package_files ${vistrel_generated}/changelog.gz)

# vistrel_manual_page(PROGRAM TARGET NAME [help2man options]): PROGRAM.1.gz from its --help, with
# the sections of packaging/linux/PROGRAM.h2m.
function(vistrel_manual_page program target name)
  set(page ${vistrel_generated}/${program}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
            ${HELP2MAN_PROGRAM} --no-info --section=1 --name=${name}
            --include=${vistrel_packaging}/${program}.h2m ${ARGN} --output=${page}
            $<TARGET_FILE:${target}>
    COMMAND ${GZIP_PROGRAM} -9nf ${page}
    DEPENDS ${target} ${vistrel_packaging}/${program}.h2m
    COMMENT "Writing the manual page of ${program}"
    VERBATIM)
  set(vistrel_package_files ${vistrel_package_files} ${page}.gz PARENT_SCOPE)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
vistrel_manual_page(vistrel-cli vistrel-cli "set up and test serial customer displays from scripts")
vistrel_manual_page(vistrel-vdisplay vistrel-vdisplay "a virtual serial customer display"
                    --version-string=${PROJECT_VERSION})
vistrel_manual_page(vistrel vistrel "set up and test serial customer displays"
                    --version-string=${PROJECT_VERSION})
install(FILES ${vistrel_generated}/changelog.gz DESTINATION ${vistrel_docdir})

# Everything the package installs, built by `make package` before CPack packs it. CPack does not
# build the whole tree first (the tests and benchmarks are no part of the package).
add_custom_target(package_contents ALL DEPENDS ${vistrel_package_files})
add_dependencies(package_contents vistrel vistrel-cli vistrel-vdisplay)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Read here: CPack would escape the file's apostrophes as XML.
file(READ ${vistrel_packaging}/description.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VISTREL_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Chinese captions need a font with the characters, and Qt's own texts their translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${vistrel_packaging}/conffiles ${vistrel_packaging}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
