// What the finder's tests share: its switches, a search and its checked results.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "quillon/find_files.h"
#include "quillon/platform/file_time.h"
#include "quillon/rtl/path_syntax.h"

namespace quillon::test::finder {

using Paths = std::vector<std::string>;

inline constexpr uint64_t kTicksPerSecond = 10'000'000;
inline platform::FILETIME AtUnix(int64_t seconds) {
  return platform::UnixTimeToFileTime(seconds, 0);
}

struct Switches {
  bool hidden = false;
  bool system = false;
  bool volume = false;
  bool directory = false;
};

inline void Configure(TFindFiles& finder, const std::string& dir, const std::string& mask, Switches s = {}) {
  finder.SetSearchDir(dir);
  finder.SetFileMask(mask);
  finder.SetHidden(s.hidden);
  finder.SetSysFile(s.system);
  finder.SetVolumeId(s.volume);
  finder.SetDirectory(s.directory);
}

// `path` with the system's delimiter written as "/", so that one expectation serves both
// systems (on POSIX the path itself).
inline std::string Portable(std::string path) {
  if (rtl::PathDelim() != '/') std::replace(path.begin(), path.end(), rtl::PathDelim(), '/');
  return path;
}

// Checks the finder's invariant and returns its paths, delimited by "/" (Portable).
inline Paths Results(const TFindFiles& finder) {
  EXPECT_EQ(finder.Count(), finder.FileNames()->Count());
  EXPECT_EQ(finder.Count(), finder.Files()->Count());
  Paths paths;
  for (int32_t i = 0; i < finder.Count(); ++i) {
    EXPECT_EQ(finder.FileNames()->Strings(i), finder.Files()->Items(i)->FullName);
    paths.push_back(Portable(finder.FileNames()->Strings(i)));
  }
  return paths;
}

inline Paths Find(const std::string& dir, const std::string& mask, Switches s = {}) {
  TFindFiles finder(nullptr);
  Configure(finder, dir, mask, s);
  finder.Execute();
  return Results(finder);
}

// Paths relative to `root` ("" for the root's own prefix).
inline Paths Relative(const Paths& paths, const std::string& root) {
  Paths out;
  for (const std::string& p : paths) out.push_back(p.rfind(root, 0) == 0 ? p.substr(root.size()) : "!" + p);
  return out;
}

}  // namespace quillon::test::finder
