// scene/drawing/file_include.cpp - File nodes: another file's top-level nodes drawn
// where the node stands.
//
// The included file's nodes act as a Group's children: what they set (a
// transform, coordinates) holds for the nodes after the File node, as in the
// reference library. A relative name is found in the folder of the file that
// names it. Each file is read once, whole, and kept: a File node that names
// it again (under any spelling of its path: files are told apart by
// ByteSource::Identity) or a USE of a File node draws the same scene again,
// as a USE does. Kept File nodes read their file when they are read, so
// that the draw limits see what an included file holds before it is drawn.
//
// Where the reference library cannot open the file, it says so and reads
// on with the File node empty: so does this, with a warning. A file the
// opener refuses (a device, a FIFO, a file outside the folder allowed) is an
// error. Where the file does not read, the reference also reads on, but the
// shapes drawn before the fault are already in the sink here, so that stops
// the read. A file that includes itself, directly or through others, would
// be read forever (the reference overflows its stack): an error naming the
// chain.
#include <string>

#include "scene/drawing/scene_drawer.h"

namespace {

// A chain of files this deep is taken as a mistake, cycle or not.
constexpr size_t kMaxIncludeDepth = 64;

// The node that holds an included file's top-level nodes, which act as a Group's children.
const NodeKind kIncludedScene{"File", NodeRole::kGroup, true, {}};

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

std::string PathIdentity(const std::filesystem::path& path) { return "path:" + path.lexically_normal().generic_string(); }

}  // namespace

bool SceneDrawer::Include(const SceneNode& file, TraversalState& state, int depth) {
  bool ok = true;
  std::shared_ptr<SceneNode> scene = IncludedScene(file, depth, ok);
  if (!scene) return ok;
  return DrawIncluded(*scene, state, depth);
}

bool SceneDrawer::DrawIncluded(const SceneNode& scene, TraversalState& state, int depth) {
  drawnFolders_.push_back(scene.folder);
  const bool ok = Draw(scene, state, depth + 1);
  drawnFolders_.pop_back();
  return ok;
}

bool SceneDrawer::ResolveFile(SceneNode& file, int depth) {
  bool ok = true;
  if (std::shared_ptr<SceneNode> scene = IncludedScene(file, depth, ok)) file.children.push_back(std::move(scene));
  return ok;
}

std::shared_ptr<SceneNode> SceneDrawer::IncludedScene(const SceneNode& file, int depth, bool& ok) {
  const FieldValue* name = file.Field("name");
  if (!name || name->ignored || name->word.empty()) return nullptr;  // names no file
  std::filesystem::path folder = includeChain_.empty() ? options_.folder : includeChain_.back().path.parent_path();
  std::filesystem::path path = (folder / std::filesystem::path(name->word)).lexically_normal();

  // The chain of files being read, the outermost (when it is a file) first.
  std::vector<std::filesystem::path> chain;
  std::vector<std::string> identities;
  if (!options_.file.empty() || !outermostIdentity_.empty()) {
    chain.push_back(options_.file.lexically_normal());
    identities.push_back(outermostIdentity_.empty() ? PathIdentity(options_.file) : outermostIdentity_);
  }
  for (const OpenFile& open : includeChain_) {
    chain.push_back(open.path);
    identities.push_back(open.identity);
  }
  if (includeChain_.size() >= kMaxIncludeDepth) {
    ok = Stop(file.place, "File nodes nested more than " + std::to_string(kMaxIncludeDepth) +
                              " files deep: " + ChainText(chain, path));
    return nullptr;
  }

  IncludedFile opened;
  if (options_.openFile) {
    opened = options_.openFile(path, folder);
  } else {
    opened.why = "no files can be opened here";
  }
  if (!opened.source) {
    if (opened.refused) {
      ok = Stop(file.place, "File node names " + Quote(path) + ": " + opened.why);
    } else {
      warnings_.Add("file-missing:" + path.generic_string(), file.place,
                    "File node names " + Quote(path) + ": " + opened.why + "; it draws nothing");
    }
    return nullptr;
  }
  std::string identity = opened.source->Identity();
  if (identity.empty()) identity = PathIdentity(path);
  for (const std::string& open : identities) {
    if (open == identity) {
      ok = Stop(file.place, "File node includes " + Quote(path) + ", which is already being read: " +
                                ChainText(chain, path));
      return nullptr;
    }
  }
  if (auto found = includedScenes_.find(identity); found != includedScenes_.end()) return found->second;

  auto scene = std::make_shared<SceneNode>();
  scene->kind = &kIncludedScene;
  scene->place = file.place;
  scene->folder = path.parent_path();
  includeChain_.push_back(OpenFile{path, identity});
  std::optional<ReadError> failure = readIncluded_(*opened.source, *this, warnings_, *scene, depth + 1);
  includeChain_.pop_back();
  if (failure) {
    if (error_) {
      // A file further in stopped the read, and its message says which; the
      // place is this node's, so that it is in the file the caller named.
      error_->place = file.place;
      ok = false;
    } else {
      ok = Stop(file.place, "the file " + Quote(path) + " named by this File node does not read: " +
                                PlaceText(failure->place) + failure->message);
    }
    return nullptr;
  }
  scene->complete = true;
  includedScenes_.emplace(identity, scene);
  return scene;
}
