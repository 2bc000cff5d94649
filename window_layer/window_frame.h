#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QScreen;
class QWidget;

// The program places its windows by their frames, the title bar and borders
// the window system draws around them, since that is what the user sees.
// QWidget::move places a window by its frame too. The catch is that a frame
// is known only once the window system has put it around a shown window, so a
// place worked out before that has to estimate it (FrameMargins), and may
// have to be corrected once the window is up (PlaceAgainWhenFramed).

// The program's main window: the first visible QMainWindow, or null.
QWidget* ProgramMainWindow();

// The screen the program's main window is on; without a main window, the
// active window's, else the primary screen. Null only without any screen.
QScreen* ProgramScreen();

// Whether the window system has framed `window`: it is shown, and its frame
// differs from its client area. (A window system without frames never
// frames anything; its windows are placed right from the start.)
bool FrameKnown(const QWidget& window);

// The margins the frame adds around `window`: its own once it is framed,
// else those of `reference` when that one is (windows of one program get
// the same frame), else a guess from the style: a title bar and thin borders.
QMargins FrameMargins(const QWidget& window, const QWidget* reference);

// The top-left corner of a frame of `frameSize` centred on `area`. When the
// frame is larger than the area, its top-left corner stays inside the area,
// so that the title bar can be reached.
QPoint CentredTopLeft(QSize frameSize, const QRect& area);

// The top-left corner nearest to `topLeft` at which a frame of `frameSize`
// lies inside `area`. When the frame is larger than the area, its top-left
// corner goes to the area's, so that the title bar can be reached.
QPoint InsideArea(QPoint topLeft, QSize frameSize, const QRect& area);

// Moves `window`, frame included, inside the available area of the screen it
// is placed on (the primary screen when its place is on none), now with the
// frame expected and again once the window system has first framed it.
void KeepInsideScreen(QWidget& window);

// Makes `window` no larger than the available area of the program's screen,
// frame included, before it is first shown: its size is its size hint, cut
// down to that area where it is larger, and it may be made that small.
void FitInAvailableArea(QWidget& window);

// Each time `window` is shown, calls `place` once the window system has
// framed it: for windows placed before they appear, whose frame was then
// only estimated, so that the real one is used. A window that had its frame
// right from the start stays where it is, as `place` gives the same result.
// Lives as a child of the window.
void PlaceAgainWhenFramed(QWidget& window, std::function<void()> place);
