#include "textui/form.h"

#include <cstdlib>

#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "services/system/multitasker.h"
#include "textui/mouse_cursor.h"
#include "textui/screen.h"
#include "textui/strings.h"

namespace textui {

FormEngineState& FormEngine() noexcept {
  static FormEngineState state;
  return state;
}

void ResetFormEngine() noexcept { FormEngine() = FormEngineState{}; }

void SetVarBinding(VarBinding binding) noexcept { FormEngine().binding = binding; }

std::string GetBoundText(std::string_view keyword) {
  const VarBinding& b = FormEngine().binding;
  return b.get ? b.get(keyword) : std::string();
}

void SetBoundText(std::string_view keyword, std::string_view text) {
  const VarBinding& b = FormEngine().binding;
  if (b.set) b.set(keyword, text);
}

// The number in the name, not the field's place in Fields, picks the entry of VarNames and
// HelpLines. A field named 7 uses entry 7 wherever it is stored; a number outside 1 to 100 gives
// 0.
int Form::SlotOf(const FormField& f) noexcept {
  const int n = TextToInt(f.Name);
  return n >= 1 && n <= kSlots ? n : 0;
}

FormField* Form::Field(int slot) const noexcept {
  return slot >= 1 && slot <= kSlots ? Fields[static_cast<std::size_t>(slot)].get() : nullptr;
}

int Form::FieldCount() const noexcept {
  int n = 0;
  for (int i = 1; i <= kSlots; ++i)
    if (Fields[static_cast<std::size_t>(i)]) ++n;
  return n;
}

const FormField* Form::Named(std::string_view name) const noexcept {
  for (int i = 1; i <= kSlots; ++i) {
    const FormField* f = Fields[static_cast<std::size_t>(i)].get();
    if (f && f->Name == name) return f;
  }
  return nullptr;
}

FormField* Form::FindField(std::string_view name) const noexcept { return const_cast<FormField*>(Named(name)); }

int Form::FirstFreeSlot() const noexcept {
  for (int i = 1; i <= kSlots; ++i)
    if (!Fields[static_cast<std::size_t>(i)]) return i;
  return kSlots;
}

// With all slots taken, FirstFreeSlot answers 100 and the new field replaces the one there.
// Current is cleared first if it points to that field, because the assignment destroys it.
void Form::AddField(std::unique_ptr<FormField> field) {
  const int slot = FirstFreeSlot();
  if (Current == Fields[static_cast<std::size_t>(slot)].get() && Current) Current = nullptr;
  Fields[static_cast<std::size_t>(slot)] = std::move(field);
}

std::string Form::FieldText(std::string_view name) const {
  const FormField* f = Named(name);
  return f ? f->ValueText() : std::string();
}

// The help line is written before Show because it leaves the cursor in the bottom right corner,
// and a text field's Show then puts it back into the text. An unknown name keeps the present
// selection.
void Form::SelectField(std::string_view name) {
  if (Current && Current->Name == name) return;
  FormField* found = FindField(name);
  if (!found) return;
  if (Current) Current->Hide();
  Current = found;
  ShowHelpLine();
  Current->Show();
}

// The nearest row above (or below) the current field's, then on it the
// field nearest the current column; the earlier slot wins ties.
std::string Form::VerticalNeighbour(bool above) const {
  if (!Current) return {};
  const int c = Current->X, r = Current->Y;
  // When no row lies that way, best stays 0 or 80, no field on a row from 1 to 79 matches it, and
  // the current name comes back, which HorizontalNeighbour reads as no row found. With fields on
  // rows 3, 5 and 9 and the current one on 5, above ends at 3 and below at 9.
  int best = above ? 0 : 80;
  for (int i = 1; i <= kSlots; ++i) {
    const FormField* f = Field(i);
    if (f && (above ? (f->Y > best && f->Y < r) : (f->Y < best && f->Y > r))) best = f->Y;
  }
  const FormField* choice = Current;
  int dist = 80;
  for (int i = 1; i <= kSlots; ++i)
    if (const FormField* f = Field(i); f && f->Y == best && std::abs(f->X - c) < dist) {
      dist = std::abs(f->X - c);
      choice = f;
    }
  return choice->Name;
}

std::string Form::FieldAbove() const { return VerticalNeighbour(true); }
std::string Form::FieldBelow() const { return VerticalNeighbour(false); }

// Previous (back) or next field in reading order: on the same row the
// nearest column that way; else the far end of the row above (below);
// without such a row, the very last (first) field of the form.
std::string Form::HorizontalNeighbour(bool back) const {
  if (!Current) return {};
  const int c = Current->X, r = Current->Y;
  // "Further" in the direction of the search: greater columns going back
  // means nearer to the current field from the left, and so on.
  auto further = [back](int a, int b) { return back ? a > b : a < b; };
  const int start = back ? 0 : 80;
  const FormField* choice = nullptr;
  int best = start;
  for (int i = 1; i <= kSlots; ++i)
    if (const FormField* f = Field(i); f && f->Y == r && further(c, f->X) && further(f->X, best)) {
      best = f->X;
      choice = f;
    }
  if (choice) return choice->Name;
  const std::string next = VerticalNeighbour(back);
  if (next != Current->Name) {
    const int row = Named(next)->Y;
    best = start;
    for (int i = 1; i <= kSlots; ++i)
      if (const FormField* f = Field(i); f && f->Y == row && further(f->X, best)) {
        best = f->X;
        choice = f;
      }
    return choice ? choice->Name : Current->Name;
  }
  // No row that way: the last field of the form going back, the first going
  // on; equal values replace the choice, so the last slot wins ties.
  int bestRow = start;
  for (int i = 1; i <= kSlots; ++i)
    if (const FormField* f = Field(i); f && !further(bestRow, f->Y)) bestRow = f->Y;
  best = start;
  for (int i = 1; i <= kSlots; ++i)
    if (const FormField* f = Field(i); f && f->Y == bestRow && !further(best, f->X)) {
      best = f->X;
      choice = f;
    }
  return choice ? choice->Name : Current->Name;
}

std::string Form::FieldBefore() const { return HorizontalNeighbour(true); }
std::string Form::FieldAfter() const { return HorizontalNeighbour(false); }

void Form::ShowHelpLine() const {
  platform::TextColor(0);
  platform::TextBackground(7);
  platform::GotoXY(8, TextScreen().ScreenRows);
  platform::ClrEol();
  const int n = Current ? SlotOf(*Current) : 0;
  WriteAtCursor(n ? std::string_view(HelpLines[static_cast<std::size_t>(n)]) : std::string_view(), 0, 7);
  platform::GotoXY(80, TextScreen().ScreenRows);
}

int16_t Form::HandleKey(uint8_t ch, int16_t extended) {
  // A pending key takes the place of whatever the caller passed, which is why the poll loops call
  // with 0, 0. It is cleared before use so that it acts once.
  if (PendingKey != 0) {
    ch = PendingKey;
    extended = 0;
    PendingKey = 0;
  }
  if (!Current) return kNavNone;
  HideMouseCursor();
  const int16_t nav = Current->HandleKey(ch, extended);
  // The text is stored after each key, even one that only moves the cursor, so no separate save
  // step is needed.
  if (Current->Kind == kTextField || Current->Kind == kChoiceField) {
    const int n = SlotOf(*Current);
    SetBoundText(n ? std::string_view(VarNames[static_cast<std::size_t>(n)]) : std::string_view(),
                 Current->ValueText());
  }
  int16_t result = kNavNone;
  std::string target;
  switch (nav) {
    case kNavUp: target = FieldAbove(); break;
    case kNavDown: target = FieldBelow(); break;
    case kNavPrevious: target = FieldBefore(); break;
    case kNavNext: target = FieldAfter(); break;
    case kNavPreviousPullDown:
    case kNavNextPullDown:
    case kNavAccept: result = nav; break;
    default: break;
  }
  if (!target.empty() && target != Current->Name) SelectField(target);
  if (nav != kNavNone) {
    ShowHelpLine();
    Current->Show();
  }
  ShowMouseCursor();
  return result;
}

std::string Form::FieldAtMouse() {
  const int b = TrackMouseCursor();
  return FieldAtCell(b, MouseCursor().MouseCol + 1, MouseCursor().MouseRow + 1);
}

std::string Form::FieldAtCell(int b, int col, int row) {
  if (b == 0) return {};
  for (int i = 1; i <= kSlots; ++i) {
    FormField* f = Field(i);
    if (!f || !f->HitTest(b, col, row)) continue;
    if (f == Current && f->Kind == kChoiceField) PendingKey = b == 1 ? platform::kKeyEnter : ChoiceField::kStepBackKey;
    if (f->Kind == kButtonField || f->Kind == kMenuField) PendingKey = platform::kKeyEnter;
    return f->Name;
  }
  return {};
}

int16_t FormPoll(Form& form) {
  uint8_t& LastKey = FormEngine().LastKey;
  LastKey = 0;
  int16_t result = kNavNone;
  const std::string name = form.FieldAtMouse();
  if (!name.empty()) {
    HideMouseCursor();
    form.SelectField(name);
    ShowMouseCursor();
    WaitMouseRelease();
  }
  if (form.PendingKey != 0) {
    result = form.HandleKey(0, 0);
    // A click that accepted is this step's answer; a key typed meanwhile
    // waits for the next step instead of overwriting it.
    if (result != kNavNone) return result;
  }
  services::GiveUpTimeSlice();
  if (platform::KeyPressed()) {
    const char ch = platform::ReadKey();
    if (ch == 0) {
      LastKey = static_cast<uint8_t>(platform::ReadKey());
      result = form.HandleKey(LastKey, 1);
    } else {
      LastKey = static_cast<uint8_t>(ch);
      result = form.HandleKey(LastKey, 0);
    }
    if (LastKey == platform::kKeyEsc) result = kNavAccept;
  }
  return result;
}

}  // namespace textui
