#include "config/records/menu_item_record.h"

#include <array>

namespace config {

MenuItemsState& MenuItems() noexcept {
  static MenuItemsState state;
  return state;
}

void ResetMenuItems() noexcept { MenuItems() = MenuItemsState{}; }

namespace {

using K = FieldKind;
using namespace layout;

constexpr auto kMenuItemFields = std::to_array<FieldSpec>({
    Byte("M_KEY", 0, K::KeyChar),
    Unbound16(kMenuItemCommand),
    Int16("M_ACCESS", 3),
    Str("M_TAGS", 5, 26),
    Int16("M_FORUMS", 32),
    Reserved(34, 25),
    Int16("M_MODES", 59),
    Str("M_STRING1", 61, 42),
    Str("M_STRING2", 104, 42),
    Reserved(147, 16),
});

}  // namespace

FieldTable MenuItemFields() noexcept { return kMenuItemFields; }

}  // namespace config
