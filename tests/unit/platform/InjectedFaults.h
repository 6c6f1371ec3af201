#pragma once
// Store faults injected by a test last for that test only, and retries do not wait.
#include "engine/platform/PrefsStore.h"

struct InjectedFaults {
  InjectedFaults() {
    engine::platform::PrefsStore::TestFaults() = engine::platform::PrefsStore::Faults{};
    engine::platform::PrefsStore::TestFaults().retryPause = {};
  }
  ~InjectedFaults() { engine::platform::PrefsStore::TestFaults() = engine::platform::PrefsStore::Faults{}; }
  InjectedFaults(const InjectedFaults&) = delete;
  InjectedFaults& operator=(const InjectedFaults&) = delete;
};
