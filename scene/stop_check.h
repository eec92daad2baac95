// scene/stop_check.h - the question long loops ask: has the caller asked the
// read to stop?
//
// Drawing can run long on a small input (an Array of a million copies, a
// polygon of 10^5 corners cut ear by ear), and no read happens meanwhile
// that could carry a stop, so the drawing asks for itself. Each loop says
// how much work it did since it last asked; the caller's question is put
// only once per kWorkPerQuestion units (a face, a node, a corner looked at),
// which keeps its cost out of sight however cheap the loop, and bounds the
// time between two questions to a few milliseconds.
#pragma once

#include <cstdint>
#include <functional>

class StopCheck {
 public:
  static constexpr uint64_t kWorkPerQuestion = uint64_t{1} << 14;

  // `asked` may be empty: then nothing ever stops.
  explicit StopCheck(std::function<bool()> asked) : asked_(std::move(asked)) {}

  // Counts `work` units done; true once the caller has said stop (and from
  // then on, without asking again).
  bool Stopped(uint64_t work = 1) {
    if (stopped_) return true;
    sinceQuestion_ += work;
    if (sinceQuestion_ < kWorkPerQuestion || !asked_) return false;
    sinceQuestion_ = 0;
    stopped_ = asked_();
    return stopped_;
  }
  // True when a question was answered with a stop.
  bool stopped() const { return stopped_; }

 private:
  std::function<bool()> asked_;
  uint64_t sinceQuestion_ = 0;
  bool stopped_ = false;
};
