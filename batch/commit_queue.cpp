// batch/commit_queue.cpp - the committing threads.
#include "batch/commit_queue.h"

#include <pthread.h>

#include <csignal>

#include "batch/thread_start.h"

// Passes commits from Add to threads looping in Run, through a deque guarded by one mutex. A
// commit counts as waiting until a thread takes it, then as busy until its work returns; WaitFor
// and Interrupt judge by both counts.
CommitQueue::CommitQueue(unsigned threads, Work work) : work_(std::move(work)) {
  threads_ = StartThreads(threads, [this] { Run(); });
  // The threads obtained, not those asked for, set the bound: with 3 running, 3 commits may wait
  // while 3 are being made, and a seventh Add blocks.
  most_ = threads_.size();
}

CommitQueue::~CommitQueue() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the mutex, or a thread between testing the condition and sleeping could miss the
    // wake-up and never be joined.
    ending_ = true;
  }
  added_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void CommitQueue::Add(size_t job, PendingCommit commit) {
  if (threads_.empty()) {
    work_(job, commit);
    return;
  }
  {
    std::unique_lock lock(mutex_);
    taken_.wait(lock, [this] { return waiting_.size() < most_; });
    waiting_.emplace_back(job, std::move(commit));
  }
  added_.notify_one();
}

void CommitQueue::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    added_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // ending, and nothing left
    auto [job, commit] = std::move(waiting_.front());
    waiting_.pop_front();
    // Counted under the same lock as the removal, so WaitFor cannot see an empty queue and miss
    // the commit in hand.
    ++busy_;
    lock.unlock();
    taken_.notify_one();  // room for another Add
    work_(job, commit);
    lock.lock();
    if (--busy_ == 0 && waiting_.empty()) allDone_.notify_all();
  }
}

bool CommitQueue::WaitFor(std::chrono::milliseconds slice) {
  std::unique_lock lock(mutex_);
  return allDone_.wait_for(lock, slice, [this] { return waiting_.empty() && busy_ == 0; });
}

void CommitQueue::Interrupt(int signal) {
  const std::lock_guard lock(mutex_);
  if (waiting_.empty() && busy_ == 0) return;
  // Every thread is joined only in the destructor: signalling an idle one is harmless.
  for (std::thread& thread : threads_) pthread_kill(thread.native_handle(), signal);
}
