#pragma once
// The schedule editor: lists the definition file's lines, edits them field by
// field and saves them. One is made hidden at start-up (its timer runs the
// clock's tick); the clock makes a new one for each double-click and shows it
// modally; it frees itself when closed.
#include "editor/ClockWindow.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QLabel>
#include <QMenuBar>
#include <QPointer>

class TForm_Timer2 : public platform::ui::Form {
  Q_OBJECT
public:
  TForm_Timer2();

  platform::ui::Panel *Panel_Time;
  platform::ui::Button *BitBtn_New, *BitBtn_NG;
  platform::ui::Panel *Panel_Disp1;
  QLabel *Label1, *Label2;
  platform::ui::ComboBox *ComboBox_Week;
  QLabel *Label3, *Label4;
  platform::ui::MaskEdit *MaskEdit_From, *MaskEdit_To;
  QLabel *Label5, *Label6;
  platform::ui::Timer *Timer1;
  platform::ui::Edit *Edit_hh;
  platform::ui::ScrollBar *ScrollBar_hh;
  platform::ui::Edit *Edit_mm;
  platform::ui::ScrollBar *ScrollBar_mm;
  platform::ui::Button *BitBtn_Files, *BitBtn_Del;
  QLabel *Label7;
  platform::ui::Edit *Edit_Fname;
  QLabel *Label9, *Label10, *Label11, *Label12, *Label14;
  platform::ui::ListBox *ListBox_Timer;
  platform::ui::Button *BitBtn_Save;
  // The main menu bar, made when the window is first shown.
  QMenuBar *MainMenu1() const { return MainMenu(); }
  QMenu *Index1;
  QAction *K1;
  QLabel *Label8, *Label13, *Label15;

  // The definition file's full name, set by whoever opens the editor.
  platform::Bytes PR_FName;
  // The clock whose tick the editor's timer runs and whose schedule a save
  // reloads; set by whoever makes the editor. The clock outlives every
  // editor: forms are freed last made, first gone.
  ClockWindow *Clock = nullptr;
  // 1 while the editor fills its own fields, so that filling composes nothing.
  int Loading = 0;

  void Timer1Timer(QObject *sender);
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

private:
  QWidget *client_; // the client area below the menu bar
  QString fileFilter_;
  platform::Bytes lastChosenFile_;
  // The lines as the file last held them, to tell unsaved changes on close.
  std::vector<platform::Bytes> savedLines_;

  void ReadList();
  // Asks about edits not yet saved and saves when told to; false when the
  // user cancels.
  bool AskToSaveEdits();
  platform::Bytes SelectedWeekWord() const;
};

// The editor made last: the hidden one of start-up, then the one opened from
// the clock; empty once that one is freed.
extern QPointer<TForm_Timer2> Form_Timer2;
