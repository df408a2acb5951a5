#include "services/swap_ems.h"

#include "services/swap_store.h"

// No expanded-memory driver is emulated yet, so this back end answers as a
// DOS machine without one: every call is 9000 and no store is ever made.
// The emulated driver and the page-mapping store replace these.

namespace services {

EmsStore* EmsStoreCreate(int32_t, int32_t) {
  SwapError = kSwapEmsBase;
  return nullptr;
}

void EmsStoreSeek(EmsStore*, int32_t) { SwapError = kSwapEmsBase; }
void EmsStoreRead(EmsStore*, void*, int32_t) { SwapError = kSwapEmsBase; }
void EmsStoreWrite(EmsStore*, const void*, int32_t) { SwapError = kSwapEmsBase; }
void EmsStoreClose(EmsStore*) { SwapError = kSwapEmsBase; }

}  // namespace services
