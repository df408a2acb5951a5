// The open stores of one swap-store back end, newest first, with the exit
// handler that closes them all when the program ends: each back end (disk,
// expanded and extended memory) keeps one such list as its module state and
// puts its handler in the exit chain when it creates its first store.
#pragma once

#include "platform/runtime/runtime.h"

namespace services {

// Store: a record with a `next` pointer.
template <class Store>
struct OpenStores {
  Store* head = nullptr;
  platform::ExitLink exit;

  // Puts the back end's exit handler (which calls CloseAllAtExit) in the
  // exit chain unless it is there already.
  void InstallExitHandler(platform::ExitProcedure handler) noexcept { exit.Install(handler); }

  // The new store goes first.
  void Add(Store* store) noexcept {
    store->next = head;
    head = store;
  }

  void Unlink(Store* store) noexcept {
    for (Store** link = &head; *link != nullptr; link = &(*link)->next) {
      if (*link == store) {
        *link = store->next;
        store->next = nullptr;
        return;
      }
    }
  }

  // The exit handler's body: hands the chain on, then closes the newest
  // store until none is left (close takes the store off the list).
  void CloseAllAtExit(void (*close)(Store*)) {
    exit.HandOver();
    while (head != nullptr) close(head);
  }
};

}  // namespace services
