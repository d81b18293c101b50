// The schedule editor driven as a user drives it: clicks, keys, spin arrows.
#include "Driver.h"
#include "EditorFixture.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using namespace driver;
using platform::ui::Application;

namespace {

// Fixture giving each test its own temporary directory and definition file, and holding the editor
// the test opens. Tests that loop over cases call TearDown by hand between cases. That is harmless
// because TearDown clears editor_, and std::filesystem::remove returns false rather than failing
// when the file is already gone.
class EditorTest : public ::testing::Test {
protected:
  // Lives as long as the test, so every file written under it disappears with the test.
  TempDir dir_;
  std::string defPath_;
  // Stays null until OpenOn; whatever is non-null here when TearDown runs is hidden and deleted
  // there.
  TForm_Timer2 *editor_ = nullptr;

  void SetUp() override {
    ASSERT_TRUE(dir_.Valid());
    defPath_ = dir_.FilePath("SetKolvo.def");
    // Points the program's global definition path at this test's file, so no test reads or writes
    // another's file.
    DefFile = defPath_;
  }

  void TearDown() override {
    // Tests that see the editor close and be released set editor_ to null themselves, so it is not
    // deleted a second time here.
    if (editor_ != nullptr) {
      editor_->Hide();
      delete editor_;
    }
    editor_ = nullptr;
    // Restores an owner-writable mode after tests that set 0400 or 0666, before the file is
    // removed.
    chmod(defPath_.c_str(), 0600);
    std::filesystem::remove(defPath_);
  }

  // Makes an editor on path as the clock makes it, so that the application
  // object owns it, and shows it.
  void OpenOn(const std::string &path) {
    editor_ = Application::Instance().CreateForm(Form_Timer2);
    // Saves and closes reach the clock's schedule table through this link; the save and close
    // tests check Schedule.Table.NextIndex.
    editor_->Clock = Form_Timer1;
    // Some fixtures hold dates the tick cannot read; its error box would
    // come at the next minute, in the middle of some other test.
    editor_->Timer1->SetEnabled(false);
    // Must be set before Show, because the file is read while the window is shown: the open-error
    // tests expect their box during the call to Open.
    editor_->PR_FName = path;
    editor_->Show();
  }

  // Opens a fresh editor on the given file content (or on no file at all).
  void Open(const Bytes *content) {
    // A null pointer means no file at all; an empty Bytes still writes an empty file, which opens
    // without an error box.
    if (content != nullptr) {
      ASSERT_TRUE(WriteAll(defPath_, *content));
    } else {
      std::filesystem::remove(defPath_);
    }
    OpenOn(defPath_);
    // Waiting until the window is on screen lets tests read layout, text and focus at once.
    ASSERT_TRUE(WaitExposed(*editor_));
  }
  void Open(const Bytes &content) { Open(&content); }

  // What an error box said, and it is closed.
  static ModalAnswer::Action ExpectBox(const std::string &text) {
    // The action answers the box and closes it, so the call that raised it can return and the test
    // goes on.
    return [text](Modal &box) {
      EXPECT_EQ(box.form, nullptr);
      EXPECT_EQ(box.text, text);
      box.Close();
    };
  }
};

// Lines are sorted by their bytes. The trailing "\r\n\r\n" leaves one empty line, which sorts
// first. The fields then show the fixed clock time 10:04 and today's date. The bars run backwards:
// position is 23 minus the hour and 59 minus the minute, so 10 gives 13 and 04 gives 55.
TEST_F(EditorTest, OpensWithSortedLinesAndResetFields) {
  const Bytes b = Line("26/12/20", "26/12/31", "09:30", "月曜", "/bin/b");
  const Bytes a = Line("26/01/01", "26/12/31", "23:59", "毎日", "/bin/a");
  Open(b + "\r\n" + a + "\r\n\r\n");
  ListBox *list = editor_->ListBox_Timer;
  EXPECT_EQ(list->Lines(), (std::vector<Bytes>{"", a, b}));
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_EQ(editor_->MaskEdit_From->Text(), Today());
  EXPECT_EQ(editor_->MaskEdit_To->Text(), Today());
  EXPECT_EQ(editor_->Edit_hh->Text(), Bytes("10"));
  EXPECT_EQ(editor_->Edit_mm->Text(), Bytes("04"));
  EXPECT_EQ(editor_->ScrollBar_hh->Position(), 23 - 10);
  EXPECT_EQ(editor_->ScrollBar_mm->Position(), 59 - 4);
  EXPECT_EQ(editor_->ComboBox_Week->ItemIndex(), 0);
  EXPECT_EQ(editor_->ComboBox_Week->Text(), Cp932("毎日"));
  EXPECT_EQ(editor_->Edit_Fname->Text(), Bytes());
  EXPECT_EQ(editor_->Loading, 0);
}

// What the user sees of an opened editor: the window's size, every control
// at its place and in its font, each label as large as its text. What is
// worked out only when the window is first shown must come out as here.
TEST_F(EditorTest, OpenedEditorHasItsLayout) {
  // An empty file rather than a missing one, so no error box comes before the layout is measured.
  Open(Bytes());
  // Each rect is x, y, width, height. The client area starts at y 18, below the 18-pixel menu bar.
  const std::pair<const char *, Rect> layout[] = {
      {"MainMenu1", {0, 0, 723, 18}},       {"client", {0, 18, 723, 474}},
      {"Panel_Time", {19, 60, 191, 60}},    {"BitBtn_New", {400, 26, 75, 25}},
      {"BitBtn_NG", {640, 26, 75, 26}},     {"Panel_Disp1", {19, 35, 191, 25}},
      {"Label1", {502, 100, 12, 13}},       {"Label2", {575, 101, 12, 13}},
      {"ComboBox_Week", {605, 94, 68, 24}}, {"Label3", {244, 74, 48, 13}},
      {"Label4", {335, 98, 12, 13}},        {"MaskEdit_From", {252, 94, 76, 24}},
      {"MaskEdit_To", {358, 94, 74, 24}},   {"Label5", {598, 74, 48, 13}},
      {"Label6", {447, 75, 48, 13}},        {"Edit_hh", {453, 94, 33, 24}},
      {"ScrollBar_hh", {486, 94, 15, 24}},  {"Edit_mm", {522, 94, 33, 24}},
      {"ScrollBar_mm", {556, 94, 15, 24}},  {"BitBtn_Files", {640, 146, 75, 25}},
      {"BitBtn_Del", {480, 26, 75, 26}},    {"Label7", {22, 130, 84, 13}},
      {"Edit_Fname", {18, 146, 615, 24}},   {"Label8", {18, 178, 36, 13}},
      {"Label10", {96, 178, 24, 13}},       {"Label12", {168, 178, 24, 13}},
      {"Label11", {216, 178, 24, 13}},      {"Label9", {18, 194, 48, 13}},
      {"Label13", {168, 194, 24, 13}},      {"Label15", {216, 194, 24, 13}},
      {"Label14", {288, 194, 84, 13}},      {"ListBox_Timer", {16, 210, 689, 273}},
      {"BitBtn_Save", {560, 26, 75, 25}},
  };
  const Rect window = WindowRect(*editor_);
  EXPECT_EQ(window.width, 723);
  // The window's height is the client's 474 plus the menu's 18, that is 492.
  EXPECT_EQ(window.height, 474 + 18);
  // Streaming the name makes a failing entry say which control it was.
  for (const auto &[name, rect] : layout)
    EXPECT_EQ(PartRect(*editor_, name), rect) << name;
  const std::string gothic = "ＭＳ Ｐゴシック", mincho = "ＭＳ Ｐ明朝";
  const std::tuple<const char *, std::string, int> fonts[] = {
      {"MainMenu1", gothic, 12},   {"Label7", gothic, 12},        {"Panel_Disp1", gothic, 12},
      {"Panel_Time", mincho, 48},  {"ComboBox_Week", gothic, 16}, {"MaskEdit_From", gothic, 16},
      {"MaskEdit_To", gothic, 16}, {"Edit_hh", gothic, 16},       {"Edit_mm", gothic, 16},
      {"Edit_Fname", mincho, 16},  {"ListBox_Timer", mincho, 16},
  };
  for (const auto &[name, face, size] : fonts)
    EXPECT_EQ(PartFont(*editor_, name), (Font{face, size})) << name;
}

// Clicking a row fills every field from that line's columns. The hour bar shows 23 minus 18, that
// is 5. The week box is at index 7 for this line and at index 5 for the other.
TEST_F(EditorTest, SelectingFillsFieldsAndChangesNothing) {
  const Bytes a = Line("26/01/01", "26/06/30", "07:05", "金曜", "/opt/run me.sh");
  const Bytes b = Line("26/07/01", "26/12/31", "18:45", "日曜", "/bin/true");
  Open(a + "\r\n" + b + "\r\n");
  ClickRow(*editor_->ListBox_Timer, 1);
  EXPECT_EQ(editor_->ListBox_Timer->ItemIndex(), 1);
  EXPECT_EQ(editor_->MaskEdit_From->Text(), Bytes("26/07/01"));
  EXPECT_EQ(editor_->MaskEdit_To->Text(), Bytes("26/12/31"));
  EXPECT_EQ(editor_->Edit_hh->Text(), Bytes("18"));
  EXPECT_EQ(editor_->Edit_mm->Text(), Bytes("45"));
  EXPECT_EQ(editor_->ScrollBar_hh->Position(), 5);
  EXPECT_EQ(editor_->ComboBox_Week->ItemIndex(), 7);
  EXPECT_EQ(editor_->Edit_Fname->Text(), Bytes("/bin/true"));
  // Moving on to the other line with the keyboard loses nothing either.
  PressKey(*editor_->ListBox_Timer, KeyName::Up);
  EXPECT_EQ(editor_->ListBox_Timer->ItemIndex(), 0);
  EXPECT_EQ(editor_->Edit_Fname->Text(), Bytes("/opt/run me.sh"));
  EXPECT_EQ(editor_->ComboBox_Week->ItemIndex(), 5);
  // Both lines are byte for byte as loaded, so filling the fields wrote nothing back.
  EXPECT_EQ(editor_->ListBox_Timer->Lines(), (std::vector<Bytes>{a, b}));
}

// With no row selected, the first field edit adds a new line and selects it. Two keystrokes must
// still give one new line, hence the count of 2.
TEST_F(EditorTest, TypingWithNoLineSelectedAddsExactlyOneLine) {
  const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
  Open(a + "\r\n");
  editor_->MaskEdit_From->SetFocus();
  // The cursor at 0 makes "01" overwrite the year digits. For example, a Today() of "26/12/16"
  // becomes "01/12/16", which equals "01" followed by Today().substr(2).
  SetCursor(*editor_->MaskEdit_From, 0);
  TypeKeys(*editor_->MaskEdit_From, "01");
  ListBox *list = editor_->ListBox_Timer;
  ASSERT_EQ(list->Count(), 2);
  const Bytes added = list->Line(list->ItemIndex());
  EXPECT_EQ(added.substr(0, 8), "01" + Today().substr(2));
  EXPECT_EQ(editor_->MaskEdit_From->Text(), added.substr(0, 8));
}

// Position 3 is the month's first digit in "26/01/01", so typing "09" gives "26/09/01". That sorts
// after b's "26/05/01", and the selection follows the moved line to index 1.
TEST_F(EditorTest, ChangedLineMovesToItsSortPlaceAndStaysSelected) {
  const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
  const Bytes b = Line("26/05/01", "26/12/31", "12:00", "毎日", "/bin/b");
  Open(a + "\r\n" + b + "\r\n");
  ClickRow(*editor_->ListBox_Timer, 0);
  editor_->MaskEdit_From->SetFocus();
  SetCursor(*editor_->MaskEdit_From, 3);
  TypeKeys(*editor_->MaskEdit_From, "09");
  ListBox *list = editor_->ListBox_Timer;
  const Bytes moved = Line("26/09/01", "26/12/31", "12:00", "毎日", "/bin/a");
  EXPECT_EQ(list->Lines(), (std::vector<Bytes>{b, moved}));
  EXPECT_EQ(list->ItemIndex(), 1);
}

TEST_F(EditorTest, WeekdayChoiceWritesTheItemsWord) {
  const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
  Open(a + "\r\n");
  ClickRow(*editor_->ListBox_Timer, 0);
  ComboBox *box = editor_->ComboBox_Week;
  // Item 2 of the week box puts its word into the selected line at once.
  ChooseItem(*box, 2);
  EXPECT_EQ(editor_->ListBox_Timer->Line(0),
            Line("26/01/01", "26/12/31", "12:00", "火曜", "/bin/a"));
  // Typing a text that is no word leaves the chosen word in the line.
  SelectAllText(*box);
  // A typed text matching no item leaves the last chosen word in the line.
  TypeKeys(*box, "xx");
  EXPECT_EQ(editor_->ListBox_Timer->Line(0),
            Line("26/01/01", "26/12/31", "12:00", "火曜", "/bin/a"));
}

// Each case reopens the editor on a one-line file, steps one bar by one arrow, and checks that the
// line is recomposed in place. At 23, 00 and 59 the time must not wrap.
TEST_F(EditorTest, SpinBarsMoveTheTimeAndStopAtTheirEnds) {
  struct Case {
    const char *name, *time;
    bool hour;
    Spin spin;
    const char *expected;
  };
  const Case cases[] = {
      {"hour up", "10:30", true, Spin::Up, "11:30"},
      {"hour down", "10:30", true, Spin::Down, "09:30"},
      {"minute up", "10:30", false, Spin::Up, "10:31"},
      {"hour up at 23", "23:30", true, Spin::Up, "23:30"},
      {"hour down at 00", "00:30", true, Spin::Down, "00:30"},
      {"minute up at 59", "10:59", false, Spin::Up, "10:59"},
      {"minute down at 00", "10:00", false, Spin::Down, "10:00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous case's editor and file, so each case starts from a fresh open.
    TearDown();
    Open(Line("26/01/01", "26/12/31", c.time, "毎日", "/bin/a") + "\r\n");
    ClickRow(*editor_->ListBox_Timer, 0);
    // Spinning up raises the shown value even though it lowers the bar's position, since the
    // position is 23 minus the hour or 59 minus the minute.
    Step(c.hour ? *editor_->ScrollBar_hh : *editor_->ScrollBar_mm, c.spin);
    EXPECT_EQ(editor_->ListBox_Timer->Count(), 1);
    EXPECT_EQ(editor_->ListBox_Timer->Line(0),
              Line("26/01/01", "26/12/31", c.expected, "毎日", "/bin/a"));
    EXPECT_EQ(editor_->ListBox_Timer->ItemIndex(), 0);
  }
}

// An hour of 99 would ask for position 23 minus 99, that is -76. The bar holds it at 0, which
// reads back as 23.
TEST_F(EditorTest, HourBytesOutOfRangeShowAsTheBarsEnd) {
  const Bytes odd = Line("26/01/01", "26/12/31", "99:05", "毎日", "/bin/a");
  Open(odd + "\r\n");
  ClickRow(*editor_->ListBox_Timer, 0);
  // The bar stood at the clock's hour (10); 99 moves it to its top, shown as 23.
  EXPECT_EQ(editor_->Edit_hh->Text(), Bytes("23"));
  EXPECT_EQ(editor_->ScrollBar_hh->Position(), 0);
  // The line itself keeps its bytes until a field change recomposes it.
  EXPECT_EQ(editor_->ListBox_Timer->Line(0), odd);
}

TEST_F(EditorTest, UnreadableTimeBytesShowTheConversionError) {
  const Bytes odd = Line("26/01/01", "26/12/31", "ab:05", "毎日", "/bin/a");
  Open(odd + "\r\n");
  // The answerer is armed before the click, since the box is raised while the row is being filled.
  ModalAnswer box(ExpectBox("'ab' は整数ではありません."));
  ClickRow(*editor_->ListBox_Timer, 0);
  EXPECT_TRUE(box.Wait());
  // The filling went on past the failing field.
  EXPECT_EQ(editor_->Edit_hh->Text(), Bytes("ab"));
  EXPECT_EQ(editor_->Edit_Fname->Text(), Bytes("/bin/a"));
  // Loading is back at 0 after the error, so later field edits are handled as usual.
  EXPECT_EQ(editor_->Loading, 0);
}

// A file separated by a bare "\n" and a bare "\r" still reads as two lines. Saving writes them in
// list order with "\r\n" after each, clears the selection and resets the fields.
TEST_F(EditorTest, SaveWritesListOrderWithCrLfAndResets) {
  const Bytes b = Line("26/05/01", "26/12/31", "12:00", "毎日", "/bin/b");
  const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "");
  Open(b + "\n" + a + "\r");
  ClickRow(*editor_->ListBox_Timer, 0);
  Click(*editor_->BitBtn_Save);
  EXPECT_EQ(ReadAll(defPath_), a + "\r\n" + b + "\r\n");
  EXPECT_EQ(editor_->ListBox_Timer->ItemIndex(), -1);
  EXPECT_EQ(editor_->Edit_Fname->Text(), Bytes());
  EXPECT_EQ(editor_->MaskEdit_From->Text(), Today());
  // The clock's table follows the file.
  EXPECT_EQ(Form_Timer1->Schedule.Table.NextIndex, 3);
}

// Bytes that form no valid text, and a 5000-byte program name, both come back unchanged. Only the
// order changes, from the sort by bytes.
TEST_F(EditorTest, SaveKeepsUntouchedBytesAndLongLines) {
  const Bytes odd = std::string("\x81\xff\x1a junk", 8);
  const Bytes longLine = Line("26/01/01", "26/12/31", "12:00", "毎日", std::string(5000, 'x'));
  Open(odd + "\r\n" + longLine + "\r\n");
  Click(*editor_->BitBtn_Save);
  EXPECT_EQ(ReadAll(defPath_), longLine + "\r\n" + odd + "\r\n");
}

// The string constructors with an explicit length keep the embedded nul bytes. The count of 3
// shows that no line after a nul is lost. The nul-only line sorts first because its only byte is
// zero.
TEST_F(EditorTest, SaveKeepsLinesWithNulBytesAndThoseAfterThem) {
  const Bytes withNul = Line("26/01/01", "26/12/31", "12:00", "毎日", std::string("/bin/a\0b", 8));
  const Bytes nulOnly = std::string(1, '\0');
  const Bytes later = Line("26/05/01", "26/12/31", "12:00", "毎日", "/bin/c");
  Open(withNul + "\r\n" + nulOnly + "\r\n" + later + "\r\n");
  EXPECT_EQ(editor_->ListBox_Timer->Count(), 3);
  ClickRow(*editor_->ListBox_Timer, 1); // selecting the line changes nothing of it
  EXPECT_EQ(editor_->Edit_Fname->Text(), std::string("/bin/a\0b", 8));
  Click(*editor_->BitBtn_Save);
  EXPECT_EQ(ReadAll(defPath_), nulOnly + "\r\n" + withNul + "\r\n" + later + "\r\n");
}

// Pressing New with nothing changed first saves, which here only turns the "\n" ending into
// "\r\n". It then adds a line with today's date in both date columns, each 8 bytes followed by two
// spaces, giving the first 20 bytes. The time in bytes 20 to 24 is not compared. From byte 25 come
// two spaces, the default week word and padding, with no program name.
TEST_F(EditorTest, AddWithNoChangesSavesThenAddsTodaysLine) {
  const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
  Open(a + "\n");
  Click(*editor_->BitBtn_New);
  EXPECT_EQ(ReadAll(defPath_), a + "\r\n");
  ListBox *list = editor_->ListBox_Timer;
  ASSERT_EQ(list->Count(), 2);
  const Bytes added = list->Line(list->ItemIndex());
  EXPECT_EQ(added.substr(0, 20), Today() + "  " + Today() + "  ");
  EXPECT_EQ(added.substr(25), "  " + Cp932("毎日") + "        ");
}

// Delete with no row selected only saves, which adds the missing "\r\n" after b. With row 0
// selected it removes a and saves.
TEST_F(EditorTest, DeleteRemovesTheSelectedLineOrJustSaves) {
  const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
  const Bytes b = Line("26/05/01", "26/12/31", "12:00", "毎日", "/bin/b");
  Open(a + "\r\n" + b);
  Click(*editor_->BitBtn_Del);
  EXPECT_EQ(ReadAll(defPath_), a + "\r\n" + b + "\r\n");
  ClickRow(*editor_->ListBox_Timer, 0);
  Click(*editor_->BitBtn_Del);
  EXPECT_EQ(ReadAll(defPath_), b + "\r\n");
  EXPECT_EQ(editor_->ListBox_Timer->Lines(), (std::vector<Bytes>{b}));
}

TEST_F(EditorTest, SaveThatCannotCreateTheFileKeepsEverything) {
  const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
  Open(a + "\r\n");
  ClickRow(*editor_->ListBox_Timer, 0);
  // The cursor was at the end of the name, so the typed "x" makes "/bin/ax" in the selected line.
  TypeKeys(*editor_->Edit_Fname, "x");
  // A folder that does not exist stands for a file that cannot be made.
  const std::string missing = dir_.FilePath("gone/SetKolvo.def");
  editor_->PR_FName = missing;
  ModalAnswer box(ExpectBox("ﾌｧｲﾙ " + missing + " を作成できません."));
  Click(*editor_->BitBtn_New);
  // New saves before it adds. When the save cannot create the file, no line is added, the edit
  // stays in the list, and the old file keeps its bytes.
  EXPECT_TRUE(box.Answered());
  // No line was added and the edit is still there.
  EXPECT_EQ(editor_->ListBox_Timer->Lines(),
            (std::vector<Bytes>{Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/ax")}));
  EXPECT_EQ(ReadAll(defPath_), a + "\r\n");
}

TEST_F(EditorTest, SaveOnAReadOnlyFileRefusesAndKeepsIt) {
  // Root is not held back by mode bits, so the file would be written anyway.
  if (geteuid() == 0)
    GTEST_SKIP() << "root may write any file";
  const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
  Open(a + "\r\n");
  chmod(defPath_.c_str(), 0400);
  // Any box the save raises is answered with OK; its text is not checked.
  ModalAnswer box(ModalAnswer::Press("OK"));
  Click(*editor_->BitBtn_Del);
  EXPECT_TRUE(box.Answered());
  EXPECT_EQ(ReadAll(defPath_), a + "\r\n");
}

TEST_F(EditorTest, SaveOnAFullDiskKeepsTheOldFile) {
  // Mounting tmpfs needs root.
  if (geteuid() != 0)
    GTEST_SKIP() << "mounting a small file system needs root";
  TempDir mnt;
  // A 64 KiB tmpfs is far below 40 lines of about 4000 bytes each, roughly 160000 bytes.
  if (mount("plandrel-test", mnt.Path().c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs mount here";
  const std::string path = mnt.FilePath("SetKolvo.def");
  const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
  ASSERT_TRUE(WriteAll(path, a + "\r\n"));
  OpenOn(path);
  // Far more lines than the small disk can hold.
  for (int i = 0; i < 40; ++i)
    editor_->ListBox_Timer->Add(
        Line("26/01/01", "26/12/31", "12:00", "毎日", std::string(4000, 'a' + i % 26)));
  {
    ModalAnswer box(ExpectBox("ｽﾄﾘｰﾑへの書き込みｴﾗｰ."));
    Click(*editor_->BitBtn_Save);
    EXPECT_TRUE(box.Answered());
  }
  // After the failed write, the file still holds its one old line, and the directory listing below
  // shows that no other file was left in the mount.
  EXPECT_EQ(ReadAll(path), a + "\r\n");
  std::vector<std::string> files;
  for (const auto &entry : std::filesystem::directory_iterator(mnt.Path()))
    files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"SetKolvo.def"});
  // The editor is freed and the file system unmounted here, before mnt leaves scope and removes
  // its directory.
  editor_->Hide();
  delete editor_;
  editor_ = nullptr;
  umount(mnt.Path().c_str());
}

TEST_F(EditorTest, OpeningWithoutAFileShowsTheOpenError) {
  // The box comes while Open shows the window, so the answerer is armed first.
  ModalAnswer box(ExpectBox("ﾌｧｲﾙ " + defPath_ + " は開けません."));
  Open(nullptr);
  EXPECT_TRUE(box.Wait());
  EXPECT_EQ(editor_->ListBox_Timer->Count(), 0);
  EXPECT_EQ(editor_->Loading, 0);
}

TEST_F(EditorTest, FileOthersCouldHaveWrittenIsNeitherShownNorSaved) {
  // Its lines would run as this user; a save through another user's link
  // would overwrite whatever file of the user's it points at.
  const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a") + "\r\n";
  const std::string secret = dir_.FilePath("secret.def");
  // Each case plants a definition file another user could have written, then checks that opening
  // shows the open error and an empty list, and that saving refuses with the create error and
  // leaves the planted target unchanged.
  struct Case {
    const char *name;
    std::function<void()> plant;
    std::string kept; // the file a save would have written
  };
  std::vector<Case> cases = {{"anyone may write it",
                              [&] {
                                ASSERT_TRUE(WriteAll(defPath_, a));
                                // Mode 0666 lets any user write the file.
                                chmod(defPath_.c_str(), 0666);
                              },
                              defPath_}};
  if (geteuid() == 0) // another user's link needs root to make
    cases.push_back({"another user's link to the user's own file",
                     [&] {
                       ASSERT_TRUE(WriteAll(secret, a));
                       ASSERT_EQ(symlink(secret.c_str(), defPath_.c_str()), 0);
                       // lchown changes the owner of the link itself, not of the file it points
                       // at; 65534 is used as the other user's id and group.
                       ASSERT_EQ(lchown(defPath_.c_str(), 65534, 65534), 0);
                     },
                     secret});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.plant();
    {
      ModalAnswer openBox(ExpectBox("ﾌｧｲﾙ " + defPath_ + " は開けません."));
      OpenOn(defPath_);
      EXPECT_TRUE(openBox.Wait());
    }
    EXPECT_EQ(editor_->ListBox_Timer->Count(), 0);
    {
      ModalAnswer saveBox(ExpectBox("ﾌｧｲﾙ " + defPath_ + " を作成できません."));
      Click(*editor_->BitBtn_Save);
      EXPECT_TRUE(saveBox.Answered());
    }
    EXPECT_EQ(ReadAll(c.kept), a);
    // Clears this case's file before the next one plants its own. std::filesystem::remove deletes
    // a link itself, not the file it points at.
    TearDown();
  }
}

TEST_F(EditorTest, FileTooLargeForTheListShowsWhyAndReadsNothing) {
  // A definition file of 64 MiB and one byte (sparse: it takes no disk).
  ASSERT_TRUE(WriteAll(defPath_, Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a") + "\r\n"));
  // 64 << 20 is 67108864, so the file is 67108865 bytes long, one byte over the stated 64 MB
  // limit.
  ASSERT_EQ(truncate(defPath_.c_str(), (off_t{64} << 20) + 1), 0);
  ModalAnswer box(ExpectBox("ﾌｧｲﾙ " + defPath_ + " は大きすぎて開けません (64 MB まで)."));
  // Built by hand and stored in Form_Timer2 rather than through CreateForm; TearDown still deletes
  // it through editor_.
  editor_ = new TForm_Timer2();
  editor_->Clock = Form_Timer1;
  Form_Timer2 = editor_;
  editor_->Timer1->SetEnabled(false);
  editor_->PR_FName = defPath_;
  editor_->Show();
  EXPECT_TRUE(box.Wait());
  EXPECT_EQ(editor_->ListBox_Timer->Count(), 0);
  EXPECT_EQ(editor_->Loading, 0);
}

TEST_F(EditorTest, OpenedEditorShowsTheFocusAndKeepsTheTabOrder) {
  Open(Bytes());
  ASSERT_TRUE(Activate(*editor_));
  // The focus starts on the designed first control, and shows there before
  // any key has been pressed: Space would add a line.
  EXPECT_TRUE(WaitFor([&] { return HasFocus(*editor_->BitBtn_New); }));
  // A picture of the button while it has the focus. The next check proves the focus is drawn,
  // since the button's drawing changes once the focus leaves.
  const std::string focused = Drawn(*editor_->BitBtn_New);
  editor_->ListBox_Timer->SetFocus();
  EXPECT_TRUE(WaitFor([&] { return HasFocus(*editor_->ListBox_Timer); }));
  EXPECT_NE(Drawn(*editor_->BitBtn_New), focused);
  editor_->BitBtn_New->SetFocus();
  EXPECT_TRUE(WaitFor([&] { return HasFocus(*editor_->BitBtn_New); }));

  // The twelve controls in tab order, starting after BitBtn_New and ending back on it, so the
  // cycle is closed.
  Control *const order[] = {
      editor_->BitBtn_NG,    editor_->ComboBox_Week, editor_->MaskEdit_From, editor_->MaskEdit_To,
      editor_->ScrollBar_hh, editor_->ScrollBar_mm,  editor_->BitBtn_Files,  editor_->BitBtn_Del,
      editor_->Edit_Fname,   editor_->ListBox_Timer, editor_->BitBtn_Save,   editor_->BitBtn_New,
  };
  for (Control *next : order) {
    PressKeyOnWindow(*editor_, KeyName::Tab);
    EXPECT_TRUE(HasFocus(*next)) << next->Name();
  }
}

// Both keys must press whichever button has the focus: first Save, which writes the edited name,
// then Delete, which removes b.
TEST_F(EditorTest, ReturnOrEnterPressesTheFocusedButton) {
  const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
  const Bytes b = Line("26/05/01", "26/12/31", "12:00", "毎日", "/bin/b");
  const Bytes ax = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/ax");
  for (const KeyName key : {KeyName::Return, KeyName::Enter}) {
    SCOPED_TRACE(key == KeyName::Return ? "Return" : "Enter");
    TearDown();
    Open(a + "\r\n" + b + "\r\n");
    ASSERT_TRUE(Activate(*editor_));
    ClickRow(*editor_->ListBox_Timer, 0);
    TypeKeys(*editor_->Edit_Fname, "x");
    editor_->BitBtn_Save->SetFocus();
    EXPECT_TRUE(WaitFor([&] { return HasFocus(*editor_->BitBtn_Save); }));
    PressKeyOnWindow(*editor_, key);
    EXPECT_EQ(ReadAll(defPath_), ax + "\r\n" + b + "\r\n");

    ClickRow(*editor_->ListBox_Timer, 1);
    editor_->BitBtn_Del->SetFocus();
    EXPECT_TRUE(WaitFor([&] { return HasFocus(*editor_->BitBtn_Del); }));
    PressKeyOnWindow(*editor_, key);
    EXPECT_EQ(ReadAll(defPath_), ax + "\r\n");
  }
}

// The clock reads only the first 100 lines of the file. A save that leaves more must still write
// all of them, then warn once and name the lines beyond 100.
TEST_F(EditorTest, SaveTellsOfTheLinesTheClockWillNotRead) {
  struct Case {
    const char *name;
    int lines;
    const char *from;   // of the lines already in the file
    const char *action; // add: type a new line; delete: the first
    const char *told;   // what the box says; empty: no box
  };
  const Case cases[] = {
      {"100 lines", 100, "26/01/01", "", ""},
      {"99 and one added", 99, "26/01/01", "add", ""},
      // The new line is today's, so it sorts after these and becomes line 101.
      {"one added last", 100, "26/01/01", "add",
       "次の 1 行 (101 行目) は読まれず、起動しません:\n101: 26/12/16  26/12/16  10:04  "
       "毎日        /bin/new"},
      // ...and before these: an entry that was read becomes line 101.
      {"one added first pushes an old one out", 100, "27/01/01", "add",
       "次の 1 行 (101 行目) は読まれず、起動しません:\n101: 27/01/01  26/12/31  01:40  "
       "毎日        /bin/p100"},
      {"many, one deleted", 104, "26/01/01", "delete",
       "次の 3 行 (101～103 行目) は読まれず、起動しません:\n101: 26/01/01  26/12/31  01:42  "
       "毎日        /bin/p102\n102: "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    const std::string action = c.action, told = c.told;
    Bytes file;
    std::vector<Bytes> written;
    for (int k = 1; k <= c.lines; ++k) {
      // Line k gets time k/60 hours and k%60 minutes, so k = 100 gives "01:40" and k = 102 gives
      // "01:42". That makes each line, and the lines named in the box, easy to identify.
      const Bytes time = platform::Format2(k / 60) + ":" + platform::Format2(k % 60);
      written.push_back(Line(c.from, "26/12/31", time, "毎日", "/bin/p" + std::to_string(k)));
      file += written.back() + "\r\n";
    }
    Open(file);
    // Typing a name with no row selected adds today's line, as in the typing test. Its date,
    // 26/12/16, sorts after "26/01/01" but before "27/01/01".
    if (action == "add") {
      TypeKeys(*editor_->Edit_Fname, "/bin/new");
      // Read back from the list, because the added line changed the order.
      written = editor_->ListBox_Timer->Lines();
    } else if (action == "delete") {
      ClickRow(*editor_->ListBox_Timer, 0);
      written.erase(written.begin());
    }
    Modal seen;
    // One box for the whole save, never one for each line: any box after
    // the first (or any box at all, where none is due) is counted.
    std::unique_ptr<NoModalGuard> more;
    std::unique_ptr<ModalAnswer> box;
    if (told.empty())
      more = std::make_unique<NoModalGuard>();
    else
      box = std::make_unique<ModalAnswer>([&](Modal &shown) {
        seen = shown;
        shown.Press("OK");
        more = std::make_unique<NoModalGuard>();
      });
    Click(action == "delete" ? *editor_->BitBtn_Del : *editor_->BitBtn_Save);
    // Saved as designed, whatever the box says.
    Bytes expected;
    for (const Bytes &line : written)
      expected += line + "\r\n";
    EXPECT_EQ(ReadAll(defPath_), expected);
    if (box) {
      EXPECT_TRUE(box->Answered());
      // rfind with a start position of 0 matches only at the start, so this checks the text as a
      // prefix.
      EXPECT_EQ(
          seen.text.rfind("保存しました。ただし時計が読むのは最初の 100 行だけです。" + told, 0),
          0u)
          << seen.text;
      EXPECT_EQ(seen.icon, Modal::Icon::Warning);
      EXPECT_EQ(seen.caption, Application::Instance().Title());
    }
    // More is set in both branches only once the expected box has come, so a null here means the
    // warning never appeared.
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->Count(), 0);
  }
}

// What the question about unsaved edits said, and the answer pressed.
ModalAnswer::Action AnswerSaveQuestion(const std::string &answer) {
  // The save question must offer exactly three buttons. Both lists are sorted before comparing,
  // since the system decides the button order.
  return [answer](Modal &box) {
    EXPECT_EQ(box.text, "変更を保存しますか?");
    // In whatever order the system lays them out.
    std::vector<std::string> buttons = box.buttons, wanted = {"はい", "いいえ", "キャンセル"};
    std::sort(buttons.begin(), buttons.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(buttons, wanted);
    box.Press(answer);
  };
}

TEST_F(EditorTest, ClosingWithUnsavedChangesAsks) {
  struct Case {
    const char *answer;
    bool closed, saved;
  };
  const Case cases[] = {
      {"はい", true, true}, {"いいえ", true, false}, {"キャンセル", false, false}};
  const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    TearDown();
    Open(a + "\r\n");
    ClickRow(*editor_->ListBox_Timer, 0);
    TypeKeys(*editor_->Edit_Fname, "b");
    // Polled below to see when a closed editor is released.
    platform::ui::FormRef<TForm_Timer2> editor = editor_;
    {
      ModalAnswer box(AnswerSaveQuestion(c.answer));
      Click(*editor_->BitBtn_NG);
      EXPECT_TRUE(box.Answered());
    }
    EXPECT_EQ(ReadAll(defPath_),
              c.saved ? Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/ab") + "\r\n"
                      : a + "\r\n");
    if (c.closed) {
      EXPECT_TRUE(WaitFor([&] { return editor.isNull(); })); // released once closed
      EXPECT_EQ(Form_Timer2.get(), nullptr);
      // editor_ is cleared only once the form is really gone, so TearDown never deletes a released
      // form.
      if (editor.isNull())
        editor_ = nullptr;
    } else {
      EXPECT_TRUE(editor_->Visible());
    }
  }
}

// SessionEnding returns whether the session may end. Cancel refuses it. Where nobody may be asked,
// it allows the end without saving and without any question.
TEST_F(EditorTest, SessionEndAsksAboutUnsavedChanges) {
  struct Case {
    const char *name;
    bool edited, mayAsk;
    const char *answer; // empty: no question comes
    bool allowed, saved;
  };
  const Case cases[] = {
      {"yes", true, true, "はい", true, true},
      {"no", true, true, "いいえ", true, false},
      {"cancel keeps the session", true, true, "キャンセル", false, false},
      {"nothing unsaved", false, true, "", true, false},
      {"nobody may be asked", true, false, "", true, false},
  };
  const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    Open(a + "\r\n");
    if (c.edited) {
      ClickRow(*editor_->ListBox_Timer, 0);
      TypeKeys(*editor_->Edit_Fname, "b");
    }
    std::unique_ptr<ModalAnswer> box;
    std::unique_ptr<NoModalGuard> none;
    // An empty answer means no question is due; any box is then counted instead of answered.
    if (*c.answer == '\0')
      none = std::make_unique<NoModalGuard>();
    else
      box = std::make_unique<ModalAnswer>(AnswerSaveQuestion(c.answer));
    EXPECT_EQ(Application::Instance().SessionEnding(c.mayAsk), c.allowed);
    if (box) {
      EXPECT_TRUE(box->Answered());
    }
    if (none) {
      EXPECT_EQ(none->Count(), 0);
    }
    EXPECT_EQ(ReadAll(defPath_),
              c.saved ? Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/ab") + "\r\n"
                      : a + "\r\n");
    // The editor stays open either way; the session closes it, if it ends.
    EXPECT_TRUE(editor_->Visible());
    // Declining or cancelling the save keeps the unsaved edit on screen.
    if (c.edited && !c.saved) {
      EXPECT_EQ(editor_->Edit_Fname->Text(), Bytes("/bin/ab"));
    }
  }
}

TEST_F(EditorTest, ClosingWithNothingUnsavedReloadsTheClock) {
  const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
  Open(a + "\r\n");
  // Set to a wrong value first, so the 2 checked below can only come from reloading a one-line
  // file on close.
  Form_Timer1->Schedule.Table.NextIndex = 1;
  platform::ui::FormRef<TForm_Timer2> editor = editor_;
  NoModalGuard none;
  editor_->Close();
  EXPECT_TRUE(WaitFor([&] { return editor.isNull(); }));
  if (editor.isNull())
    editor_ = nullptr;
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(Form_Timer1->Schedule.Table.NextIndex, 2);
}

TEST_F(EditorTest, BrowseSetsTheChosenNameAndKeepsTheDirectory) {
  const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
  Open(a + "\r\n");
  ClickRow(*editor_->ListBox_Timer, 0);
  const std::string program = dir_.FilePath("job.sh");
  ASSERT_TRUE(WriteAll(program, "#!/bin/sh\n"));
  const std::filesystem::path before = std::filesystem::current_path();
  // The file dialog is answered by choosing the written script.
  ModalAnswer dialog([&](Modal &box) { box.ChooseFile(program); });
  Click(*editor_->BitBtn_Files);
  EXPECT_TRUE(dialog.Answered());
  EXPECT_EQ(editor_->Edit_Fname->Text(), program);
  EXPECT_EQ(editor_->ListBox_Timer->Line(0),
            Line("26/01/01", "26/12/31", "12:00", "毎日", program));
  // Browsing must leave the process's working directory as it was.
  EXPECT_EQ(std::filesystem::current_path(), before);
}

} // namespace

int main(int argc, char **argv) {
  // The application object must exist before any form is created; the clock form is made once and
  // shared by every test.
  platform::ui::Application app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  app.CreateForm(Form_Timer1);
  Form_Timer1->Timer1->SetEnabled(false); // see EditorTest::OpenOn
  // A fixed clock gives every test the same now, which Today() and the default time 10:04 compared
  // in the tests depend on.
  Form_Timer1->ReadClock = [] { return kEditorNow; };
  return RUN_ALL_TESTS();
}
