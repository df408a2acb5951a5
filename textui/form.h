// A form: the fields of one screen, up to 100, each text or choice field
// bound to a keyword whose record field it edits, and a help line per
// field.  The form keeps the current field, hands it keys, moves between
// fields by their places on the screen and turns mouse clicks into field
// selection and pending keys.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "textui/form_field.h"

namespace textui {

// How the form reaches the record fields its keywords name.  The editor
// installs its bindings; without them fields show empty and store nothing.
struct VarBinding {
  std::string (*get)(std::string_view keyword) = nullptr;
  void (*set)(std::string_view keyword, std::string_view text) = nullptr;
};
void SetVarBinding(VarBinding binding) noexcept;
std::string GetBoundText(std::string_view keyword);
void SetBoundText(std::string_view keyword, std::string_view text);

struct FormEngineState {
  // The last key a poll loop read; for an extended key its scan code.
  uint8_t LastKey = 0;
  VarBinding binding;   // as SetVarBinding installed it
};

// The module's state.  Tests put it back with ResetFormEngine.
FormEngineState& FormEngine() noexcept;
// No key read, no bindings.
void ResetFormEngine() noexcept;

class Form {
 public:
  static constexpr int kSlots = 100;
  static constexpr std::size_t kVarNameCapacity = 16;
  static constexpr std::size_t kHelpCapacity = 80;

  Form() = default;
  virtual ~Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  virtual void AddField(std::unique_ptr<FormField> field);
  virtual int16_t HandleKey(uint8_t ch, int16_t extended);
  virtual std::string FieldText(std::string_view name) const;
  virtual int FirstFreeSlot() const noexcept;

  void SelectField(std::string_view name);
  std::string FieldAbove() const;
  std::string FieldBelow() const;
  std::string FieldBefore() const;
  std::string FieldAfter() const;
  std::string FieldAtMouse();
  // What FieldAtMouse does for a button state and 1-based cell the caller
  // has read already, so that a poll step acts on one reading of the mouse.
  std::string FieldAtCell(int buttons, int col, int row);
  void ShowHelpLine() const;
  std::string CurrentFieldName() const { return Current ? Current->Name : std::string(); }
  // The field in a slot (1..100), nullptr when empty.
  FormField* Field(int slot) const noexcept;
  FormField* FindField(std::string_view name) const noexcept;
  int FieldCount() const noexcept;

  std::array<std::unique_ptr<FormField>, kSlots + 1> Fields;   // [1..100]
  std::array<std::string, kSlots + 1> VarNames;               // [1..100]
  std::array<std::string, kSlots + 1> HelpLines;              // [1..100]
  FormField* Current = nullptr;
  uint8_t PendingKey = 0;

 private:
  // The slot a field's name indexes (VarNames, HelpLines), 0 when none.
  static int SlotOf(const FormField& f) noexcept;
  const FormField* Named(std::string_view name) const noexcept;
  std::string VerticalNeighbour(bool above) const;
  std::string HorizontalNeighbour(bool back) const;
};

// One poll step of a screen that is only a form: a click selects (and may
// leave a pending key), the pending key is handled, the time slice given
// up, and a waiting key read into LastKey and handled; Esc accepts.
int16_t FormPoll(Form& form);

}  // namespace textui
