/*
 * Non-owning window pointers, each null until assigned.
 */
#include "shell/Globals.h"

TForm_Timer1 *Form_Timer1 = nullptr;
TForm_Timer2 *Form_Timer2 = nullptr;
TForm_Help *Form_Help = nullptr;
TForm_Files *Form_Files = nullptr;
TForm1 *Form1 = nullptr;
