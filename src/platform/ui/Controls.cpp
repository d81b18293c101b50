// The change rules of the controls, the same for every toolkit: the toolkit
// shows what is decided here and reports what the user did.
#include "platform/ui/Controls.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Form.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace platform::ui {

// ---- Component

Component::Component(Form *owner) : owner_(owner) {
  if (owner_ != nullptr)
    owner_->Adopt(this);
}

Component::~Component() {
  if (owner_ != nullptr)
    owner_->Forget(this);
}

// ---- Panel

void Panel::SetCaption(const Bytes &caption) {
  if (caption == caption_)
    return;
  caption_ = caption;
  ShowCaption();
}

void Panel::UserDblClick() {
  Dispatch(OnDblClick);
}

// ---- Button

void Button::Click() {
  Dispatch(OnClick);
}

// ---- Edit

void Edit::SetText(const Bytes &text) {
  if (text == text_)
    return;
  text_ = text;
  Show(Shown(text_), kEnd);
  Dispatch(OnChange);
}

void Edit::UserEdited(const std::u16string &shown, int cursor) {
  const std::u16string before = Shown(text_);
  std::u16string now = shown;

  // Only what the user adds counts against the limit: a longer text set by
  // the program stays, and may be shortened.
  const auto limit = static_cast<size_t>(std::max(0, maxChars_));
  if (now.size() > limit && now.size() > before.size()) {
    size_t prefix = 0;
    while (prefix < before.size() && prefix < now.size() && before[prefix] == now[prefix])
      ++prefix;
    size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < now.size() - prefix &&
           before[before.size() - 1 - suffix] == now[now.size() - 1 - suffix])
      ++suffix;
    const size_t inserted = now.size() - prefix - suffix;
    const size_t kept = now.size() - inserted;
    const size_t keep = limit > kept ? limit - kept : 0;
    if (keep < inserted) {
      now = now.substr(0, prefix) + now.substr(prefix, keep) + now.substr(now.size() - suffix);
      cursor = static_cast<int>(prefix + keep);
    }
  }

  const std::optional<Bytes> bytes = Entered(now);
  if (!bytes) {
    const int back = cursor - (static_cast<int>(shown.size()) - static_cast<int>(before.size()));
    Show(before, std::clamp(back, 0, static_cast<int>(before.size())));
    Application::Instance().ShowError(UnrepresentableMessage(now));
    return;
  }
  if (now != shown)
    Show(now, cursor);
  if (*bytes == text_)
    return;
  text_ = *bytes;
  Dispatch(OnChange);
}

// ---- MaskEdit

namespace {

bool IsDatePlace(int i) {
  return i != 2 && i != 5;
}
bool IsDatePlaceChar(char c) {
  return c == ' ' || (c >= '0' && c <= '9');
}
// A character as the date field sees it: ASCII as it is, anything else as
// a letter, which has no place in a date.
char DateChar(char16_t c) {
  return c < 0x80 ? static_cast<char>(c) : 'x';
}

// The next digit place at or after i (8 when there is none).
int NextDatePlace(int i) {
  while (i < 8 && !IsDatePlace(i))
    ++i;
  return i;
}

// A date field shows its empty places as "_"; its text holds spaces there.
std::u16string MaskShown(const Bytes &text) {
  std::u16string shown;
  for (const char c : text)
    shown += c == ' ' ? u'_' : static_cast<char16_t>(static_cast<unsigned char>(c));
  return shown;
}

} // namespace

Bytes FitDateMask(const Bytes &text) {
  Bytes fitted = "  /  /  ";
  size_t start = 0;
  for (int group = 0; group < 3 && start <= text.size(); ++group) {
    size_t end = text.find('/', start);
    if (end == Bytes::npos)
      end = text.size();
    const Bytes part = text.substr(start, end - start);
    // The rightmost two characters; a short group leaves its front places empty.
    for (int k = 0; k < 2; ++k) {
      const long from = static_cast<long>(part.size()) - 2 + k;
      const char c = from >= 0 ? part[static_cast<size_t>(from)] : ' ';
      fitted[static_cast<size_t>(group * 3 + k)] = IsDatePlaceChar(c) ? c : ' ';
    }
    start = end + 1;
  }
  return fitted;
}

void MaskEdit::SetText(const Bytes &text) {
  const Bytes fitted = FitDateMask(text);
  if (fitted == text_)
    return;
  text_ = fitted;
  Show(MaskShown(text_), Cursor());
  Dispatch(OnChange);
}

void MaskEdit::Commit(const Bytes &text, int cursor) {
  if (text == text_) {
    Show(MaskShown(text_), cursor);
    return;
  }
  text_ = text;
  Show(MaskShown(text_), cursor);
  Dispatch(OnChange);
}

void MaskEdit::UserKey(KeyKind kind, const std::u16string &typed, int cursor, int selStart,
                       int selLength) {
  Bytes text = text_;
  const auto clearSelected = [&]() {
    if (selLength <= 0)
      return false;
    const int end = std::min(8, selStart + selLength);
    for (int i = selStart; i < end; ++i)
      if (IsDatePlace(i))
        text[static_cast<size_t>(i)] = ' ';
    cursor = selStart;
    return true;
  };
  const auto put = [&](char c) {
    const int place = NextDatePlace(cursor);
    if (place >= 8)
      return false;
    text[static_cast<size_t>(place)] = c;
    cursor = NextDatePlace(place + 1);
    return true;
  };

  switch (kind) {
  case KeyKind::Paste: {
    // Surrounding blanks and line ends are no part of a date.
    std::u16string pasted = typed;
    const auto blank = [](char16_t c) {
      return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
    };
    while (!pasted.empty() && blank(pasted.back()))
      pasted.pop_back();
    while (!pasted.empty() && blank(pasted.front()))
      pasted.erase(pasted.begin());
    if (pasted.find(u'/') != std::u16string::npos) {
      // A whole date: it replaces the field, fitted group by group.
      Bytes plain;
      for (const char16_t ch : pasted)
        plain += ch < 0x80 ? static_cast<char>(ch) : ' ';
      text = FitDateMask(plain);
      cursor = 8;
    } else {
      clearSelected();
      for (const char16_t ch : pasted) {
        const char c = DateChar(ch);
        if (IsDatePlaceChar(c) && !put(c))
          break;
      }
    }
    break;
  }
  case KeyKind::Cut:
    clearSelected();
    break;
  case KeyKind::Backspace:
    if (!clearSelected()) {
      int place = cursor - 1;
      while (place >= 0 && !IsDatePlace(place))
        --place;
      if (place >= 0) {
        text[static_cast<size_t>(place)] = ' ';
        cursor = place;
      }
    }
    break;
  case KeyKind::Delete:
    if (!clearSelected()) {
      const int place = NextDatePlace(cursor);
      if (place < 8) {
        text[static_cast<size_t>(place)] = ' ';
        cursor = place;
      }
    }
    break;
  case KeyKind::Typed: {
    const char c = typed.size() == 1 ? DateChar(typed[0]) : 'x';
    // Anything but a digit or a space has no place in a date field.
    if (!IsDatePlaceChar(c))
      return;
    clearSelected();
    put(c);
    break;
  }
  }
  Commit(text, cursor);
}

void MaskEdit::UserEdited(const std::u16string &shown, int cursor) {
  bool proper = shown.size() == 8;
  Bytes text;
  for (int i = 0; proper && i < 8; ++i) {
    const char16_t ch = shown[static_cast<size_t>(i)];
    const char c = ch == u'_' ? ' ' : DateChar(ch);
    proper = IsDatePlace(i) ? IsDatePlaceChar(c) : c == '/';
    text += c;
  }
  cursor = std::min(cursor, 8);
  if (!proper) {
    Show(MaskShown(text_), cursor);
    return;
  }
  Commit(text, cursor);
}

// ---- ComboBox

void ComboBox::SetItems(const std::vector<Bytes> &items) {
  items_ = items;
  index_ = -1;
  ShowItems();
}

void ComboBox::SetItemIndex(int index) {
  index_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
  text_ = index_ >= 0 ? items_[static_cast<size_t>(index_)] : Bytes();
  ShowSelection();
}

Bytes ComboBox::ItemText(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size()))
    RaiseListIndex();
  return items_[static_cast<size_t>(index)];
}

void ComboBox::SetText(const Bytes &text) {
  text_ = text;
  ShowText();
}

void ComboBox::UserChose(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size()))
    return;
  if (index == index_ && text_ == items_[static_cast<size_t>(index)])
    return;
  index_ = index;
  text_ = items_[static_cast<size_t>(index)];
  ShowSelection();
  Dispatch(OnChange);
}

void ComboBox::UserEdited(const std::u16string &shown, int cursor) {
  const std::optional<Bytes> bytes = Entered(shown);
  if (!bytes) {
    const std::u16string before = Shown(text_);
    const int back = cursor - (static_cast<int>(shown.size()) - static_cast<int>(before.size()));
    ShowTyped(before, std::clamp(back, 0, static_cast<int>(before.size())));
    Application::Instance().ShowError(UnrepresentableMessage(shown));
    return;
  }
  if (*bytes == text_)
    return;
  text_ = *bytes;
  const auto item = std::find(items_.begin(), items_.end(), text_);
  if (item != items_.end()) {
    index_ = static_cast<int>(item - items_.begin());
    SelectTyped(index_);
  }
  Dispatch(OnChange);
}

// ---- ScrollBar

void ScrollBar::SetPosition(int position) {
  UserMoved(position);
}

void ScrollBar::UserMoved(int position) {
  position = std::clamp(position, min_, max_);
  if (position == position_)
    return;
  position_ = position;
  ShowPosition();
  Dispatch(OnChange);
}

// ---- ListBox

const Bytes &ListBox::Line(int index) const {
  if (index < 0 || index >= Count())
    RaiseListIndex();
  return lines_[static_cast<size_t>(index)];
}

int ListBox::ItemIndex() const {
  return Selected();
}

void ListBox::SetItemIndex(int index) {
  Select(index >= 0 && index < Count() ? index : -1);
}

int ListBox::Add(const Bytes &line) {
  const int selected = ItemIndex();
  const auto place = std::lower_bound(lines_.begin(), lines_.end(), line);
  const int index = static_cast<int>(place - lines_.begin());
  lines_.insert(place, line);
  ShowInserted(index);
  // The selected line stays selected, one row further down when the new
  // line came before it.
  SetItemIndex(selected >= 0 && index <= selected ? selected + 1 : selected);
  return index;
}

void ListBox::Delete(int index) {
  if (index < 0 || index >= Count())
    RaiseListIndex();
  const int selected = ItemIndex();
  lines_.erase(lines_.begin() + index);
  ShowDeleted(index);
  // Deleting the selected line leaves none selected; any other keeps it.
  SetItemIndex(selected == index ? -1 : selected > index ? selected - 1 : selected);
}

void ListBox::SetLines(std::vector<Bytes> lines) {
  std::stable_sort(lines.begin(), lines.end());
  lines_ = std::move(lines);
  ShowAll();
  SetItemIndex(-1);
}

void ListBox::UserSelected(int before, bool clicked) {
  int now = ItemIndex();
  if (now < 0 && before >= 0) {
    // A Ctrl+click would leave no line selected; the list always keeps one
    // once the user has chosen.
    SetItemIndex(before);
    now = before;
  }
  if (now >= 0 && (clicked || now != before))
    Dispatch(OnClick);
}

} // namespace platform::ui
