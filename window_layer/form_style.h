#pragma once

class QFont;
class QString;
class QWidget;

// The look the program's own windows share: the button-face palette and
// "MS Sans Serif" at 8 points (11 pixels). That font is a stand-in name: it
// resolves to the Liberation Sans built into the program (same metrics on
// every machine, Cyrillic included), then to similar installed families.
void ApplyFormStyle(QWidget* window);

// The font ApplyFormStyle gives a window.
QFont FormFont();

// Makes the built-in interface font the program's font: registers the
// Liberation Sans faces compiled into the program, puts their family first
// among the stand-ins for "MS Sans Serif", and makes the form font the
// application's font, so that menus, message boxes and file dialogs are
// measured in the same family as the windows. Only the first call does
// anything; ApplyFormStyle, the message boxes and the file dialogs make it
// themselves, so no window can appear before it. Returns the built-in family.
QString InstallInterfaceFont();
