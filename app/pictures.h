#pragma once

#include <QIcon>

#include <vector>

class QAction;
class QAbstractButton;
class QWidget;

// A picture of the main window's buttons and menu items, from the program's
// resources (":/pictures/<name>.png").
QIcon Picture(const char* name);

// Where a picture is shown: a button, a menu item, or both.
struct PictureUse {
    const char* name;
    QAbstractButton* button = nullptr;
    QAction* action = nullptr;
};

// Gives each button and menu item its picture for the window's palette, now
// and whenever the palette changes: a picture drawn in black only is shown in
// the palette's text colour on a dark palette, where black would vanish.
void ShowPictures(QWidget& window, std::vector<PictureUse> uses);
