# What the Windows window needs beside it, in the layout Qt looks for next to a program: Qt's
# libraries and the mingw-w64 runtime they link to, platforms/qwindows.dll, the Windows style,
# the JPEG reader of the picture preview, Qt's catalogue of each interface language under
# translations/, and Qt's licence with where its source is.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/UiLanguages.cmake)

# vistrel_install_window_with_qt(QT_PREFIX): installs vistrel.exe and the Qt of QT_PREFIX (as
# scripts/build-qt-windows.sh builds it) into the package's top folder.
function(vistrel_install_window_with_qt qt)
  install(TARGETS vistrel RUNTIME DESTINATION .)
  install(FILES ${qt}/bin/Qt6Core.dll ${qt}/bin/Qt6Gui.dll ${qt}/bin/Qt6Widgets.dll
                ${qt}/bin/libstdc++-6.dll ${qt}/bin/libgcc_s_seh-1.dll
                ${qt}/bin/libwinpthread-1.dll
          DESTINATION .)
  install(FILES ${qt}/plugins/platforms/qwindows.dll DESTINATION platforms)
  install(FILES ${qt}/plugins/styles/qwindowsvistastyle.dll DESTINATION styles)
  install(FILES ${qt}/plugins/imageformats/qjpeg.dll DESTINATION imageformats)
  # Qt's catalogue of each interface language that has one (src/support/UiLanguages.txt): the
  # copy in Qt for Windows, else the build machine's of the same Qt (a .qm file is the same on
  # every platform).
  vistrel_ui_languages(languages)
  foreach(language IN LISTS languages)
    string(REPLACE "|" ";" fields "${language}")
    list(GET fields 2 catalogue)
    if(catalogue STREQUAL "-")
      continue()
    endif()
    if(EXISTS ${qt}/translations/${catalogue}.qm)
      install(FILES ${qt}/translations/${catalogue}.qm DESTINATION translations)
    else()
      install(FILES /usr/share/qt6/translations/${catalogue}.qm DESTINATION translations)
    endif()
  endforeach()
  # Debian's record of the licences of qt6-base (the source this Qt is built from), and the LGPL.
  install(FILES /usr/share/doc/libqt6core6/copyright DESTINATION . RENAME LICENSE-Qt.txt)
  install(FILES /usr/share/common-licenses/LGPL-3 DESTINATION . RENAME LICENSE-LGPL-3.0.txt)
  # The compiler's runtime the Qt libraries link to (GCC Runtime Library Exception).
  install(FILES /usr/share/doc/gcc-mingw-w64-base/copyright DESTINATION .
          RENAME LICENSE-GCC-runtime.txt)
  install(FILES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/windows/QT-NOTICE.txt
          DESTINATION .)
endfunction()
