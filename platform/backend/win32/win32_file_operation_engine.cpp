#include "quillon/platform/win32_file_operation_engine.h"

#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "file_operation/paths.h"
#include "quillon/rtl/wide_text.h"
#include "shell_calls.h"

namespace quillon::platform {

namespace {

using win32::EntryKind;

// The UTF-8 form of a path, for the UI and for messages.
std::string Narrow(const std::wstring& path) {
  return rtl::Utf8FromWide(path);
}

// The flags that keep every window of the shell closed, for an item whose questions the
// engine has asked already.
constexpr FILEOP_FLAGS kNoShellWindows = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
// The shell's codes the engine reports as the shell would.
constexpr int kSameFile = 0x71;         // the source is its own target
constexpr int kFileWhereFolder = 0x7E;  // a file stands where the target folder should be
constexpr int kFolderWhereFile = 0x80;  // a folder would replace a file, or a file a folder
constexpr int kNotFound = 2;            // the system's "file not found"

// The paths of a double-NUL list, up to its end.
std::vector<std::string> ReadList(const char* list) {
  std::vector<std::string> paths;
  if (list == nullptr) return paths;
  while (*list != '\0') {
    paths.emplace_back(list);
    list += paths.back().size() + 1;
  }
  return paths;
}

// A double-NUL list of UTF-16 paths; the string's own terminator is one NUL more.
std::wstring ShellList(const std::vector<std::wstring>& paths) {
  std::wstring list;
  for (const std::wstring& path : paths) {
    list += path;
    list += L'\0';
  }
  list += L'\0';
  return list;
}

std::wstring Parent(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  // "C:\a" lies in "C:\", not in "C:".
  if (slash == 0 || (slash == 2 && path[1] == L':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

std::wstring Base(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') return folder + name;
  return folder + L'\\' + name;
}

bool HasWildcard(const std::wstring& name) {
  return name.find_first_of(L"*?") != std::wstring::npos;
}

std::string Quoted(const std::wstring& path) {
  return "'" + Narrow(path) + "'";
}

const char* VerbOf(std::uint32_t function) {
  switch (function) {
    case FO_MOVE:
      return "move";
    case FO_DELETE:
      return "delete";
    case FO_RENAME:
      return "rename";
    default:
      return "copy";
  }
}

const char* ProgressVerbOf(std::uint32_t function) {
  switch (function) {
    case FO_MOVE:
      return "Moving";
    case FO_DELETE:
      return "Deleting";
    case FO_RENAME:
      return "Renaming";
    default:
      return "Copying";
  }
}

// One source and the name it takes.
struct Item {
  size_t line = 0;      // of the request's source list
  std::wstring source;  // full path
  std::wstring target;  // full path; empty for a delete
  bool merge = false;   // a folder going into the existing folder `target`
  bool skip = false;    // declined by the user
};

// One request, planned and carried out item by item: what the engine does for a UI, and
// for FOF_RENAMEONCOLLISION.
class Operation {
 public:
  Operation(SHFILEOPSTRUCTA& request, FileOperationUi* ui, FileOperationFailure& failure)
      : request_(request), ui_(ui), failure_(failure) {}

  int Run();

 private:
  bool Has(FILEOP_FLAGS flag) const { return (request_.fFlags & flag) != 0; }
  bool MultiDest() const {
    return request_.wFunc != FO_DELETE && request_.wFunc != FO_RENAME && Has(FOF_MULTIDESTFILES);
  }
  int Verdict();
  int Stop(int code, const std::wstring& path, const std::string& reason);
  int Cancelled();
  // After an item failed: true to go on (the item skipped, or tried again when `retry`).
  bool Settle(int code, const std::wstring& path, const std::string& reason, bool& retry);

  int PassThrough(const std::vector<std::wstring>& from, const std::vector<std::wstring>& to);
  bool PlanSources(const std::vector<std::wstring>& from);
  bool PlanTargets(const std::vector<std::wstring>& to);
  bool SettleCollision(Item& item);
  std::optional<std::wstring> FreeName(const std::wstring& target, bool is_folder);
  int RunAsOne();
  int RunEach();
  int RunItem(const Item& item);
  int RunShellRename(const std::wstring& from, const std::wstring& to);

  SHFILEOPSTRUCTA& request_;
  FileOperationUi* ui_;
  FileOperationFailure& failure_;
  std::wstring title_;
  std::vector<Item> items_;
  size_t request_sources_ = 0;
  bool wildcards_ = false;
  bool aborted_ = false;
  std::optional<CollisionAction> for_all_;
};

int Operation::Stop(int code, const std::wstring& path, const std::string& reason) {
  failure_.code = code;
  failure_.path = Narrow(path);
  failure_.reason = reason;
  aborted_ = true;
  if (ui_ != nullptr && !Has(FOF_NOERRORUI) && code != kFileOperationCancelled)
    ui_->ShowError(failure_.path, reason);
  return Verdict();
}

int Operation::Cancelled() {
  failure_.code = kFileOperationCancelled;
  failure_.reason = "cancelled by the user";
  aborted_ = true;
  return Verdict();
}

int Operation::Verdict() {
  request_.fAnyOperationsAborted = aborted_ || failure_.skipped > 0 || failure_.code != 0 ? 1 : 0;
  return failure_.code;
}

bool Operation::Settle(int code, const std::wstring& path, const std::string& reason, bool& retry) {
  retry = false;
  if (ui_ == nullptr || Has(FOF_NOERRORUI)) {
    Stop(code, path, reason);
    return false;
  }
  switch (ui_->AskAboutFailure(Narrow(path), reason)) {
    case FailureAction::kSkip:
      ++failure_.skipped;
      return true;
    case FailureAction::kRetry:
      retry = true;
      return true;
    case FailureAction::kCancel:
      break;
  }
  failure_.code = code;
  failure_.path = Narrow(path);
  failure_.reason = reason;
  aborted_ = true;
  return false;
}

int Operation::PassThrough(const std::vector<std::wstring>& from, const std::vector<std::wstring>& to) {
  const std::wstring from_list = ShellList(from);
  const std::wstring to_list = ShellList(to);
  win32::ShellRequest shell;
  shell.window = request_.hwnd;
  shell.function = request_.wFunc;
  shell.from = from.empty() ? nullptr : from_list.c_str();
  shell.to = request_.pTo == nullptr ? nullptr : to_list.c_str();
  shell.flags = request_.fFlags;
  shell.title = title_.c_str();
  bool aborted = false;
  const int result = win32::RunShellOperation(shell, aborted);
  request_.fAnyOperationsAborted = aborted ? 1 : 0;
  if (result != 0) {
    failure_.code = result;
    failure_.reason = std::string("cannot ") + VerbOf(request_.wFunc) + ": " + win32::ShellResultText(result);
  }
  return result;
}

bool Operation::PlanSources(const std::vector<std::wstring>& from) {
  // Wildcards pair with no target line of their own, so only a copy or a move into one
  // folder expands them, as the shell does.
  const bool expand = request_.wFunc == FO_DELETE || (request_.wFunc != FO_RENAME && !MultiDest());
  for (size_t line = 0; line < from.size(); ++line) {
    const std::wstring& path = from[line];
    const std::wstring full = win32::FullPath(path);
    if (full.empty()) {
      Stop(EINVAL, path,
           "cannot " + std::string(VerbOf(request_.wFunc)) + " " + Quoted(path) + ": not a valid path");
      return false;
    }
    if (expand && HasWildcard(Base(full))) {
      wildcards_ = true;
      const std::wstring folder = Parent(full);
      for (const std::wstring& name : win32::Matches(folder, Base(full), Has(FOF_FILESONLY)))
        items_.push_back({line, Join(folder, name), {}});
      continue;
    }
    for (bool retry = true; retry;) {
      retry = false;
      if (win32::Probe(full) != EntryKind::kNone) {
        items_.push_back({line, full, {}});
      } else if (!Settle(kNotFound, full,
                         "cannot " + std::string(VerbOf(request_.wFunc)) + " " + Quoted(full) +
                             ": it does not exist",
                         retry)) {
        failure_.not_done = from.size();
        return false;
      }
    }
  }
  return true;
}

bool Operation::PlanTargets(const std::vector<std::wstring>& to) {
  if (request_.wFunc == FO_DELETE) return true;
  if (request_.wFunc == FO_RENAME || MultiDest()) {
    // Line i of the targets is the new name of source i (Run saw that the counts agree).
    for (Item& item : items_) {
      const std::wstring& name = to[item.line];
      // A bare new name stays in its source's folder, as a rename means.
      const bool bare = request_.wFunc == FO_RENAME && name.find_first_of(L"\\/:") == std::wstring::npos;
      item.target = bare ? Join(Parent(item.source), name) : win32::FullPath(name);
    }
    return true;
  }
  const std::wstring folder = win32::FullPath(to.front());
  const EntryKind kind = folder.empty() ? EntryKind::kUnreadable : win32::Probe(folder);
  // The shell's rule: a request of one source without a wildcard names the copy itself.
  const bool one_named_source = request_sources_ == 1 && !wildcards_ && items_.size() == 1;
  if (kind == EntryKind::kNone && one_named_source) {
    items_.front().target = folder;  // one source to a free name: the copy takes that name
    return true;
  }
  if (kind == EntryKind::kFile) {
    if (one_named_source) {
      items_.front().target = folder;
      return true;
    }
    Stop(kFileWhereFolder, folder,
         "cannot " + std::string(VerbOf(request_.wFunc)) + " into " + Quoted(folder) + ": it is a file");
    failure_.not_done = items_.size();
    return false;
  }
  if (kind == EntryKind::kNone && ui_ != nullptr && !Has(FOF_NOCONFIRMMKDIR) && !Has(FOF_NOCONFIRMATION) &&
      !ui_->ConfirmMakeFolder(Narrow(folder))) {
    failure_.not_done = items_.size();
    Cancelled();
    return false;
  }
  for (Item& item : items_) item.target = Join(folder, Base(item.source));
  return true;
}

std::optional<std::wstring> Operation::FreeName(const std::wstring& target, bool is_folder) {
  const std::wstring folder = Parent(target);
  const std::string name = Narrow(Base(target));
  for (unsigned n = 2; n < 100000; ++n) {
    std::wstring numbered;
    if (!rtl::WideFromUtf8(fileop::NumberedName(name, n, is_folder), numbered)) break;
    const std::wstring candidate = Join(folder, numbered);
    const EntryKind kind = win32::Probe(candidate);
    if (kind == EntryKind::kNone) return candidate;
    if (kind == EntryKind::kUnreadable) break;
  }
  return std::nullopt;
}

bool Operation::SettleCollision(Item& item) {
  const EntryKind existing = win32::Probe(item.target);
  if (existing == EntryKind::kNone) return true;
  const bool source_is_folder = win32::Probe(item.source) == EntryKind::kFolder;
  const std::string what = "cannot " + std::string(VerbOf(request_.wFunc)) + " " + Quoted(item.source) +
                           " to " + Quoted(item.target);
  const auto renamed = [&] {
    const std::optional<std::wstring> free = FreeName(item.target, source_is_folder);
    if (free) {
      item.target = *free;
      return true;
    }
    bool retry = false;
    if (!Settle(EEXIST, item.target, what + ": no free name is left", retry)) return false;
    item.skip = true;
    return true;
  };
  // A rename that changes only the letter case finds its own source there.
  if (win32::SamePath(item.source, item.target)) {
    if (request_.wFunc == FO_RENAME && item.source != item.target) return true;
    if (request_.wFunc == FO_COPY && Has(FOF_RENAMEONCOLLISION)) return renamed();
    bool retry = false;
    if (!Settle(kSameFile, item.source, what + ": the source and the target are the same", retry))
      return false;
    item.skip = true;
    return true;
  }
  if (Has(FOF_RENAMEONCOLLISION)) return renamed();
  const bool folders = source_is_folder && existing == EntryKind::kFolder && request_.wFunc != FO_RENAME;
  CollisionAction action = CollisionAction::kOverwrite;
  if (!Has(FOF_NOCONFIRMATION) && ui_ != nullptr) {
    if (for_all_) {
      action = *for_all_;
    } else {
      const CollisionAnswer answer =
          ui_->AskCollision({Narrow(item.source), Narrow(item.target), existing == EntryKind::kFolder});
      action = answer.action;
      if (answer.for_all && action != CollisionAction::kCancel) for_all_ = action;
    }
  }
  switch (action) {
    case CollisionAction::kOverwrite:
      if (folders) {
        item.merge = true;
        return true;
      }
      if (source_is_folder != (existing == EntryKind::kFolder) && request_.wFunc != FO_RENAME) {
        bool retry = false;
        if (!Settle(kFolderWhereFile, item.source,
                    what + (source_is_folder ? ": a file cannot be replaced by a folder"
                                             : ": a folder cannot be replaced by a file"),
                    retry))
          return false;
        item.skip = true;
      }
      return true;
    case CollisionAction::kSkip:
      item.skip = true;
      ++failure_.skipped;
      return true;
    case CollisionAction::kRename:
      return renamed();
    case CollisionAction::kCancel:
      break;
  }
  Cancelled();
  return false;
}

// FOF_RENAMEONCOLLISION without a UI: one request, one target per item, the shell's own
// windows and the caller's flags.
int Operation::RunAsOne() {
  std::vector<std::wstring> from, to;
  for (const Item& item : items_) {
    if (item.skip) continue;
    from.push_back(item.source);
    to.push_back(item.target);
  }
  if (from.empty()) return Verdict();
  const std::wstring from_list = ShellList(from);
  const std::wstring to_list = ShellList(to);
  win32::ShellRequest shell;
  shell.window = request_.hwnd;
  shell.function = request_.wFunc;
  shell.from = from_list.c_str();
  shell.to = to_list.c_str();
  shell.flags = static_cast<FILEOP_FLAGS>(request_.fFlags | FOF_MULTIDESTFILES);
  shell.title = title_.c_str();
  bool aborted = false;
  const int result = win32::RunShellOperation(shell, aborted);
  aborted_ = aborted_ || aborted;
  if (result != 0) {
    failure_.code = result;
    failure_.reason = std::string("cannot ") + VerbOf(request_.wFunc) + ": " + win32::ShellResultText(result);
  }
  return Verdict();
}

int Operation::RunItem(const Item& item) {
  // Wine's shell refuses a rename that changes only the letter case (the name is "taken" by
  // the item itself); two renames through a free name do it.
  if (request_.wFunc == FO_RENAME && item.source != item.target &&
      win32::SamePath(item.source, item.target)) {
    const std::optional<std::wstring> between = FreeName(item.source + L".~rename", false);
    if (!between) return RunShellRename(item.source, item.target);
    const int first = RunShellRename(item.source, *between);
    if (first != 0) return first;
    const int second = RunShellRename(*between, item.target);
    if (second != 0) RunShellRename(*between, item.source);
    return second;
  }
  // A folder merging into its namesake goes into the namesake's parent, so that the shell
  // joins the two rather than putting one inside the other.
  const std::wstring from_list = ShellList({item.source});
  const std::wstring to_list = ShellList({item.merge ? Parent(item.target) : item.target});
  win32::ShellRequest shell;
  shell.function = request_.wFunc;
  shell.from = from_list.c_str();
  shell.to = request_.wFunc == FO_DELETE ? nullptr : to_list.c_str();
  FILEOP_FLAGS flags =
      static_cast<FILEOP_FLAGS>((request_.fFlags & (FOF_ALLOWUNDO | FOF_FILESONLY)) | kNoShellWindows);
  if (request_.wFunc != FO_DELETE && request_.wFunc != FO_RENAME && !item.merge) flags |= FOF_MULTIDESTFILES;
  shell.flags = flags;
  shell.title = title_.c_str();
  bool aborted = false;
  return win32::RunShellOperation(shell, aborted);
}

int Operation::RunShellRename(const std::wstring& from, const std::wstring& to) {
  const std::wstring from_list = ShellList({from});
  const std::wstring to_list = ShellList({to});
  win32::ShellRequest shell;
  shell.function = FO_RENAME;
  shell.from = from_list.c_str();
  shell.to = to_list.c_str();
  shell.flags = kNoShellWindows;
  bool aborted = false;
  return win32::RunShellOperation(shell, aborted);
}

// With a UI: the items one at a time, with progress and a cancel between them.
int Operation::RunEach() {
  const bool progress = ui_->ShowsProgress() && !Has(FOF_SILENT);
  if (progress) {
    ProgressTotals totals;
    totals.title = request_.lpszProgressTitle != nullptr ? request_.lpszProgressTitle : "";
    totals.verb = ProgressVerbOf(request_.wFunc);
    totals.items = items_.size();
    totals.show_names = !Has(FOF_SIMPLEPROGRESS);
    ui_->BeginProgress(totals);
  }
  ProgressState state;
  int result = 0;
  for (size_t i = 0; i < items_.size() && result == 0; ++i) {
    const Item& item = items_[i];
    if (ui_->CancelRequested()) {
      failure_.not_done = items_.size() - i;
      result = Cancelled();
      break;
    }
    if (item.skip) continue;
    if (progress) {
      state.current = Narrow(item.source);
      ui_->UpdateProgress(state);
    }
    for (bool retry = true; retry;) {
      retry = false;
      const int code = RunItem(item);
      if (code == 0) break;
      std::string what = "cannot " + std::string(VerbOf(request_.wFunc)) + " " + Quoted(item.source);
      if (!item.target.empty()) what += " to " + Quoted(item.target);
      if (!Settle(code, item.source, what + ": " + win32::ShellResultText(code), retry)) {
        failure_.not_done = items_.size() - i;
        result = failure_.code;
      }
    }
    ++state.items_done;
  }
  if (progress) ui_->EndProgress();
  return result != 0 ? result : Verdict();
}

int Operation::Run() {
  // A title that is not UTF-8 is left out: it is only shown.
  if (request_.lpszProgressTitle != nullptr) rtl::WideFromUtf8(request_.lpszProgressTitle, title_);
  std::vector<std::wstring> from, to;
  const auto convert = [&](const char* list, std::vector<std::wstring>& wide) {
    for (const std::string& path : ReadList(list)) {
      std::wstring converted;
      if (!rtl::WideFromUtf8(path, converted)) {
        Stop(EINVAL, {},
             "cannot " + std::string(VerbOf(request_.wFunc)) + " '" + path + "': the name is not UTF-8 text");
        return false;
      }
      wide.push_back(std::move(converted));
    }
    return true;
  };
  if (!convert(request_.pFrom, from)) return Verdict();
  if (request_.wFunc != FO_DELETE && !convert(request_.pTo, to)) return Verdict();
  const bool known = request_.wFunc >= FO_MOVE && request_.wFunc <= FO_RENAME;
  const bool renaming = Has(FOF_RENAMEONCOLLISION) && request_.wFunc != FO_DELETE;
  // Lists of other lengths than the request's function takes are the shell's to refuse.
  const bool paired = request_.wFunc == FO_RENAME || MultiDest();
  const bool fitting = request_.wFunc == FO_DELETE || (paired ? to.size() == from.size() : to.size() == 1);
  if (!known || from.empty() || !fitting || (ui_ == nullptr && !renaming)) return PassThrough(from, to);
  request_sources_ = from.size();
  if (!PlanSources(from)) return Verdict();
  if (!PlanTargets(to)) return Verdict();
  if (items_.empty()) return Verdict();
  if (request_.wFunc == FO_DELETE) {
    if (!Has(FOF_NOCONFIRMATION) &&
        !ui_->ConfirmDelete(Narrow(items_.front().source), items_.size(), Has(FOF_ALLOWUNDO))) {
      failure_.not_done = items_.size();
      return Cancelled();
    }
  } else {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (!SettleCollision(items_[i])) {
        failure_.not_done = items_.size() - i;
        return Verdict();
      }
    }
  }
  return ui_ != nullptr ? RunEach() : RunAsOne();
}

}  // namespace

Win32FileOperationEngine::Win32FileOperationEngine(FileOperationUiFactory ui) : ui_(std::move(ui)) {}

int Win32FileOperationEngine::Run(SHFILEOPSTRUCTA& request) {
  last_failure_ = {};
  request.fAnyOperationsAborted = 0;
  try {
    const FileOperationUiFactory& factory = ui_ ? ui_ : CurrentFileOperationUiFactory();
    const std::unique_ptr<FileOperationUi> ui = factory ? factory(request.hwnd) : nullptr;
    Operation operation(request, ui.get(), last_failure_);
    return operation.Run();
  } catch (const std::bad_alloc&) {
    last_failure_ = {ENOMEM, {}, "out of memory"};
  } catch (const std::exception& e) {
    // A UI that throws ends the operation, not the program.
    last_failure_ = {EIO, {}, e.what()};
  }
  request.fAnyOperationsAborted = 1;
  return last_failure_.code;
}

}  // namespace quillon::platform
