// The field keywords of the editor's screens and the binding of each to
// the record field or editor variable it edits.  The form engine asks for
// a field's text when a screen is built (GetVarText) and hands the text
// back after every key (SetVarText), so the record changes at once; each
// field is shown and stored by the conversion kind of its layout row.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "config/records/field_table.h"
#include "config/records/record_image.h"

namespace config {

constexpr int kKeywordCount = 209;
constexpr std::size_t kKeywordCapacity = 15;

// Rows 1..209 in their fixed order; row 0 is no keyword.  A keyword's row
// is what screens and the binding know it by.
extern const std::array<std::string_view, kKeywordCount + 1> FieldKeywordTable;

// The row of a keyword, compared character for character (screens
// upper-case their keywords as they are read); 0 when it has none.
int16_t FindKeyword(std::string_view keyword) noexcept;

// The text of the bound field by its kind; empty for a keyword that is
// not in the table or binds nothing.
std::string GetVarText(std::string_view keyword);
// Stores the trimmed text into the bound field by its kind; nothing else
// in the record changes.  Nothing for a keyword that binds nothing.
void SetVarText(std::string_view keyword, std::string_view text);

// The in-memory records the keywords reach: each record's layout and the
// one buffer its editor reads records into.  A record that is not there
// (no file entry being edited) gives an empty view.
struct BoundRecord {
  std::string_view name;
  FieldTable (*fields)() noexcept;
  ImageView (*image)() noexcept;
};
std::span<const BoundRecord> BoundRecords() noexcept;

// A keyword row's field when it is a record field (nullptr otherwise),
// with the record it lies in.
const FieldSpec* KeywordField(int16_t row, const BoundRecord** record = nullptr) noexcept;

}  // namespace config
