# Defines ulmavex_window_layer: message boxes and file dialogs over Qt Widgets.
