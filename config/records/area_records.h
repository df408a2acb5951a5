// The records of the four plain record files the list editors work on:
// the events of a node, the bulletins, the message areas and the file
// areas, each with the one buffer its list reads records into and its
// keywords reach.
#pragma once
#include <cstddef>

#include "config/records/field_table.h"
#include "config/records/record_image.h"

namespace config {

constexpr std::size_t kEventRecordSize = 179;         // "KIVODATA\EVNT_<n>.DAT"
constexpr std::size_t kBulletinRecordSize = 213;      // "KIVODATA\BULLBASE.DAT"
constexpr std::size_t kMessageAreaRecordSize = 403;   // "KIVODATA\MSGBASE.DAT"
constexpr std::size_t kFileAreaRecordSize = 304;      // "KIVODATA\FILEBASE.DAT"

using EventRecord = RecordImage<kEventRecordSize>;
using BulletinRecord = RecordImage<kBulletinRecordSize>;
using MessageAreaRecord = RecordImage<kMessageAreaRecordSize>;
using FileAreaRecord = RecordImage<kFileAreaRecordSize>;

struct AreaRecordsState {
  EventRecord EventBuffer;
  BulletinRecord BulletinBuffer;
  MessageAreaRecord MessageAreaBuffer;
  FileAreaRecord FileAreaBuffer;
};

// The module's state.  Tests put it back with ResetAreaRecords.
AreaRecordsState& AreaRecords() noexcept;
// Every buffer all zero.
void ResetAreaRecords() noexcept;

FieldTable EventRecordFields() noexcept;
FieldTable BulletinRecordFields() noexcept;
FieldTable MessageAreaRecordFields() noexcept;
FieldTable FileAreaRecordFields() noexcept;

}  // namespace config
