# Included by the top-level CMakeLists, beside the program it deploys. Vornic as a Windows
# program: what it needs beside it (the Qt and MinGW libraries, the platform
# and style plugins) copied next to it after each build, so that it runs from the build folder,
# and installed with it; and an NSIS installer with a Start-menu entry and an uninstaller.

# The program's icon and version resource.
set(VORNIC_ICO ${CMAKE_CURRENT_LIST_DIR}/vornic.ico)
configure_file(${CMAKE_CURRENT_LIST_DIR}/vornic.rc.in ${CMAKE_BINARY_DIR}/vornic.rc @ONLY)
target_sources(vornic PRIVATE ${CMAKE_BINARY_DIR}/vornic.rc)

# The compiler's own run-time libraries, wherever this compiler keeps them.
set(runtime_dlls)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    find_file(found_${dll} ${dll} PATHS /usr/${VORNIC_MINGW_TRIPLE}/lib /usr/${VORNIC_MINGW_TRIPLE}/bin NO_DEFAULT_PATH)
    set(found ${found_${dll}})
  endif()
  if(NOT EXISTS "${found}")
    message(FATAL_ERROR "The MinGW run-time library ${dll} was not found")
  endif()
  list(APPEND runtime_dlls ${found})
endforeach()
set(VORNIC_RUNTIME_DLLS ${runtime_dlls} CACHE INTERNAL "MinGW run-time libraries")

set(qt_dlls $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> $<TARGET_FILE:Qt6::SerialPort>)
set(platform_plugins $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>)
set(style_plugins $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>)

add_custom_command(TARGET vornic POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_dlls} ${runtime_dlls} $<TARGET_FILE_DIR:vornic>
  COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:vornic>/platforms $<TARGET_FILE_DIR:vornic>/styles
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${platform_plugins} $<TARGET_FILE_DIR:vornic>/platforms
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${style_plugins} $<TARGET_FILE_DIR:vornic>/styles
  VERBATIM)

# The tests run on the offscreen platform, from the build folder. On Windows that platform reads
# fonts from a folder of Qt's own rather than the system's: the test fonts go there.
if(VORNIC_TESTS)
  file(GLOB test_fonts /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf /usr/share/fonts/truetype/liberation/LiberationSans-*.ttf)
  add_custom_command(TARGET vornic POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin> $<TARGET_FILE_DIR:vornic>/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Qt6::Test> $<TARGET_FILE_DIR:vornic>
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:vornic>/lib/fonts
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${test_fonts} $<TARGET_FILE_DIR:vornic>/lib/fonts
    VERBATIM)
endif()

install(TARGETS vornic RUNTIME DESTINATION .)
install(FILES ${qt_dlls} ${runtime_dlls} DESTINATION .)
install(FILES ${platform_plugins} DESTINATION platforms)
install(FILES ${style_plugins} DESTINATION styles)

# The licence, shown on the installer's licence page and put in the install folder: the
# program's own, as the Debian package states it, and what the libraries beside it are shipped
# under, with their full texts in notices\. The texts are Debian's own, from the packages the
# libraries were built from, written with Windows line ends.
function(vornic_windows_text source target)
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${target} "${text}")
endfunction()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/debian/copyright)
file(READ ${CMAKE_SOURCE_DIR}/packaging/debian/copyright debian_copyright)
string(REGEX MATCH "\nCopyright: ([^\n]*)" found "${debian_copyright}")
set(VORNIC_COPYRIGHT ${CMAKE_MATCH_1})
string(REGEX MATCH "\nLicense: [^\n]*\n(( [^\n]*\n?)*)" found "${debian_copyright}")
string(REGEX REPLACE "(^|\n) \\.?" "\\1" VORNIC_LICENSE "${CMAKE_MATCH_1}")
string(STRIP "${VORNIC_LICENSE}" VORNIC_LICENSE)
set(VORNIC_QT_VERSION ${Qt6_VERSION})
# The version scripts/cross-qt.sh built Qt from.
execute_process(COMMAND dpkg-query -W -f=\${Version} qt6-base-dev
                OUTPUT_VARIABLE VORNIC_QT_SOURCE_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND dpkg-query -W -f=\${Version} qt6-serialport-dev
                OUTPUT_VARIABLE VORNIC_QT_SERIALPORT_SOURCE_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE)
set(licence ${CMAKE_BINARY_DIR}/LICENSE.txt)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/LICENSE.txt.in ${licence}.in @ONLY)
vornic_windows_text(${licence}.in ${licence})
set(notices ${CMAKE_BINARY_DIR}/notices)
foreach(notice
    "/usr/share/common-licenses/LGPL-3:Qt/LGPL-3.txt"
    "/usr/share/common-licenses/GPL-3:Qt/GPL-3.txt"
    "/usr/share/doc/libqt6core6/copyright:Qt/copyright.txt"
    "/usr/share/doc/libqt6serialport6/copyright:Qt/SerialPort-copyright.txt"
    "/usr/share/doc/gcc-mingw-w64-base/copyright:GCC/copyright.txt"
    "/usr/share/doc/mingw-w64-x86-64-dev/copyright:MinGW-w64/copyright.txt")
  string(REPLACE ":" ";" notice ${notice})
  list(GET notice 0 source)
  list(GET notice 1 target)
  vornic_windows_text(${source} ${notices}/${target})
endforeach()
install(FILES ${licence} DESTINATION .)
install(DIRECTORY ${notices} DESTINATION .)

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME vornic)
set(CPACK_PACKAGE_VENDOR "Vornic developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test TCP and UDP traffic of network-attached boards")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Vornic)
set(CPACK_PACKAGE_FILE_NAME vornic-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_EXECUTABLES vornic Vornic)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_PACKAGE_NAME Vornic)
set(CPACK_NSIS_DISPLAY_NAME Vornic)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${VORNIC_ICO})
set(CPACK_NSIS_MUI_UNIICON ${VORNIC_ICO})
set(CPACK_NSIS_INSTALLED_ICON_NAME vornic.exe)
set(CPACK_RESOURCE_FILE_LICENSE ${licence})
# A 64-bit installer: the default 32-bit one does not start where only 64-bit Windows programs run.
# The folder page's text is short enough for its two lines in any face and at any scale: the
# default's three sentences were cut in the third ("...click Browse anc"). The uninstaller removes
# the installation's registry key but would leave the vendor's above it, empty; it goes too once
# the rest has. (CPack writes this into its own configuration unescaped, and reads it again there:
# single quotes, and each backslash doubled.)
set(CPACK_NSIS_DEFINES "Target amd64-unicode
!define MUI_DIRECTORYPAGE_TEXT_TOP 'Vornic goes in the folder below. To choose another one, click Browse.'
Function un.onUninstSuccess
  DeleteRegKey /ifempty SHCTX 'Software\\\\${CPACK_PACKAGE_VENDOR}'
FunctionEnd")
include(CPack)
