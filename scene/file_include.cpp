// scene/file_include.cpp - File nodes: another file's top-level nodes drawn
// where the node stands.
//
// The included file's nodes act as a Group's children: what they set (a
// transform, coordinates) holds for the nodes after the File node, as in the
// reference library. A relative name is found in the folder of the file that
// names it. The file is read when the node is drawn, so a USE of a File node
// reads it again; the scene it draws is the same.
//
// Where the reference library cannot open the file, it says so and reads
// on with the File node empty: so does this, with a warning. Where the file
// does not read, the reference also reads on, but the shapes drawn before
// the fault are already in the sink here, so that stops the read. A file
// that includes itself, directly or through others, would be read forever
// (the reference overflows its stack): an error naming the chain.
#include <string>

#include "scene/scene_drawer.h"
#include "scene/scene_reader.h"

namespace {

// Symbolic links can hide a cycle from the names; this many files deep is
// taken as one.
constexpr size_t kMaxIncludeDepth = 64;

std::string Quote(const std::filesystem::path& path) {
  std::string quoted = "'";
  quoted += path.generic_string();
  quoted += '\'';
  return quoted;
}

std::string ChainText(const std::vector<std::filesystem::path>& chain, const std::filesystem::path& last) {
  std::string text;
  for (const auto& path : chain) text += path.generic_string() + " -> ";
  return text + last.generic_string();
}

std::string PlaceText(Place place) {
  if (place.line == 0) return "";
  return "line " + std::to_string(place.line) + ", column " + std::to_string(place.column) + ": ";
}

}  // namespace

bool SceneDrawer::Include(const SceneNode& file, TraversalState& state, int depth) {
  const FieldValue* name = file.Field("name");
  if (!name || name->ignored || name->word.empty()) return true;  // names no file
  std::filesystem::path folder = includeChain_.empty() ? options_.folder : includeChain_.back().parent_path();
  std::filesystem::path path = (folder / std::filesystem::path(name->word)).lexically_normal();

  // The chain of files being read, the outermost (when it is a file) first.
  std::vector<std::filesystem::path> chain;
  if (!options_.file.empty()) chain.push_back(options_.file.lexically_normal());
  chain.insert(chain.end(), includeChain_.begin(), includeChain_.end());
  for (const auto& open : chain) {
    if (open == path) {
      return Stop(file.place, "File node includes " + Quote(path) + ", which is already being read: " +
                                  ChainText(chain, path));
    }
  }
  if (includeChain_.size() >= kMaxIncludeDepth) {
    return Stop(file.place, "File nodes nested more than " + std::to_string(kMaxIncludeDepth) +
                                " files deep: " + ChainText(chain, path));
  }

  std::string why = "no files can be opened here";
  std::unique_ptr<ByteSource> source = options_.openFile ? options_.openFile(path, why) : nullptr;
  if (!source) {
    warnings_.Add("file-missing:" + path.generic_string(), file.place,
                  "File node names " + Quote(path) + ": " + why + "; it draws nothing");
    return true;
  }
  includeChain_.push_back(path);
  std::optional<ReadError> failure = ReadIncludedScene(*source, *this, warnings_, state, depth + 1);
  includeChain_.pop_back();
  if (!failure) return true;
  if (error_) {
    // A file further in stopped the read, and its message says which; the
    // place is this node's, so that it is in the file the caller named.
    error_->place = file.place;
    return false;
  }
  return Stop(file.place, "the file " + Quote(path) + " named by this File node does not read: " +
                              PlaceText(failure->place) + failure->message);
}
