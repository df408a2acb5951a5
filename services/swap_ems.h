// The expanded-memory (EMS) back end of the swap store.
#pragma once
#include <cstdint>

namespace services {

struct EmsStore;

// The new store, or nil with SwapError set (9000: no EMS driver).
EmsStore* EmsStoreCreate(int32_t initialSize, int32_t maxSize);
void EmsStoreSeek(EmsStore* store, int32_t position);
void EmsStoreRead(EmsStore* store, void* buffer, int32_t count);
void EmsStoreWrite(EmsStore* store, const void* buffer, int32_t count);
void EmsStoreClose(EmsStore* store);

}  // namespace services
