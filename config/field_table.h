// How a record's fields lie in its byte image: one row per field with its
// keyword, offset, storage type and capacity, and the kind of conversion by
// which a screen shows and stores it.  The record layouts, their defaults
// and the keyword bindings all read these tables, so a field's place is
// written down once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "config/record_image.h"

namespace config {

enum class FieldType : uint8_t {
  Int16,    // signed 16-bit
  Byte,     // unsigned 8-bit
  Int32,    // signed 32-bit
  PString,  // length byte, then `capacity` characters
  Bytes,    // `capacity` bytes no screen shows
};

enum class FieldKind : uint8_t {
  None,           // not shown
  Integer,        // IntToText / TextToInt
  ByteInteger,    // the same on one byte
  IntegerOrNone,  // negative shows empty; empty or "-..." stores -1
  Date,           // YYMMDD shown MM/DD/YY
  ProperText,     // proper-cased text
  Text,           // as stored / cut to the capacity
  Folder,         // "\" appended when shown and when stored
  FolderShown,    // "\" appended when shown, stored as typed (ARCPATH)
  KeyChar,        // one character, 0 for none
};

struct FieldSpec {
  std::string_view keyword;  // empty for fields without one
  uint16_t offset;
  FieldType type;
  uint16_t capacity;         // characters of a PString, bytes of Bytes
  FieldKind kind;

  constexpr std::size_t Width() const noexcept {
    switch (type) {
      case FieldType::Int16: return 2;
      case FieldType::Byte: return 1;
      case FieldType::Int32: return 4;
      case FieldType::PString: return std::size_t{capacity} + 1;
      case FieldType::Bytes: return capacity;
    }
    return 0;
  }
};

using FieldTable = std::span<const FieldSpec>;

// The row of a keyword in a table, nullptr when it has none.
const FieldSpec* FindField(FieldTable table, std::string_view keyword) noexcept;

}  // namespace config
