#include "config/module_state.h"

#include "config/editor.h"
#include "config/editor_vars.h"
#include "config/files/entry_swap.h"
#include "config/files/operations.h"
#include "config/lists/languages.h"
#include "config/lists/menu_lists.h"
#include "config/lists/user_base.h"
#include "config/records/area_records.h"
#include "config/records/file_entry.h"
#include "config/records/menu_item_record.h"
#include "config/records/profile_record.h"
#include "config/records/system_records.h"
#include "config/records/user_record.h"

namespace config {

void ResetConfigState() {
  ResetMainEditor();
  ResetEditorVars();
  ResetBoardLanguages();
  ResetMenuListing();
  ResetAppliedLimits();
  ResetFileOperations();
  ResetEntrySwap();
  ResetAreaRecords();
  ResetSystemRecords();
  ResetFileEntries();
  ResetMenuItems();
  ResetProfileRecords();
  ResetUserRecords();
}

}  // namespace config
