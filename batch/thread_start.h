// batch/thread_start.h - as many threads as the system gives.
#pragma once

#include <cstddef>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

// Starts up to `count` threads running `body`. Where the system gives fewer
// (a process or an address-space limit), those started do the work; the
// caller decides what to do with none.
inline std::vector<std::thread> StartThreads(size_t count, const std::function<void()>& body) {
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    try {
      threads.emplace_back(body);
    } catch (const std::system_error&) {
      break;
    }
  }
  return threads;
}
