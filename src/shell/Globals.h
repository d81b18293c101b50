#pragma once
// The program-wide window references. They do not own their windows: the
// application object does.
class TForm_Timer1;
class TForm_Timer2;
class TForm_Help;
class TForm_Files;
class TForm1;

extern TForm_Timer1 *Form_Timer1; // the clock window, the main window
extern TForm_Timer2 *Form_Timer2; // the editor made last; null once it is freed
extern TForm_Help *Form_Help;     // the About box made last
extern TForm_Files *Form_Files;   // the idle file form
extern TForm1 *Form1;             // the idle settings form
