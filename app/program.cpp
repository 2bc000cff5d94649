/*
 * Creates and destroys the windows held in global pointers; Form1 comes first because both dialogs
 * take it as parent.
 */
#include "program.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "keyboard_use.h"

#include <QApplication>
#include <QIcon>

void CreateForms()
{
    // Registers the resources before the icon paths below are looked up.
    Q_INIT_RESOURCE(resources);
    QIcon icon(QStringLiteral(":/pictures/ulmavex-48.png"));
    icon.addFile(QStringLiteral(":/pictures/ulmavex-256.png"));
    QApplication::setWindowIcon(icon);
    ShowFocusFromFirstKey();

    Form1 = new TForm1;
    Form2 = new TForm2(Form1);
    Form3 = new TForm3(Form1);
    // Form1 is read when the hand-off runs, not captured here.
    Form2->HandOff = [] { Form1->CheckBox1Click(); };
    Form3->HandOff = [] { Form1->CheckBox2Click(); };
}

void DestroyForms()
{
    delete Form1; // the dialogs are its children
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
}
