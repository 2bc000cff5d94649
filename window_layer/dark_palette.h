#pragma once

class QCheckBox;
class QColor;
class QIcon;
class QPalette;

// What the program's windows need on a dark desktop palette (a dark GTK or
// KDE theme, or Fusion with a dark palette), where the style's own drawing
// loses a few things: Fusion draws a check box's square in dark grey on dark
// grey, and a picture drawn in black vanishes on a dark button. On a light
// palette everything is drawn as the style draws it.

// Whether the palette draws light text on a dark window.
bool IsDarkPalette(const QPalette& palette);

// The contrast ratio of two colours by their relative luminance, from 1 (the
// same) to 21 (black on white), as WCAG measures it.
double ContrastRatio(const QColor& first, const QColor& second);

// On a dark palette the check box's square gets a frame that stands out from
// the window (at least 3:1, the contrast WCAG asks of the edges of a
// control); on a light one the style's own square stays.
void KeepIndicatorVisible(QCheckBox& box);

// A picture drawn in black only (the cross of «Удалить»), redrawn in `colour`
// where it is drawn, with its shape and edges kept; any other picture
// unchanged.
QIcon InColourIfBlack(const QIcon& picture, const QColor& colour);
