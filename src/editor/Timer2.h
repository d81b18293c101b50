#pragma once
// The schedule editor: lists the definition file's lines, edits them field by
// field and saves them. One is made hidden at start-up (its timer runs the
// clock's tick); the clock makes a new one for each double-click and shows it
// modally; it frees itself when closed.
#include "editor/ClockWindow.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/Timer.h"

#include <string>
#include <vector>

class TForm_Timer2 : public platform::ui::Form {
public:
  TForm_Timer2();

  // The controls: null until made (the start-up editor makes them once the
  // clock is on screen). Timer1 alone is made with the form.
  platform::ui::Panel *Panel_Time = nullptr;
  platform::ui::Button *BitBtn_New = nullptr, *BitBtn_NG = nullptr;
  platform::ui::Panel *Panel_Disp1 = nullptr;
  platform::ui::Label *Label1 = nullptr, *Label2 = nullptr;
  platform::ui::ComboBox *ComboBox_Week = nullptr;
  platform::ui::Label *Label3 = nullptr, *Label4 = nullptr;
  platform::ui::MaskEdit *MaskEdit_From = nullptr, *MaskEdit_To = nullptr;
  platform::ui::Label *Label5 = nullptr, *Label6 = nullptr;
  platform::ui::Timer *Timer1 = nullptr;
  platform::ui::Edit *Edit_hh = nullptr;
  platform::ui::ScrollBar *ScrollBar_hh = nullptr;
  platform::ui::Edit *Edit_mm = nullptr;
  platform::ui::ScrollBar *ScrollBar_mm = nullptr;
  platform::ui::Button *BitBtn_Files = nullptr, *BitBtn_Del = nullptr;
  platform::ui::Label *Label7 = nullptr;
  platform::ui::Edit *Edit_Fname = nullptr;
  platform::ui::Label *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr,
                      *Label14 = nullptr;
  platform::ui::ListBox *ListBox_Timer = nullptr;
  platform::ui::Button *BitBtn_Save = nullptr;
  // The main menu MainMenu1 (Index1 "Help" with K1) is made with the
  // controls; its bar when the window is first shown.
  platform::ui::Label *Label8 = nullptr, *Label13 = nullptr, *Label15 = nullptr;

  // The definition file's full name, set by whoever opens the editor.
  platform::Bytes PR_FName;
  // The clock whose tick the editor's timer runs and whose schedule a save
  // reloads; set by whoever makes the editor. The clock outlives every
  // editor: forms are freed last made, first gone.
  ClockWindow *Clock = nullptr;
  // 1 while the editor fills its own fields, so that filling composes nothing.
  int Loading = 0;

  void Timer1Timer(platform::ui::Form *sender);
  void ScrollBar_hhChange();
  void ScrollBar_mmChange();
  void BitBtn_NGClick();
  void BitBtn_NewClick();
  void ListBox_TimerClick();
  void BitBtn_SaveClick();
  void MaskEdit_FromChange();
  void Edit_hhChange();
  void Edit_mmChange();
  void BitBtn_FilesClick();
  void BitBtn_DelClick();
  void K1Click();
  void FormShow() override;

protected:
  void FormClose(bool &allow) override;
  void FormSessionEnd(bool mayAsk, bool &allow) override;
  void FormEnding() override;

private:
  std::string fileFilter_;
  platform::Bytes lastChosenFile_;
  // The lines as the file last held them, to tell unsaved changes on close.
  std::vector<platform::Bytes> savedLines_;

  void CreateControls();
  void ReadList();
  // Asks about edits not yet saved and saves when told to; false when the
  // user cancels.
  bool AskToSaveEdits();
  platform::Bytes SelectedWeekWord() const;
};

// The editor made last: the hidden one of start-up, then the one opened from
// the clock; empty once that one is freed.
extern platform::ui::FormRef<TForm_Timer2> Form_Timer2;
