#include "editor/Timer2.h"

#include "core/DefinitionFile.h"
#include "core/UnreadLines.h"
#include "editor/ClockBeat.h"
#include "platform/sys/aside.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "windows/Version.h"

#include <algorithm>
#include <cstring>

using platform::Bytes;
using platform::Cp932;
using namespace platform::ui;

namespace {

const Font kGothicP12{"ＭＳ Ｐゴシック", 12};
const Font kGothicP16{"ＭＳ Ｐゴシック", 16};
const Font kMinchoP16{"ＭＳ Ｐ明朝", 16};
const Font kMinchoP48{"ＭＳ Ｐ明朝", 48};

// The weekday box lists Monday first; the file's words and codes start with Sunday.
const std::vector<Bytes> &BoxWords() {
  static const std::vector<Bytes> words = {Cp932("毎日"), Cp932("月曜"), Cp932("火曜"),
                                           Cp932("水曜"), Cp932("木曜"), Cp932("金曜"),
                                           Cp932("土曜"), Cp932("日曜")};
  return words;
}

// Keeps Loading at 1 while the fields are filled, and 0 again however the
// filling ends, an error included.
class LoadingScope {
public:
  explicit LoadingScope(int &flag) : flag_(flag) { flag_ = 1; }
  ~LoadingScope() { flag_ = 0; }
  LoadingScope(const LoadingScope &) = delete;
  LoadingScope &operator=(const LoadingScope &) = delete;

private:
  int &flag_;
};

// The bar's position for a value shown in its field: 23 - n (or 59 - n),
// kept inside the bar's range without overflowing on extreme numbers.
int PositionFor(int top, int32_t value) {
  return static_cast<int>(std::clamp<int64_t>(int64_t{top} - value, 0, top));
}

} // namespace

FormRef<TForm_Timer2> Form_Timer2;

TForm_Timer2::TForm_Timer2() {
  SetCaption("実行詳細設定");
  SetTitleButtons(false);
  SetCentreOnFirstShow(true);
  SetFont(kGothicP12);
  SetClientSize(723, 474);

  // The timer is the form's own, made at once: the hidden editor of
  // start-up runs the clock's tick with it from the start.
  Timer1 = new Timer(this, 100);
  // On the clock's beat: it runs in the same wake-up as the clock's timer.
  KeepOnTheClockBeat(Timer1);
  Timer1->OnTimer = [this] { Timer1Timer(this); };

  MakeControls([this] { CreateControls(); });
}

void TForm_Timer2::CreateControls() {
  SetMainMenu(
      {"MainMenu1", {{"Index1", "Help", {{"K1", "バージョン情報", [this] { K1Click(); }}}}}});

  Panel_Time = new Panel(*this, "Panel_Time", Panel::Bevel::RaisedLowered, {19, 42, 191, 60});
  Panel_Time->SetFont(kMinchoP48);
  Panel_Time->SetFontColour(Colour::Black);

  BitBtn_New = new Button(*this, "BitBtn_New", "追加", {400, 8, 75, 25});
  BitBtn_NG = new Button(*this, "BitBtn_NG", "設定終了", {640, 8, 75, 26});

  Panel_Disp1 = new Panel(*this, "Panel_Disp1", Panel::Bevel::Raised, {19, 17, 191, 25});
  Panel_Disp1->SetCaption(Cp932("現    在    時    刻"));

  Label1 = new Label(*this, "Label1", "時", {502, 82});
  Label2 = new Label(*this, "Label2", "分", {575, 83});

  ComboBox_Week = new ComboBox(*this, "ComboBox_Week", {605, 76, 68, 24});
  ComboBox_Week->SetItems(BoxWords());
  ComboBox_Week->SetDropDownCount(8);
  ComboBox_Week->SetFont(kGothicP16);
  ComboBox_Week->SetFontColour(Colour::Black);

  Label3 = new Label(*this, "Label3", "期間指定", {244, 56});
  Label4 = new Label(*this, "Label4", "～", {335, 80});

  MaskEdit_From = new MaskEdit(*this, "MaskEdit_From", {252, 76, 76, 24});
  MaskEdit_To = new MaskEdit(*this, "MaskEdit_To", {358, 76, 74, 24});

  Label5 = new Label(*this, "Label5", "実行間隔", {598, 56});
  Label6 = new Label(*this, "Label6", "実行時間", {447, 57});

  Edit_hh = new Edit(*this, "Edit_hh", {453, 76, 33, 24});
  ScrollBar_hh = new ScrollBar(*this, "ScrollBar_hh", {486, 76, 15, 24}, 0, 23);
  Edit_mm = new Edit(*this, "Edit_mm", {522, 76, 33, 24});
  ScrollBar_mm = new ScrollBar(*this, "ScrollBar_mm", {556, 76, 15, 24}, 0, 59);
  for (Edit *field :
       {static_cast<Edit *>(MaskEdit_From), static_cast<Edit *>(MaskEdit_To), Edit_hh, Edit_mm}) {
    field->SetFont(kGothicP16);
    field->SetFontColour(Colour::Black);
  }
  // The time fields only show what their bars set.
  Edit_hh->SetEnabled(false);
  Edit_mm->SetEnabled(false);

  BitBtn_Files = new Button(*this, "BitBtn_Files", "参照", {640, 128, 75, 25});
  BitBtn_Del = new Button(*this, "BitBtn_Del", "削除", {480, 8, 75, 26});

  Label7 = new Label(*this, "Label7", "実行ファイル名", {22, 112});
  Edit_Fname = new Edit(*this, "Edit_Fname", {18, 128, 615, 24});
  Edit_Fname->SetMaxChars(255);
  Edit_Fname->SetFont(kMinchoP16);
  Edit_Fname->SetFontColour(Colour::Black);

  Label8 = new Label(*this, "Label8", "(From)", {18, 160});
  Label10 = new Label(*this, "Label10", "(To)", {96, 160});
  Label12 = new Label(*this, "Label12", "実行", {168, 160});
  Label11 = new Label(*this, "Label11", "実行", {216, 160});
  Label9 = new Label(*this, "Label9", "実行期間", {18, 176});
  Label13 = new Label(*this, "Label13", "時間", {168, 176});
  Label15 = new Label(*this, "Label15", "間隔", {216, 176});
  Label14 = new Label(*this, "Label14", "実行ファイル名", {288, 176});

  ListBox_Timer = new ListBox(*this, "ListBox_Timer", {16, 192, 689, 273});
  ListBox_Timer->SetFont(kMinchoP16);
  ListBox_Timer->SetFontColour(Colour::Black);

  BitBtn_Save = new Button(*this, "BitBtn_Save", "保存", {560, 8, 75, 25});

  SetTabOrder({BitBtn_New, BitBtn_NG, ComboBox_Week, MaskEdit_From, MaskEdit_To, ScrollBar_hh,
               ScrollBar_mm, BitBtn_Files, BitBtn_Del, Edit_Fname, ListBox_Timer, BitBtn_Save});

  BitBtn_New->OnClick = [this] { BitBtn_NewClick(); };
  BitBtn_NG->OnClick = [this] { BitBtn_NGClick(); };
  BitBtn_Del->OnClick = [this] { BitBtn_DelClick(); };
  BitBtn_Save->OnClick = [this] { BitBtn_SaveClick(); };
  BitBtn_Files->OnClick = [this] { BitBtn_FilesClick(); };
  MaskEdit_From->OnChange = [this] { MaskEdit_FromChange(); };
  MaskEdit_To->OnChange = [this] { MaskEdit_FromChange(); };
  Edit_Fname->OnChange = [this] { MaskEdit_FromChange(); };
  ComboBox_Week->OnChange = [this] { MaskEdit_FromChange(); };
  Edit_hh->OnChange = [this] { Edit_hhChange(); };
  Edit_mm->OnChange = [this] { Edit_mmChange(); };
  ScrollBar_hh->OnChange = [this] { ScrollBar_hhChange(); };
  ScrollBar_mm->OnChange = [this] { ScrollBar_mmChange(); };
  ListBox_Timer->OnClick = [this] { ListBox_TimerClick(); };
}

void TForm_Timer2::Timer1Timer(Form *sender) {
  (void)sender;
  if (Clock != nullptr)
    Clock->Timer1Timer(this);
}

void TForm_Timer2::ReadList() {
  // What the list shows is what a save writes back, through the same name.
  platform::RequireTrusted(PR_FName, platform::DefinitionUse::EditorRead);
  ListBox_Timer->SetLines(platform::LoadLines(PR_FName));
  savedLines_ = ListBox_Timer->Lines();
}

void TForm_Timer2::FormShow() {
  ReadList();
  LoadingScope loading(Loading);
  fileFilter_ = "実行ﾌｧｲﾙ (*.exe)|*.exe|全てのﾌｧｲﾙ (*.*)|*.*";
  ComboBox_Week->SetItemIndex(0);
  ComboBox_Week->SetText(Cp932("毎日"));

  // The clock's time, so that the fields and the schedule agree on "now".
  const platform::DateTime now = Clock != nullptr ? Clock->Now() : platform::LocalNow();
  // yy/mm/dd directly: the file's columns need exactly this form, whatever
  // the locale's own short date looks like.
  const Bytes today = platform::Format2(now.year % 100) + "/" + platform::Format2(now.month) + "/" +
                      platform::Format2(now.day);
  MaskEdit_From->SetText(today);
  MaskEdit_To->SetText(today);
  ScrollBar_hh->SetPosition(23 - now.hour);
  ScrollBar_mm->SetPosition(59 - now.minute);
  Edit_hh->SetText(platform::Format2(now.hour));
  Edit_mm->SetText(platform::Format2(now.minute));
  Edit_Fname->SetText(Bytes());
}

bool TForm_Timer2::AskToSaveEdits() {
  if (ListBox_Timer->Lines() == savedLines_)
    return true;
  switch (AskYesNoCancel(*this, "変更を保存しますか?")) {
  case Answer::Yes:
    BitBtn_SaveClick(); // an error here keeps the edits, and the window open
    return true;
  case Answer::No:
    return true;
  case Answer::Cancel:
    break;
  }
  return false;
}

void TForm_Timer2::FormSessionEnd(bool mayAsk, bool &allow) {
  // A logout ends the editor as surely as its close button: the same question.
  // Where the session manager lets nobody ask, the file keeps what was saved.
  if (mayAsk)
    allow = AskToSaveEdits();
}

void TForm_Timer2::FormEnding() {
  // The program ends (a signal) and nobody can be asked: edits not yet saved
  // go into a file of their own beside the definition file, never into it,
  // and the start log says where.
  if (ListBox_Timer == nullptr || ListBox_Timer->Lines() == savedLines_)
    return;
  const platform::KeptAside kept = platform::KeepLinesAside(PR_FName, ListBox_Timer->Lines());
  const std::string message =
      kept.path.empty()
          ? "保存されていない変更を " + platform::SystemPathToUtf8(PR_FName) +
                " の横に残せません: " + std::strerror(kept.error)
          : "保存されていない変更を " + platform::SystemPathToUtf8(kept.path) + " に残しました";
  platform::WriteStartLog(platform::LocalNow(), message, true);
}

void TForm_Timer2::FormClose(bool &allow) {
  if (!AskToSaveEdits()) {
    allow = false;
    return;
  }
  if (Clock != nullptr)
    Clock->LoadData();
  Release();
}

Bytes TForm_Timer2::SelectedWeekWord() const {
  const int index = ComboBox_Week->ItemIndex();
  // Only a window whose opening failed has no item selected; every day is
  // the box's own first choice.
  return index >= 0 ? ComboBox_Week->ItemText(index) : BoxWords()[0];
}

void TForm_Timer2::MaskEdit_FromChange() {
  if (Loading != 0)
    return;
  const Bytes line = core::ComposeLine(MaskEdit_From->Text(), MaskEdit_To->Text(), Edit_hh->Text(),
                                       Edit_mm->Text(), SelectedWeekWord(), Edit_Fname->Text());
  const int selected = ListBox_Timer->ItemIndex();
  if (selected >= 0)
    ListBox_Timer->Delete(selected);
  ListBox_Timer->SetItemIndex(ListBox_Timer->Add(line));
  ListBox_TimerClick();
}

void TForm_Timer2::ListBox_TimerClick() {
  Bytes week;
  {
    LoadingScope loading(Loading);
    const core::LineFields f = core::SplitLine(ListBox_Timer->Line(ListBox_Timer->ItemIndex()));
    MaskEdit_From->SetText(f.From);
    MaskEdit_To->SetText(f.To);
    Edit_hh->SetText(f.Hour);
    Edit_mm->SetText(f.Minute);
    ComboBox_Week->SetText(f.Week);
    Edit_Fname->SetText(f.Fname);
    week = f.Week;
  }
  const auto &words = BoxWords();
  const auto match = std::find(words.begin(), words.end(), week);
  if (match != words.end())
    ComboBox_Week->SetItemIndex(static_cast<int>(match - words.begin()));
}

void TForm_Timer2::ScrollBar_hhChange() {
  Edit_hh->SetText(platform::Format2(23 - ScrollBar_hh->Position()));
  MaskEdit_FromChange();
}

void TForm_Timer2::ScrollBar_mmChange() {
  Edit_mm->SetText(platform::Format2(59 - ScrollBar_mm->Position()));
  MaskEdit_FromChange();
}

void TForm_Timer2::Edit_hhChange() {
  ScrollBar_hh->SetPosition(PositionFor(23, platform::StrToInt(Edit_hh->Text())));
}

void TForm_Timer2::Edit_mmChange() {
  ScrollBar_mm->SetPosition(PositionFor(59, platform::StrToInt(Edit_mm->Text())));
}

void TForm_Timer2::BitBtn_SaveClick() {
  // A link or a file someone else planted could point a save at any file of
  // the user's.
  platform::RequireTrusted(PR_FName, platform::DefinitionUse::EditorSave);
  platform::SaveLines(PR_FName, ListBox_Timer->Lines());
  savedLines_ = ListBox_Timer->Lines();
  // Reading back raises before the list is touched, so a failed read never
  // leaves an empty list for the next save to write.
  ReadList();
  if (Clock != nullptr)
    Clock->LoadData();
  FormShow();
  // The list is sorted, so an entry that was read may now sit past the
  // lines the clock reads: the user learns which, once for the whole save.
  const std::string unread = core::UnreadLinesNotice(savedLines_);
  if (!unread.empty())
    ShowWarning(*this, unread);
}

void TForm_Timer2::BitBtn_NewClick() {
  BitBtn_SaveClick();
  MaskEdit_FromChange();
}

void TForm_Timer2::BitBtn_DelClick() {
  const int selected = ListBox_Timer->ItemIndex();
  if (selected >= 0)
    ListBox_Timer->Delete(selected);
  BitBtn_SaveClick();
}

void TForm_Timer2::BitBtn_FilesClick() {
  const std::optional<Bytes> chosen = OpenFileDialog(*this, fileFilter_, "Def", lastChosenFile_);
  if (!chosen)
    return;
  lastChosenFile_ = *chosen;
  Edit_Fname->SetText(*chosen);
}

void TForm_Timer2::BitBtn_NGClick() {
  Close();
}

void TForm_Timer2::K1Click() {
  Application::Instance().CreateForm(Form_Help);
  Form_Help->SetOwner(*this);
  Form_Help->ShowModal();
}
