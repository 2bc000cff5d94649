# Defines ulmavex_settings: the per-user registry and the information texts.
