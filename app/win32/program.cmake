# The Windows program: a window program with no console of its own, carrying
# its version, its icons (the program's first, then the one Explorer shows for
# .coded files) and its manifest in its resources, and Qt's settings for it
# (qt.conf) built in. Its console output goes to the console it was started
# from (parent_console.cpp).
set(ULMAVEX_RC_VERSION "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
configure_file(${CMAKE_CURRENT_LIST_DIR}/ulmavex.rc.in ${CMAKE_CURRENT_BINARY_DIR}/ulmavex.rc @ONLY)
target_sources(ulmavex PRIVATE
  ${CMAKE_CURRENT_BINARY_DIR}/ulmavex.rc ${CMAKE_CURRENT_LIST_DIR}/qt_conf.qrc
  ${CMAKE_CURRENT_LIST_DIR}/parent_console.cpp)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/ulmavex.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/ulmavex.ico;${CMAKE_CURRENT_LIST_DIR}/coded.ico;${CMAKE_CURRENT_LIST_DIR}/ulmavex.manifest")
set_target_properties(ulmavex PROPERTIES WIN32_EXECUTABLE ON)
