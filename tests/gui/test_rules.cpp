// The change rules of the controls, the same whatever the toolkit: driven as
// a user drives them, through the form library and the test driver alone.
#include "Driver.h"

#include "platform/sys/error.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace driver;
using platform::Bytes;
using platform::Cp932;
using platform::ui::MaskEdit;

namespace {

// A shown form of the test's own, freed with its controls after each test.
class RulesTest : public ::testing::Test {
protected:
  Form form_;
  int runs_ = 0;

  void SetUp() override { form_.SetClientSize(300, 240); }
  void Show() {
    form_.Show();
    ASSERT_TRUE(WaitExposed(form_));
  }
  // A handler that counts its runs.
  platform::ui::Handler Counter() {
    return [this] { ++runs_; };
  }
};

std::vector<Bytes> Words() {
  std::vector<Bytes> words;
  for (const char *w : {"毎日", "月曜", "火曜", "水曜", "木曜", "金曜", "土曜", "日曜"})
    words.push_back(Cp932(w));
  return words;
}

TEST_F(RulesTest, ProgramsTextRunsTheHandlerOnlyWhenItChanges) {
  Edit *edit = new Edit(form_, "Edit", {0, 0, 200, 24});
  edit->OnChange = Counter();
  const std::pair<Bytes, int> steps[] = {
      {"abc", 1},
      {"abc", 1},
      {"", 2},
      {"", 2},
      {Cp932("実行"), 3},
      // A lone lead byte is no CP932 text, and is kept all the same; bytes
      // shown alike are other bytes all the same.
      {"\x82", 4},
      {"\x82", 4},
      {"\x82\x20", 5},
  };
  for (const auto &[text, runs] : steps) {
    edit->SetText(text);
    EXPECT_EQ(edit->Text(), text);
    EXPECT_EQ(runs_, runs);
  }
  // The handler runs after the text is in place.
  Bytes seen;
  edit->OnChange = [&] { seen = edit->Text(); };
  edit->SetText("07");
  EXPECT_EQ(seen, Bytes("07"));
}

TEST_F(RulesTest, TypingRunsTheHandlerForEachChange) {
  Edit *edit = new Edit(form_, "Edit", {0, 0, 200, 24});
  Show();
  edit->OnChange = Counter();
  TypeKeys(*edit, "ab");
  EXPECT_EQ(runs_, 2);
  EXPECT_EQ(edit->Text(), Bytes("ab"));
  TypeKeys(*edit, "実行");
  EXPECT_EQ(edit->Text(), "ab" + Cp932("実行"));
  EXPECT_EQ(runs_, 4);
  PressKey(*edit, KeyName::Backspace);
  EXPECT_EQ(edit->Text(), "ab" + Cp932("実"));
  EXPECT_EQ(runs_, 5);
  // Keys that change nothing run nothing.
  PressKey(*edit, KeyName::Left);
  PressKey(*edit, KeyName::Home);
  PressKey(*edit, KeyName::Backspace);
  EXPECT_EQ(runs_, 5);
}

TEST_F(RulesTest, TheLengthLimitHoldsOnlyWhatTheUserTypes) {
  Edit *edit = new Edit(form_, "Edit", {0, 0, 200, 24});
  Show();
  edit->SetMaxChars(4);
  edit->OnChange = Counter();
  TypeKeys(*edit, "abcdef");
  EXPECT_EQ(edit->Text(), Bytes("abcd"));
  EXPECT_EQ(runs_, 4);
  // The program may set more; the field keeps it whole, takes nothing more
  // from the user, and lets the user shorten it.
  edit->SetText("/a/long/name");
  EXPECT_EQ(edit->Text(), Bytes("/a/long/name"));
  EXPECT_EQ(runs_, 5);
  SetCursor(*edit, 12);
  TypeKeys(*edit, "x");
  EXPECT_EQ(edit->Text(), Bytes("/a/long/name"));
  EXPECT_EQ(runs_, 5);
  PressKey(*edit, KeyName::Backspace);
  EXPECT_EQ(edit->Text(), Bytes("/a/long/nam"));
  EXPECT_EQ(runs_, 6);
}

TEST_F(RulesTest, DateFieldsTakeDigitsInTheirPlaces) {
  struct Case {
    const char *name, *start;
    int cursor;
    const char *keys; // "\b" Backspace, "\x7f" Delete
    const char *result;
    int runs;
  };
  const Case cases[] = {
      {"six digits fill an empty field", "  /  /  ", 0, "261215", "26/12/15", 6},
      {"a digit overwrites", "26/12/15", 0, "3", "36/12/15", 1},
      {"the separator is skipped", "26/12/15", 2, "4", "26/42/15", 1},
      {"equal digits change nothing", "26/12/15", 0, "26", "26/12/15", 0},
      {"no place left", "26/12/15", 8, "9", "26/12/15", 0},
      {"letters and signs are ignored", "26/12/15", 0, "a-/+", "26/12/15", 0},
      {"backspace empties the place before", "26/12/15", 3, "\b", "2 /12/15", 1},
      {"delete empties the place at the cursor", "26/12/15", 0, "\x7f", " 6/12/15", 1},
      {"a space empties a place", "26/12/15", 6, " ", "26/12/ 5", 1},
  };
  MaskEdit *edit = new MaskEdit(form_, "MaskEdit", {0, 0, 100, 24});
  EXPECT_EQ(edit->Text(), Bytes("  /  /  "));
  Show();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    edit->OnChange = nullptr;
    edit->SetText(c.start);
    SetCursor(*edit, c.cursor);
    runs_ = 0;
    std::vector<Bytes> texts;
    edit->OnChange = [&] {
      ++runs_;
      texts.push_back(edit->Text());
    };
    for (const char *key = c.keys; *key != '\0'; ++key) {
      if (*key == '\b')
        PressKey(*edit, KeyName::Backspace);
      else if (*key == '\x7f')
        PressKey(*edit, KeyName::Delete);
      else
        TypeKeys(*edit, std::string(1, *key));
    }
    EXPECT_EQ(edit->Text(), Bytes(c.result));
    EXPECT_EQ(runs_, c.runs);
    // Every handler run saw a whole, eight-character date text.
    for (const Bytes &text : texts)
      EXPECT_TRUE(text.size() == 8 && text[2] == '/' && text[5] == '/') << text;
  }
}

TEST_F(RulesTest, ATypedWordSelectsItsItemAndOtherTextLeavesTheSelection) {
  ComboBox *box = new ComboBox(form_, "ComboBox", {0, 0, 100, 24});
  box->SetItems(Words());
  box->SetItemIndex(0);
  Show();
  box->OnChange = Counter();
  EXPECT_EQ(box->Text(), Cp932("毎日"));
  EXPECT_EQ(runs_, 0);
  SelectAllText(*box);
  TypeKeys(*box, "火");
  EXPECT_EQ(box->Text(), Cp932("火"));
  EXPECT_EQ(box->ItemIndex(), 0);
  EXPECT_EQ(runs_, 1);
  TypeKeys(*box, "曜");
  EXPECT_EQ(box->Text(), Cp932("火曜"));
  EXPECT_EQ(box->ItemIndex(), 2);
  EXPECT_EQ(runs_, 2);
  TypeKeys(*box, "日");
  EXPECT_EQ(box->ItemIndex(), 2);
  EXPECT_EQ(runs_, 3);
  // The user's choice from the list runs the handler; the program's does not.
  ChooseItem(*box, 5);
  EXPECT_EQ(box->Text(), Cp932("金曜"));
  EXPECT_EQ(runs_, 4);
  box->SetItemIndex(6);
  box->SetText(Cp932("木曜"));
  EXPECT_EQ(box->ItemIndex(), 6);
  EXPECT_EQ(runs_, 4);
}

TEST_F(RulesTest, AScrollBarRunsItsHandlerOnlyWhenItMoves) {
  ScrollBar *bar = new ScrollBar(form_, "ScrollBar", {0, 0, 15, 60}, 0, 23);
  Show();
  std::vector<int> seen;
  bar->OnChange = [&] { seen.push_back(bar->Position()); };
  Step(*bar, Spin::Up); // at the top already
  EXPECT_TRUE(seen.empty());
  Step(*bar, Spin::Down);
  Step(*bar, Spin::Down);
  Step(*bar, Spin::Up);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 1}));
  bar->SetPosition(99);   // clamped to the bottom
  bar->SetPosition(23);   // already there
  Step(*bar, Spin::Down); // and the bottom holds
  bar->SetPosition(-5);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 23, 0}));
}

TEST_F(RulesTest, OnlyTheUsersSelectionRunsTheListsHandler) {
  ListBox *list = new ListBox(form_, "ListBox", {0, 0, 200, 200});
  Show();
  std::vector<Bytes> seen;
  list->OnClick = [&] { seen.push_back(list->Line(list->ItemIndex())); };
  list->SetLines({"d", "b", "f"});
  list->SetItemIndex(1);
  EXPECT_EQ(list->Add("a"), 0);
  EXPECT_EQ(list->Line(list->ItemIndex()), Bytes("d")); // the selected line stays selected
  list->Delete(0);
  EXPECT_EQ(list->Line(list->ItemIndex()), Bytes("d"));
  EXPECT_TRUE(seen.empty());
  ClickRow(*list, 2);
  PressKey(*list, KeyName::Up);
  EXPECT_EQ(seen, (std::vector<Bytes>{"f", "d"}));
  list->Delete(list->ItemIndex()); // the selected line: none stays selected
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(RulesTest, AnErrorEndsTheInnerHandlerOnly) {
  Edit *inner = new Edit(form_, "Edit", {0, 0, 100, 24});
  Button *button = new Button(form_, "Button", "OK", {0, 40, 75, 25});
  Show();
  inner->OnChange = [] { throw platform::Error("内側の失敗"); };
  std::vector<int> steps;
  button->OnClick = [&] {
    steps.push_back(1);
    inner->SetText("x");
    steps.push_back(2);
  };
  ModalAnswer box([](Modal &modal) {
    EXPECT_EQ(modal.text, "内側の失敗.");
    EXPECT_EQ(modal.caption, platform::ui::Application::Instance().Title());
    ASSERT_EQ(modal.buttons.size(), 1u);
    modal.Press(modal.buttons.front());
  });
  Click(*button);
  EXPECT_TRUE(box.Wait());
  EXPECT_EQ(steps, (std::vector<int>{1, 2}));
  EXPECT_EQ(inner->Text(), Bytes("x"));
}

} // namespace

int main(int argc, char **argv) {
  platform::ui::Application app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
