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

set(qt_dlls $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>)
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
# A 64-bit installer: the default 32-bit one does not start where only 64-bit Windows programs run.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
include(CPack)
