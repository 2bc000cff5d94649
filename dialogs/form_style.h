#pragma once

class QWidget;

// The look the program's own windows share: the button-face palette and
// "MS Sans Serif" at 8 points (11 pixels), with substitutes that have Cyrillic
// glyphs and similar metrics where that font is missing.
void ApplyFormStyle(QWidget* window);
