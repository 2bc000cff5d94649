# Defines ulmavex_settings: the per-user registry and the settings stored in it.
# The registry exists once per system: posix/ keeps it in a file laid out
# like a .reg export, win32/ is the user's own registry under
# HKEY_CURRENT_USER; the build takes one of them.
if(WIN32)
  set(ULMAVEX_SETTINGS_SYSTEM win32)
  set(ULMAVEX_REGISTRY_SOURCES registry.cpp registry.h)
else()
  set(ULMAVEX_SETTINGS_SYSTEM posix)
  set(ULMAVEX_REGISTRY_SOURCES
    registry.cpp registry.h registry_document.cpp registry_document.h registry_file.cpp registry_file.h)
endif()
list(TRANSFORM ULMAVEX_REGISTRY_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/${ULMAVEX_SETTINGS_SYSTEM}/)

add_library(ulmavex_settings STATIC
  ${ULMAVEX_REGISTRY_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/registry_number.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_number.h
  ${CMAKE_CURRENT_LIST_DIR}/settings_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_store.h
)
target_include_directories(ulmavex_settings PUBLIC
  ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/${ULMAVEX_SETTINGS_SYSTEM})
target_link_libraries(ulmavex_settings PUBLIC Qt6::Core)
