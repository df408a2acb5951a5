#include "services/swap_xms.h"

#include "services/swap_store.h"

// No extended-memory driver is emulated yet, so this back end answers as a
// DOS machine without one: every call is 7000 and no store is ever made.
// The emulated driver and the block-moving store replace these.

namespace services {

XmsStore* XmsStoreCreate(int32_t, int32_t) {
  SwapError = kSwapXmsBase;
  return nullptr;
}

void XmsStoreSeek(XmsStore*, int32_t) { SwapError = kSwapXmsBase; }
void XmsStoreRead(XmsStore*, void*, int32_t) { SwapError = kSwapXmsBase; }
void XmsStoreWrite(XmsStore*, const void*, int32_t) { SwapError = kSwapXmsBase; }
void XmsStoreClose(XmsStore*) { SwapError = kSwapXmsBase; }

}  // namespace services
