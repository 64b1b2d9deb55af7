# The Windows program: a window program (no console of its own), linked statically with Qt. A static
# Qt links its default platform plugin (windows) by itself; the offscreen one is added so the program
# also runs without a display (QT_QPA_PLATFORM=offscreen, or WINEQT_QPA_PLATFORM under Wine).
set_target_properties(vadoveru_lumbrano PROPERTIES WIN32_EXECUTABLE TRUE)
# Its application manifest (cmake/windows-program.manifest): asInvoker and the supported Windows versions.
enable_language(RC)
set(VADOVERU_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/windows-program.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-program.rc.in ${CMAKE_BINARY_DIR}/windows-program.rc @ONLY)
target_sources(vadoveru_lumbrano PRIVATE ${CMAKE_BINARY_DIR}/windows-program.rc)
set_property(SOURCE ${CMAKE_BINARY_DIR}/windows-program.rc APPEND PROPERTY OBJECT_DEPENDS ${VADOVERU_MANIFEST})
get_target_property(qt_core_type Qt6::Core TYPE)
if(NOT qt_core_type STREQUAL "STATIC_LIBRARY")
  return()
endif()
qt_import_plugins(vadoveru_lumbrano INCLUDE Qt6::QWindowsIntegrationPlugin Qt6::QOffscreenIntegrationPlugin)
