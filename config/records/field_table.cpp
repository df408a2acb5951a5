#include "config/records/field_table.h"

namespace config {

const FieldSpec* FindField(FieldTable table, std::string_view keyword) noexcept {
  for (const FieldSpec& f : table)
    if (!f.keyword.empty() && f.keyword == keyword) return &f;
  return nullptr;
}

}  // namespace config
