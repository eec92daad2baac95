// batch/job_pool.cpp - the threads of a pool.
#include "batch/job_pool.h"

#include <pthread.h>

#include <algorithm>
#include <csignal>

#include "batch/thread_start.h"

JobPool::JobPool(size_t count, unsigned threads, std::function<void(size_t)> work)
    : count_(count), work_(std::move(work)) {
  threads_ = StartThreads(std::max<size_t>(1, std::min<size_t>(threads, count)), [this] { RunJobs(); });
  // Not even one: the jobs run here, one after another, before anyone
  // watches. A stop still ends them through the stop flag; only the
  // progress line is not drawn.
  if (threads_.empty()) RunJobs();
}

JobPool::~JobPool() {
  for (std::thread& thread : threads_) thread.join();
}

void JobPool::RunJobs() {
  for (size_t job = next_.fetch_add(1); job < count_; job = next_.fetch_add(1)) {
    work_(job);
  }
  std::lock_guard lock(mutex_);
  ++finishedThreads_;
  allDone_.notify_all();
}

bool JobPool::WaitFor(std::chrono::milliseconds slice) {
  std::unique_lock lock(mutex_);
  return allDone_.wait_for(lock, slice, [this] { return finishedThreads_ == Runners(); });
}

void JobPool::Interrupt(int signal) {
  std::lock_guard lock(mutex_);
  if (finishedThreads_ == Runners()) return;
  // A finished thread may have ended already: signalling it is harmless
  // while it is joinable, and every thread is joined only in the destructor.
  for (std::thread& thread : threads_) pthread_kill(thread.native_handle(), signal);
}
