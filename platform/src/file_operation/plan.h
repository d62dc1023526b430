// Turning a request's lists into items to work on: wildcards expanded, each source paired
// with the exact path it goes to, missing target folders made (after asking unless
// FOF_NOCONFIRMMKDIR or FOF_NOCONFIRMATION), and a folder copied into itself refused.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "context.h"
#include "open_folder.h"

namespace quillon::platform::fileop {

struct Item {
  std::string source;
  struct stat source_stat {};
  std::string target;  // the exact path it goes to; empty for a delete
};

// The items a source names: the path itself when it exists (or has no wildcard), else the
// entries of its folder whose names match the wildcard in its last part (files only
// under FOF_FILESONLY), in name order. `expanded` tells whether it was a wildcard.
bool ExpandSource(Context& ctx, const std::string& source, std::vector<Item>& items, bool& expanded);

// The items of a copy or a move. One target is a folder that every source goes into;
// with FOF_MULTIDESTFILES and one target per source, each source goes to its own target
// (into it when it is an existing folder or the source a wildcard).
bool PlanTransfer(Context& ctx, bool move, const std::vector<std::string>& sources,
                  const std::vector<std::string>& targets, std::vector<Item>& items);

// The items of a rename: one target per source, a bare name or a path in the source's own
// folder.
bool PlanRename(Context& ctx, const std::vector<std::string>& sources,
                const std::vector<std::string>& targets, std::vector<Item>& items);

// The items of a delete; the root, "." and ".." are refused.
bool PlanDelete(Context& ctx, const std::vector<std::string>& sources, std::vector<Item>& items);

// Opens the folder of a planned item's path (`path`) and checks that the item is still
// what was planned (`planned`, its device and inode). False (recorded) when not.
bool OpenItem(Context& ctx, const std::string& path, const struct stat& planned, Spot& spot);

}  // namespace quillon::platform::fileop
