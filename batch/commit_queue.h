// batch/commit_queue.h - threads that commit finished outputs while others
// go on converting.
//
// A file's last step, syncing its outputs and renaming them into place
// (output_set.h), waits on the device, not on a core: on ext4 it takes
// longer than converting a model of 5,000 triangles. The threads converting
// hand each file's commit here and take the next file, so -j N keeps N cores
// converting while these threads sleep in the syncs, several at once (the
// file system and the device work on several syncs together). Each job
// commits whole on one thread; jobs commit in no fixed order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "batch/convert_file.h"

class CommitQueue {
 public:
  using Work = std::function<void(size_t job, PendingCommit& commit)>;

  // Starts up to `threads` threads running `work` on each commit added.
  // Where the system gives none, Add runs the work itself.
  CommitQueue(unsigned threads, Work work);
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;
  ~CommitQueue();  // commits what was added, then ends the threads

  // Queues job's commit. Waits while every thread is busy and as many
  // again wait (so open files and memory stay bounded when the disk is
  // slower than the cores).
  void Add(size_t job, PendingCommit commit);
  // After the last Add: waits until every commit added is done or `slice`
  // has passed; true when done.
  bool WaitFor(std::chrono::milliseconds slice);
  // Sends `signal` to each thread, to end a wait for a folder's lock.
  void Interrupt(int signal);

 private:
  void Run();

  const Work work_;
  std::mutex mutex_;
  // Apart, so that each wakes only those who wait for it: a commit added
  // wakes one committing thread, one taken wakes one waiting Add.
  std::condition_variable added_;
  std::condition_variable taken_;
  std::condition_variable allDone_;
  std::deque<std::pair<size_t, PendingCommit>> waiting_;
  size_t busy_ = 0;  // commits being made
  bool ending_ = false;
  size_t most_ = 0;  // queued at once
  std::vector<std::thread> threads_;
};
