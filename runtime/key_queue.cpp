/*
 * Passes keystrokes between threads in arrival order, through a ring guarded by one mutex.
 */
#include "runtime/key_queue.h"

bool KeyQueue::Put(Key key) {
  std::lock_guard lock(mutex_);
  const int next = (tail_ + 1) % kSlots;
  // Filling the last free slot would make tail_ equal head_, and a full ring would look empty.
  if (next == head_) return false;
  slots_[static_cast<size_t>(tail_)] = key;
  tail_ = next;
  return true;
}

std::string KeyQueue::Take() {
  std::lock_guard lock(mutex_);
  if (head_ == tail_) return {};
  const Key key = slots_[static_cast<size_t>(head_)];
  head_ = (head_ + 1) % kSlots;
  if (key.code != 0 || key.scan == 0) return std::string(1, static_cast<char>(key.code));
  return std::string{'\0', static_cast<char>(key.scan)};
}

void KeyQueue::Clear() {
  std::lock_guard lock(mutex_);
  head_ = tail_ = 0;
}
