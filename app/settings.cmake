# Defines ulmavex_settings: the per-user registry and the settings stored in it.
add_library(ulmavex_settings STATIC
  ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry.h
  ${CMAKE_CURRENT_LIST_DIR}/registry_document.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_document.h
  ${CMAKE_CURRENT_LIST_DIR}/registry_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_file.h
  ${CMAKE_CURRENT_LIST_DIR}/registry_number.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_number.h
  ${CMAKE_CURRENT_LIST_DIR}/settings_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_store.h
)
target_include_directories(ulmavex_settings PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(ulmavex_settings PUBLIC Qt6::Core)
