# Defines ulmavex_window_layer: message boxes and file dialogs over Qt Widgets.
add_library(ulmavex_window_layer STATIC
  ${CMAKE_CURRENT_LIST_DIR}/message_box.h
  ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/file_dialog.cpp
)
target_include_directories(ulmavex_window_layer PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(ulmavex_window_layer PUBLIC Qt6::Widgets)
