// The queue that commits converted files beside the converting threads:
// every commit handed to it is made exactly once, also when adds come from
// several threads at once and outpace the committing threads (Add then
// waits), and on the adding thread itself where no thread could be started.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "batch/commit_queue.h"

namespace {

TEST(CommitQueueTest, EveryCommitIsMadeOnceWhateverTheThreads) {
  constexpr size_t kAdders = 3;
  constexpr size_t kJobsEach = 200;
  for (const unsigned threads : {0u, 1u, 4u}) {
    SCOPED_TRACE(threads);
    std::vector<std::atomic<int>> made(kAdders * kJobsEach);
    std::mutex mutex;
    std::set<std::thread::id> committers;
    std::set<std::thread::id> adders;
    {
      CommitQueue queue(threads, [&](size_t job, PendingCommit& commit) {
        EXPECT_EQ(commit.folder, "folder " + std::to_string(job));
        made[job].fetch_add(1);
        const std::lock_guard lock(mutex);
        committers.insert(std::this_thread::get_id());
      });
      std::vector<std::thread> adding;
      for (size_t a = 0; a < kAdders; ++a) {
        adding.emplace_back([&, a] {
          {
            const std::lock_guard lock(mutex);
            adders.insert(std::this_thread::get_id());
          }
          for (size_t j = a * kJobsEach; j < (a + 1) * kJobsEach; ++j) {
            queue.Add(j, PendingCommit{OutputSet(), "folder " + std::to_string(j)});
          }
        });
      }
      for (std::thread& thread : adding) thread.join();
      // The watching thread's loop: done once all are made.
      while (!queue.WaitFor(std::chrono::milliseconds(100))) {
      }
      for (size_t j = 0; j < made.size(); ++j) ASSERT_EQ(made[j].load(), 1) << "job " << j;
    }
    for (const std::thread::id& id : committers) {
      EXPECT_EQ(adders.count(id), threads == 0 ? 1u : 0u) << "committed on an adding thread";
    }
    EXPECT_LE(committers.size(), threads == 0 ? kAdders : threads);
  }
}

// What is still queued when the queue goes is committed, not dropped: a
// conversion said done must have its files in place.
TEST(CommitQueueTest, TheEndCommitsWhatIsQueued) {
  std::atomic<int> made{0};
  {
    CommitQueue queue(2, [&](size_t, PendingCommit&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      made.fetch_add(1);
    });
    for (size_t j = 0; j < 20; ++j) queue.Add(j, PendingCommit{});
  }
  EXPECT_EQ(made.load(), 20);
}

}  // namespace
