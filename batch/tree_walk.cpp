// batch/tree_walk.cpp - a depth-first walk with the folders on the way down
// kept by device and inode, which is what makes a loop visible whatever the
// names the links give it.
#include "batch/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

constexpr std::string_view kInventorHeader = "#Inventor";
constexpr std::string_view kGzipMagic = "\x1f\x8b";

struct FolderId {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderId&) const = default;
};

// Enough of the file's start to tell; empty when it cannot be read.
std::string FirstBytes(const std::string& path) {
  char bytes[kInventorHeader.size()];
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  size_t have = 0;
  while (have < sizeof bytes) {
    const ssize_t count = read(fd, bytes + have, sizeof bytes - have);
    if (count > 0) {
      have += static_cast<size_t>(count);
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  close(fd);
  return std::string(bytes, have);
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

class Walker {
 public:
  Walker(std::string root, bool followLinks) : root_(std::move(root)), followLinks_(followLinks) {}

  TreeWalk Walk() {
    struct stat status;
    if (stat(root_.c_str(), &status) != 0) {
      result_.unreadable.push_back({root_, std::strerror(errno)});
    } else {
      WalkFolder("", {status.st_dev, status.st_ino});
    }
    return std::move(result_);
  }

 private:
  // `relative` is "" for the root, else "a/b".
  void WalkFolder(const std::string& relative, FolderId id) {
    const std::string path = Joined(root_, relative);
    std::vector<std::string> names;
    if (!ReadNames(path, names)) return;
    ancestors_.push_back(id);
    for (const std::string& name : names) Visit(Joined(relative, name));
    ancestors_.pop_back();
  }

  bool ReadNames(const std::string& path, std::vector<std::string>& names) {
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr) {
      result_.unreadable.push_back({path, std::strerror(errno)});
      return false;
    }
    while (const dirent* entry = readdir(folder)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(folder);
    // Byte order: the same on every machine and in every locale.
    std::sort(names.begin(), names.end());
    return true;
  }

  void Visit(const std::string& relative) {
    const std::string path = Joined(root_, relative);
    struct stat own;
    if (lstat(path.c_str(), &own) != 0) {
      result_.unreadable.push_back({path, std::strerror(errno)});
      return;
    }
    struct stat target = own;
    // A dangling link is no file at all: counted like any other non-model.
    if (S_ISLNK(own.st_mode) && stat(path.c_str(), &target) != 0) {
      result_.notInventor.push_back({path, "a symbolic link to nothing"});
      return;
    }
    if (S_ISDIR(target.st_mode)) {
      VisitFolder(relative, S_ISLNK(own.st_mode), {target.st_dev, target.st_ino});
    } else if (!S_ISREG(target.st_mode)) {
      result_.notInventor.push_back({path, "not a regular file"});
    } else if (LooksLikeInventor(FirstBytes(path))) {
      result_.files.push_back(relative);
    } else {
      result_.notInventor.push_back({path, "not an Inventor file"});
    }
  }

  void VisitFolder(const std::string& relative, bool throughLink, FolderId id) {
    if (throughLink && !followLinks_) {
      ++result_.linksNotFollowed;
      return;
    }
    const auto ancestor = std::find(ancestors_.begin(), ancestors_.end(), id);
    if (ancestor != ancestors_.end()) {
      // Only a link can lead back up: a folder cannot hold itself.
      std::string up = root_;
      const size_t depth = static_cast<size_t>(ancestor - ancestors_.begin());
      size_t start = 0;
      for (size_t level = 0; level < depth; ++level) start = relative.find('/', start) + 1;
      if (depth > 0) up = Joined(root_, relative.substr(0, start - 1));
      result_.loops.push_back({Joined(root_, relative), up});
      return;
    }
    WalkFolder(relative, id);
  }

  const std::string root_;
  const bool followLinks_;
  std::vector<FolderId> ancestors_;  // the root first, down to the folder being read
  TreeWalk result_;
};

}  // namespace

bool LooksLikeInventor(std::string_view firstBytes) {
  return firstBytes.starts_with(kInventorHeader) || firstBytes.starts_with(kGzipMagic);
}

TreeWalk WalkTree(const std::string& folder, bool followLinks) { return Walker(folder, followLinks).Walk(); }
