// tests/support/scene_reader_double.cpp - the line language of the stand-in.
#include "tests/support/scene_reader_double.h"

#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Keeps the state that outlasts one line: the point lists by id, the list now being filled and the
// current matrix. Line handles one line at a time and returns an error only when the read must
// stop.
class Double {
 public:
  Double(GeometrySink& sink, Warnings& warnings) : sink_(sink), warnings_(warnings) {}

  std::optional<ReadError> Line(const std::string& text, uint64_t number) {
    std::istringstream in(text);
    std::string word;
    in >> word;
    if (word == "list") {
      auto list = std::make_unique<PointList>();
      in >> list->id;
      // Taken before the move below empties the pointer; the list itself stays at the same heap
      // address, so filling_ remains valid.
      filling_ = list.get();
      lists_[list->id] = std::move(list);
    } else if (word == "p") {
      Vec3 p;
      in >> p.x >> p.y >> p.z;
      filling_->points.push_back(p);
    } else if (word == "matrix") {
      for (auto& row : matrix_.m) {
        for (float& value : row) in >> value;
      }
    } else if (word == "shape") {
      std::string name;
      uint64_t id = 0;
      in >> name >> id;
      // A shape must name an id that an earlier list line made, since at() throws
      // std::out_of_range for an unknown one.
      sink_.BeginShape(name, *lists_.at(id), matrix_);
    } else if (word == "f") {
      std::vector<uint32_t> corners;
      // Stops at the end of the line or at the first word that is not a number, so "f 0 1 2" gives
      // the corners 0, 1 and 2.
      for (uint32_t corner; in >> corner;) corners.push_back(corner);
      sink_.Face(corners);
    } else if (word == "repeat") {
      uint64_t count = 0;
      in >> count;
      std::vector<uint32_t> corners;
      for (uint32_t corner; in >> corner;) corners.push_back(corner);
      for (uint64_t i = 0; i < count; ++i) sink_.Face(corners);
    } else if (word == "end") {
      sink_.EndShape();
    } else if (word == "warn" || word == "error") {
      std::string kind;
      if (word == "warn") in >> kind;
      Place place;
      in >> place.line >> place.column;
      std::string message;
      // Skips the blanks after the column, then keeps the rest of the line with its inner blanks.
      std::getline(in >> std::ws, message);
      if (word == "error") return ReadError{place, message};
      warnings_.Add(kind, place, message);
    } else if (!word.empty()) {
      return ReadError{{number, 1}, "unknown line '" + word + "'"};
    }
    return std::nullopt;
  }

 private:
  GeometrySink& sink_;
  Warnings& warnings_;
  std::map<uint64_t, std::unique_ptr<PointList>> lists_;
  // Points into lists_, which owns the list; null until the first list line, so p lines must
  // follow one.
  PointList* filling_ = nullptr;
  Matrix matrix_;
};

}  // namespace

std::optional<ReadError> ReadSceneDouble(ByteSource& input, const ReadOptions&, GeometrySink& sink,
                                         Warnings& warnings) {
  Double reader(sink, warnings);
  std::string pending;
  uint64_t number = 0;
  std::vector<char> block(64 * 1024);
  for (;;) {
    const long count = input.Read(block.data(), block.size());
    if (count < 0) return ReadError{{}, std::string("cannot read: ") + std::strerror(static_cast<int>(-count))};
    if (count == 0) break;
    pending.append(block.data(), static_cast<size_t>(count));
    size_t start = 0;
    // A line may be split between blocks: "p 1 2" stays in pending until a later block brings " 3"
    // and the line end.
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      if (auto error = reader.Line(pending.substr(start, end - start), ++number)) return error;
    }
    pending.erase(0, start);
  }
  // The last line may lack its line end.
  if (!pending.empty()) return reader.Line(pending, ++number);
  return std::nullopt;
}

// The real reader brings its own; this one keeps the first place and message
// of a kind and counts the rest.
void Warnings::Add(std::string_view kind, Place place, std::string_view message) {
  for (Warning& warning : warnings_) {
    if (warning.kind == kind) {
      ++warning.count;
      return;
    }
  }
  warnings_.push_back({std::string(kind), std::string(message), place, 1});
}
