#pragma once

#include <QString>

// The three texts of the Help menu, each shown in a plain message box with
// the title "Ulmavex 1.0" and one OK button.
//
// Lines are separated by a single carriage return, the program's only line
// separator in its texts (the message box turns it into a line break); there
// is no line feed in them. The lines are broken by hand to about 60-75
// characters, so that the box stays well inside the screen.

// «Помощь»: how to encrypt, decrypt and delete files, with warnings and a tip.
// Eight paragraphs, each opening with a five-space indent, separated by one
// empty line.
QString HelpText();

// «О надежности...»: how strong the protection is. Three paragraphs marked
// only by their five-space indent, with no empty line between them.
QString ReliabilityText();

// «О программе»: six lines, each centred by leading spaces: the name and
// version, the author, three lines of thanks and the release date.
QString AboutText();
