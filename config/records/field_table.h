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

#include "config/records/record_image.h"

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

// Rows of the layout tables, so each table reads as its record's layout.
namespace layout {
constexpr FieldSpec Int16(std::string_view kw, uint16_t off, FieldKind kind = FieldKind::Integer) {
  return {kw, off, FieldType::Int16, 0, kind};
}
constexpr FieldSpec Byte(std::string_view kw, uint16_t off, FieldKind kind = FieldKind::ByteInteger) {
  return {kw, off, FieldType::Byte, 0, kind};
}
constexpr FieldSpec Int32(std::string_view kw, uint16_t off, FieldKind kind) {
  return {kw, off, FieldType::Int32, 0, kind};
}
constexpr FieldSpec Str(std::string_view kw, uint16_t off, uint16_t cap, FieldKind kind = FieldKind::Text) {
  return {kw, off, FieldType::PString, cap, kind};
}
// A field no screen shows but the editor itself sets (a command number, a
// date) keeps its type; bytes nothing reads are Reserved.
constexpr FieldSpec Unbound16(uint16_t off) { return {{}, off, FieldType::Int16, 0, FieldKind::None}; }
constexpr FieldSpec Unbound32(uint16_t off) { return {{}, off, FieldType::Int32, 0, FieldKind::None}; }
constexpr FieldSpec Reserved(uint16_t off, uint16_t bytes) { return {{}, off, FieldType::Bytes, bytes, FieldKind::None}; }
}  // namespace layout

}  // namespace config
