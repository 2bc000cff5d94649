#pragma once

// Creates the three windows in their order, Form1 (which loads the settings),
// then Form2 and Form3 (which place themselves by Form1), and connects the
// dialogs to Form1's hand-offs. Form1 is not shown yet.
void CreateForms();

// Destroys the windows; Form1, Form2 and Form3 are null afterwards.
void DestroyForms();
