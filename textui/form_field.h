// The four kinds of field a screen can hold: a text field with an edit
// picture, a button, a menu entry of a pull-down, and a choice stepping
// through a list of options.  Each draws itself in a normal and a selected
// look, takes keys and answers what the form should do next.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace textui {

// What a field's or a form's HandleKey asks of its caller.
enum NavCode : int16_t {
  kNavNone = 0,
  kNavDown = 1,
  kNavUp = 2,
  kNavNext = 3,
  kNavPrevious = 4,
  kNavAccept = 5,
  kNavPreviousPullDown = 6,
  kNavNextPullDown = 7,
};

enum FieldKind : int16_t { kTextField = 1, kButtonField = 2, kMenuField = 3, kChoiceField = 4 };

// Characters of a picture that are shown in place and skipped by the cursor.
bool IsPictureLiteral(char ch) noexcept;

struct FieldEditingState {
  // 0 insert (line cursor), 1 overwrite (block cursor).
  uint8_t OverwriteMode = 0;
};

// The module's state.  Tests put it back with ResetFieldEditing.
FieldEditingState& FieldEditing() noexcept;
// Insert mode.
void ResetFieldEditing() noexcept;

// A field's value holds at most this many characters.
constexpr std::size_t kValueCapacity = 80;

class FormField {
 public:
  virtual ~FormField() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual int16_t HandleKey(uint8_t ch, int16_t extended) = 0;
  virtual bool HitTest(int button, int x, int y);
  virtual std::string ValueText() const { return {}; }

  int16_t Kind = 0;
  int16_t X = 0, Y = 0;     // 1-based column of the first inner cell, row
  int16_t Width = 0;
  int16_t EditWidth = 0;
  int16_t CursorPos = 0;
  std::string Name;         // the field's number as decimal text
  std::string Value;
  std::string Picture;

 protected:
  FormField() = default;
};

class TextField : public FormField {
 public:
  TextField(std::string_view name, std::string_view picture, std::string_view value, int x, int y, int width);
  void Show() override;
  void Hide() override;
  int16_t HandleKey(uint8_t ch, int16_t extended) override;
  bool HitTest(int button, int x, int y) override;
  std::string ValueText() const override { return DisplayText(); }
  int16_t CursorColumn() const;

  // A masked field shows one '*' per character and never its value (the
  // password of a user).
  bool Masked = false;

 private:
  std::string DisplayText() const;
  void Draw(bool selected);
  bool LiteralAt(std::size_t pos1) const noexcept;  // 1-based picture position
};

// What buttons and menu entries share: a label shown without its picture
// literals, as wide as its markers.
class LabelField : public FormField {
 protected:
  LabelField(int16_t kind, std::string_view name, std::string_view picture, std::string_view value, int x, int y,
             int width);
};

class ButtonField : public LabelField {
 public:
  ButtonField(std::string_view name, std::string_view picture, std::string_view value, int x, int y, int width);
  void Show() override;
  void Hide() override;
  int16_t HandleKey(uint8_t ch, int16_t extended) override;
};

class MenuField : public LabelField {
 public:
  MenuField(std::string_view name, std::string_view picture, std::string_view value, int x, int y, int width);
  void Show() override;
  void Hide() override;
  int16_t HandleKey(uint8_t ch, int16_t extended) override;
};

class ChoiceField : public FormField {
 public:
  // The key a right click on the current choice leaves pending: it steps to
  // the option before, as Enter (a left click) steps to the one after.
  static constexpr uint8_t kStepBackKey = 255;
  static constexpr int kMaxOptions = 15;
  static constexpr std::size_t kOptionCapacity = 15;

  ChoiceField(std::string_view name, std::string_view group, std::string_view value, int x, int y);
  void Show() override;
  void Hide() override;
  int16_t HandleKey(uint8_t ch, int16_t extended) override;
  std::string ValueText() const override;

  std::array<std::string, kMaxOptions> Options;
  int16_t OptionCount = 0;
  int16_t CurrentOption = 1;   // 1-based

 private:
  void Draw(bool selected);
  void Step(int delta);
  std::string original_;       // the record's text, kept for a choice without options
};

}  // namespace textui
