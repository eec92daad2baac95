// tests/support/wait_until.h - waiting on a condition, not for a fixed time.
#pragma once

#include <chrono>
#include <thread>

// Asks `condition` every millisecond until it holds or `limit` has passed;
// true when it held. The limit only bounds a test that is failing, so it is
// generous: a sanitized build on a loaded machine may take many times longer
// than a quiet one to reach the state waited for.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
