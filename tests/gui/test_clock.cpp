// The clock window, start-up and the About box, as a user meets them.
#include "Driver.h"
#include "EditorFixture.h"
#include "platform/ui/Application.h"
#include "shell/Startup.h"
#include "windows/Config.h"
#include "windows/Files.h"
#include "windows/Version.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace driver;
using platform::ui::FormRef;

namespace {

// "hh:mm:ss", two digits each.
bool LooksLikeTime(const Bytes &text) {
  if (text.size() != 8)
    return false;
  for (size_t i = 0; i < 8; ++i)
    if (i % 3 == 2 ? text[i] != ':' : text[i] < '0' || text[i] > '9')
      return false;
  return true;
}

// The tests run in order, on the forms start-up made in a folder of their own.
class ClockTest : public ::testing::Test {
protected:
  static TempDir *dir_;
  static std::filesystem::path startDir_;

  static void SetUpTestSuite() {
    // The clock takes the folder it starts in as the definition file's home.
    dir_ = new TempDir();
    startDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_->Path());
    CreateForms(platform::ui::Application::Instance());
  }
  static void TearDownTestSuite() {
    std::filesystem::current_path(startDir_);
    delete dir_;
  }

  // Opens an editor by double-clicking the clock (or as `open` does), runs
  // check while it is shown, then closes it.
  static void WithEditorOpen(
      const std::function<void(TForm_Timer2 *)> &check,
      const std::function<void()> &open = [] { DoubleClick(*Form_Timer1->Panel_Time); }) {
    bool ran = false;
    RunSoon([&] {
      EXPECT_TRUE(WaitFor([] { return ActiveModalForm() != nullptr; }));
      auto *editor = dynamic_cast<TForm_Timer2 *>(ActiveModalForm());
      ASSERT_NE(editor, nullptr);
      FormRef<TForm_Timer2> alive = editor;
      check(editor);
      ran = true;
      if (alive && alive->Visible())
        alive->Close();
    });
    open();
    EXPECT_TRUE(ran);
  }
};

TempDir *ClockTest::dir_ = nullptr;
std::filesystem::path ClockTest::startDir_;

TEST_F(ClockTest, StartUpMakesFiveHiddenWindowsInOrder) {
  ASSERT_TRUE(Form_Timer1 && Form_Timer2 && Form_Files && Form_Help && Form1);
  for (platform::ui::Form *form : std::initializer_list<platform::ui::Form *>{
           Form_Timer1, Form_Timer2, Form_Files, Form_Help, Form1})
    EXPECT_FALSE(form->Visible());
  EXPECT_EQ(DefFile, dir_->FilePath("SetKolvo.def"));
  EXPECT_EQ(Form_Timer1->Caption(), "時計");
  EXPECT_EQ(Form_Timer1->Panel_Time->Caption(), Bytes());
  // The hidden windows make their controls only once the clock is on screen.
  EXPECT_TRUE(Form_Timer2->Panel_Time == nullptr && Form_Help->BitBtn_OK == nullptr &&
              Form1->CheckBox1 == nullptr);
}

TEST_F(ClockTest, ShowingTheClockLoadsTheTableBeforeTheFirstTick) {
  const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
  ASSERT_TRUE(WriteAll(dir_->FilePath("SetKolvo.def"), a + "\r\n" + a + "\r\n"));
  Form_Timer1->Show();
  EXPECT_EQ(Form_Timer1->Schedule.Table.NextIndex, 3);
  const Rect window = WindowRect(*Form_Timer1);
  EXPECT_EQ(window.width, 190);
  EXPECT_EQ(window.height, 62);
  EXPECT_EQ(Form_Timer1->Panel_Time->Bounds(), (Rect{0, 0, 190, 60}));
  EXPECT_TRUE(WaitFor([] { return LooksLikeTime(Form_Timer1->Panel_Time->Caption()); }));
  EXPECT_TRUE(WaitFor([] {
    return Form_Timer2->Panel_Time != nullptr && Form_Help->BitBtn_OK != nullptr &&
           Form1->CheckBox1 != nullptr;
  }));
  // The hidden editor shows the same time as the clock.
  EXPECT_EQ(Form_Timer2->Panel_Time->Caption(), Form_Timer1->Panel_Time->Caption());
  // Only the clock is visible.
  EXPECT_EQ(VisibleWindows(), 1);
}

TEST_F(ClockTest, TheDefinitionFileStaysWhereTheProgramStarted) {
  const Bytes before = DefFile;
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  Form_Timer1->LoadData();
  EXPECT_EQ(DefFile, before);
  std::filesystem::current_path(dir_->Path());
}

TEST_F(ClockTest, DoubleClickOpensANewModalEditorThatShowsTheTime) {
  TForm_Timer2 *startupEditor = Form_Timer2;
  FormRef<TForm_Timer2> first;
  WithEditorOpen([&](TForm_Timer2 *editor) {
    first = editor;
    EXPECT_NE(editor, startupEditor);
    EXPECT_EQ(Form_Timer2.get(), editor);
    EXPECT_EQ(editor->PR_FName, DefFile);
    EXPECT_EQ(editor->Caption(), "実行詳細設定");
    EXPECT_TRUE(WaitFor([&] { return LooksLikeTime(editor->Panel_Time->Caption()); }));
    // The clock underneath takes no input while the editor is open.
    EXPECT_EQ(ActiveModalForm(), editor);
  });
  EXPECT_TRUE(WaitFor([&] { return first.isNull(); }));
  EXPECT_EQ(Form_Timer2.get(), nullptr);
  // The start-up editor lives on, hidden, with its timer running.
  EXPECT_FALSE(startupEditor->Visible());
  EXPECT_TRUE(startupEditor->Timer1->Enabled());
  // Ticks go on without writing to the freed editor.
  const Bytes shown = Form_Timer1->Panel_Time->Caption();
  EXPECT_TRUE(WaitFor([&] { return Form_Timer1->Panel_Time->Caption() != shown; }));
}

TEST_F(ClockTest, ReturnOnTheClockOpensTheEditor) {
  for (const KeyName key : {KeyName::Return, KeyName::Enter}) {
    SCOPED_TRACE(key == KeyName::Return ? "Return" : "Enter");
    ASSERT_TRUE(Activate(*Form_Timer1));
    FormRef<TForm_Timer2> opened;
    WithEditorOpen(
        [&](TForm_Timer2 *editor) {
          opened = editor;
          EXPECT_EQ(Form_Timer2.get(), editor);
          EXPECT_EQ(editor->PR_FName, DefFile);
          EXPECT_TRUE(editor->Visible());
        },
        // To the clock's window, as the keyboard sends it.
        [key] { PressKeyOnWindow(*Form_Timer1, key); });
    EXPECT_TRUE(WaitFor([&] { return opened.isNull(); }));
  }
  // Other keys open nothing (an editor would open, modally, inside the key's
  // handling, and the guard would close and count it).
  NoModalGuard none;
  ASSERT_TRUE(Activate(*Form_Timer1));
  for (const KeyName other : {KeyName::Space, KeyName::Escape, KeyName::A})
    PressKeyOnWindow(*Form_Timer1, other);
  EXPECT_EQ(none.Count(), 0);
}

TEST_F(ClockTest, ASecondEditorStartsFresh) {
  WithEditorOpen([](TForm_Timer2 *editor) {
    TypeKeys(*editor->Edit_Fname, "unsaved");
    EXPECT_EQ(editor->ListBox_Timer->Count(), 3);
    ModalAnswer ask(ModalAnswer::Press("いいえ"));
    editor->Close();
    EXPECT_TRUE(ask.Answered());
  });
  WithEditorOpen([](TForm_Timer2 *editor) {
    EXPECT_EQ(editor->ListBox_Timer->Count(), 2);
    EXPECT_EQ(editor->ListBox_Timer->ItemIndex(), -1);
    EXPECT_EQ(editor->Edit_Fname->Text(), Bytes());
  });
}

// The About box made hidden at start-up, shown after all: its labels are as
// large as their texts, as in every box the Help command opens.
TEST_F(ClockTest, StartUpAboutBoxShownHasItsLayout) {
  FormRef<TForm_Help> help = Form_Help;
  ASSERT_TRUE(help && !help->Visible());
  help->Show();
  ASSERT_TRUE(WaitExposed(*help));
  const std::pair<const char *, Rect> layout[] = {
      {"Image1", {8, 8, 32, 32}},       {"Label1", {56, 8, 188, 17}},
      {"Label3", {67, 36, 130, 15}},    {"Label2", {24, 64, 273, 15}},
      {"Label4", {64, 88, 150, 15}},    {"Label5", {24, 112, 260, 15}},
      {"BitBtn_OK", {224, 32, 75, 25}},
  };
  const Rect window = WindowRect(*help);
  EXPECT_EQ(window.width, 306);
  EXPECT_EQ(window.height, 135);
  for (const auto &[name, rect] : layout)
    EXPECT_EQ(PartRect(*help, name), rect) << name;
  help->Close();
  EXPECT_TRUE(WaitFor([&] { return help.isNull(); }));
}

TEST_F(ClockTest, AboutBoxOpensCentredAndClosesWithEnterOnly) {
  WithEditorOpen([](TForm_Timer2 *editor) {
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      FormRef<TForm_Help> box;
      bool checked = false;
      ModalAnswer about([&](Modal &modal) {
        auto *help = dynamic_cast<TForm_Help *>(modal.form);
        ASSERT_NE(help, nullptr);
        box = help;
        EXPECT_EQ(Form_Help.get(), help);
        // A dialog of the editor, opened once the menu has gone.
        EXPECT_TRUE(IsDialogOf(*help, *editor));
        EXPECT_FALSE(MenuOpen());
        EXPECT_EQ(help->Caption(), "バージョン情報");
        const Rect window = WindowRect(*help);
        EXPECT_EQ(window.width, 306);
        EXPECT_EQ(window.height, 135);
        const Point off = OffCentre(*help);
        EXPECT_LE(std::abs(off.x), 2);
        EXPECT_LE(std::abs(off.y), 2);
        EXPECT_EQ(help->Label1->Caption(), "Ｐｌａｎｄｒｅｌ Ver 1.02");
        EXPECT_EQ(help->Label3->Caption(), "１９９７／０８／１２");
        EXPECT_FALSE(help->Image1->Empty());
        PressKey(*help->BitBtn_OK, KeyName::Escape);
        EXPECT_TRUE(help->Visible());
        PressKey(*help->BitBtn_OK, KeyName::Return);
        checked = true;
      });
      // Chosen from the open menu, as a user does.
      ChooseMenuItem(*editor, "Index1", "K1");
      EXPECT_TRUE(WaitFor([&] { return checked; }));
      EXPECT_TRUE(WaitFor([&] { return box.isNull(); }));
      EXPECT_EQ(Form_Help.get(), nullptr);
    }
    EXPECT_TRUE(editor->Visible());
  });
}

// A line the clock cannot read fails the check every minute. Its box opens,
// and while it stays open the minutes that fail again pile no other box on it.
TEST_F(ClockTest, AnUnreadableLineKeepsOneBoxOpenAsMinutesPass) {
  const std::string def = dir_->FilePath("SetKolvo.def");
  const Bytes kept = ReadAll(def);
  ASSERT_TRUE(
      WriteAll(def, Line("26/01/01", "26/12/31", "23:59", "毎日", "/bin/true") + "\r\n\r\n"));
  Form_Timer1->LoadData();
  platform::DateTime now = kEditorNow;
  Form_Timer1->ReadClock = [&now] { return now; };
  BoxCounter boxes;
  int shownWhileOpen = 0;
  ModalAnswer answer([&](Modal &box) {
    for (int minute = 5; minute <= 8; ++minute) {
      now.minute = minute;
      // Failing here would leave the box open: the comparison comes after.
      if (!WaitFor([&] { return Form_Timer1->Panel_Time->Caption() == core::TimeText(now); }))
        break;
    }
    Wait(50);
    shownWhileOpen = Form_Timer1->Panel_Time->Caption() == "10:08:30" ? boxes.Shown() : -1;
    box.Press(box.buttons.empty() ? "OK" : box.buttons.front());
  });
  EXPECT_TRUE(answer.Wait());
  // The file mended and the real clock back before any other box comes.
  ASSERT_TRUE(WriteAll(def, kept));
  Form_Timer1->LoadData();
  Form_Timer1->ReadClock = platform::LocalNow;
  Wait(50);
  EXPECT_EQ(shownWhileOpen, 1);
}

TEST_F(ClockTest, IdleFormsStayHidden) {
  EXPECT_EQ(Form1->Caption(), "詳細情報設定");
  EXPECT_TRUE(!Form1->CheckBox1->Checked() && !Form1->CheckBox2->Checked());
  EXPECT_EQ(Form_Files->Caption(), "Form_Files");
  EXPECT_EQ(Form_Files->OpenDialog1.DefaultExt, "bat");
  EXPECT_TRUE(!Form1->Visible() && !Form_Files->Visible());
}

} // namespace

int main(int argc, char **argv) {
  platform::ui::Application app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
