// batch/tree_walk.h - the Inventor files under a folder, for `korvel -r`.
//
// A file is taken by its content, not its name: archives hold models called
// `.iv`, `.ivz`, `.wrl.gz` or nothing at all. Its first bytes are the
// Inventor header line ("#Inventor V2.1 ascii") or the gzip signature
// (1f 8b), which the reader takes apart itself. Only regular files are
// opened to look (a FIFO would block the walk); everything else is counted
// as "not Inventor" and said once for the whole walk.
//
// Symbolic links to files are followed; links to folders only when asked
// (-L), and then a link back to a folder on the way down is a loop: it is
// noted and not followed, so the walk ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The first bytes of a file say it is an Inventor scene, plain or gzipped.
bool LooksLikeInventor(std::string_view firstBytes);

struct Unreadable {
  std::string path;  // as the walk reached it: the folder given, then names under it
  std::string why;   // "Permission denied"
};

struct LinkLoop {
  std::string link;    // "models/a/up"
  std::string target;  // the folder it leads back to: "models/"
};

// A file the walk passed over, for the report.
struct NotInventor {
  std::string path;    // as the walk reached it: "models/sub/readme.txt"
  std::string reason;  // "not an Inventor file", "not a regular file", "a symbolic link to nothing"
};

struct TreeWalk {
  std::vector<std::string> files;       // relative to the folder, '/'-separated, sorted by bytes
  std::vector<NotInventor> notInventor; // files skipped for their content (or for being no file)
  uint64_t linksNotFollowed = 0;        // symbolic links to folders, without -L
  std::vector<LinkLoop> loops;          // links that lead back up, not followed
  std::vector<Unreadable> unreadable;   // folders, and entries of them, that could not be looked at
};

// Walks `folder` (given as the user wrote it) and everything under it.
TreeWalk WalkTree(const std::string& folder, bool followLinks);
