// batch/job_pool.h - a few threads taking jobs from a shared index.
//
// Each thread takes the next job number from one atomic counter and runs it;
// nothing else is shared, so files convert side by side without a lock on
// the way. The thread that made the pool stays free to watch: it waits in
// short slices, drawing progress and passing on stop requests in between.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class JobPool {
 public:
  // Starts min(threads, count) threads running work(0) ... work(count - 1),
  // each job once, in no fixed order. Where the system gives fewer threads,
  // those it gives run every job; where it gives none, the constructor
  // runs them itself before it returns.
  JobPool(size_t count, unsigned threads, std::function<void(size_t)> work);
  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;
  ~JobPool();  // waits for every job

  // Waits until every job is done or `slice` has passed; true when done.
  bool WaitFor(std::chrono::milliseconds slice);
  // Sends `signal` to each thread still working, to interrupt a read or
  // write that waits (a stop flag alone would not end a read of a FIFO).
  void Interrupt(int signal);

 private:
  void RunJobs();
  // The threads that run jobs: those started, or this one when none could be.
  size_t Runners() const { return std::max<size_t>(threads_.size(), 1); }

  const size_t count_;
  const std::function<void(size_t)> work_;
  std::atomic<size_t> next_{0};
  std::mutex mutex_;  // guards finishedThreads_ for the waiting thread
  std::condition_variable allDone_;
  size_t finishedThreads_ = 0;
  std::vector<std::thread> threads_;
};
