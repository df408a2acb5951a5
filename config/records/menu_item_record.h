// One item of a board menu file (163 bytes, one after the other in a
// ".MNU" file) and the item being edited, the record the M_ keywords reach.
#pragma once
#include <cstddef>

#include "config/records/field_table.h"
#include "config/records/record_image.h"

namespace config {

constexpr std::size_t kMenuItemSize = 163;
using MenuItemRecord = RecordImage<kMenuItemSize>;

struct MenuItemsState {
  MenuItemRecord EditedMenuItem;
};

// The module's state.  Tests put it back with ResetMenuItems.
MenuItemsState& MenuItems() noexcept;
// The edited item all zero.
void ResetMenuItems() noexcept;

FieldTable MenuItemFields() noexcept;

// The item's command (a row of the command table), set when it is added.
constexpr std::size_t kMenuItemCommand = 1;

}  // namespace config
