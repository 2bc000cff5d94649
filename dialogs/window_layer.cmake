# Defines ulmavex_window_layer: message boxes and file dialogs over Qt Widgets,
# the look the program's windows share, with the interface font built in, the
# placing of windows by their frames, and what screen readers, keyboard users
# and dark palettes need of the windows.
add_library(ulmavex_window_layer STATIC
  ${CMAKE_CURRENT_LIST_DIR}/message_box.h
  ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/box_text.h
  ${CMAKE_CURRENT_LIST_DIR}/box_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/file_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_path.h
  ${CMAKE_CURRENT_LIST_DIR}/file_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/${ULMAVEX_SYSTEM}/file_path_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_settings_kept.h
  ${CMAKE_CURRENT_LIST_DIR}/${ULMAVEX_SYSTEM}/qt_settings_kept.cpp
  ${CMAKE_CURRENT_LIST_DIR}/form_style.h
  ${CMAKE_CURRENT_LIST_DIR}/form_style.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_frame.h
  ${CMAKE_CURRENT_LIST_DIR}/window_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accessible_widgets.h
  ${CMAKE_CURRENT_LIST_DIR}/accessible_widgets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyboard_use.h
  ${CMAKE_CURRENT_LIST_DIR}/keyboard_use.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dark_palette.h
  ${CMAKE_CURRENT_LIST_DIR}/dark_palette.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interface_font.qrc
)
target_include_directories(ulmavex_window_layer PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# The version is said once, in the project() call.
target_compile_definitions(ulmavex_window_layer PUBLIC ULMAVEX_VERSION="${PROJECT_VERSION}")
# The engine gives the texts of the boxes the file dialogs show.
target_link_libraries(ulmavex_window_layer PUBLIC Qt6::Widgets PRIVATE ulmavex_engine)
