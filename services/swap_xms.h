// The extended-memory (XMS) back end of the swap store.
#pragma once
#include <cstdint>

namespace services {

struct XmsStore;

// The new store, or nil with SwapError set (7000: no XMS driver).
XmsStore* XmsStoreCreate(int32_t initialSize, int32_t maxSize);
void XmsStoreSeek(XmsStore* store, int32_t position);
void XmsStoreRead(XmsStore* store, void* buffer, int32_t count);
void XmsStoreWrite(XmsStore* store, const void* buffer, int32_t count);
void XmsStoreClose(XmsStore* store);

}  // namespace services
