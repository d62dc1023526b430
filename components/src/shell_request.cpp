/*
 * Turns a file operation, its options and its path lists into the values the shell's request
 * takes. The functions share no state, so they can be called in any order.
 */
#include "shell_request.h"

#include <cstring>

namespace quillon {

std::uint32_t ShellFunction(TFileOperation operation) {
  switch (operation) {
    case TFileOperation::oCopy:
      return platform::FO_COPY;
    case TFileOperation::oDelete:
      return platform::FO_DELETE;
    case TFileOperation::oMove:
      return platform::FO_MOVE;
    case TFileOperation::oRename:
      return platform::FO_RENAME;
  }
  return 0;  // an ordinal outside the enumeration: the service refuses it
}

platform::FILEOP_FLAGS ShellFlag(TOperationFlag flag) {
  // With no default label, a compiler's switch warnings can point out an enumerator added later
  // but not handled here.
  switch (flag) {
    case TOperationFlag::ofAllowUndo:
      return platform::FOF_ALLOWUNDO;
    case TOperationFlag::ofConfirmMouse:
      return platform::FOF_CONFIRMMOUSE;
    case TOperationFlag::ofFileOnly:
      return platform::FOF_FILESONLY;
    case TOperationFlag::ofMultiDestFiles:
      return platform::FOF_MULTIDESTFILES;
    case TOperationFlag::ofNoConfimation:
      return platform::FOF_NOCONFIRMATION;
    case TOperationFlag::ofNoConfirmMkDir:
      return platform::FOF_NOCONFIRMMKDIR;
    case TOperationFlag::ofRenameOnCollision:
      return platform::FOF_RENAMEONCOLLISION;
    case TOperationFlag::ofSilent:
      return platform::FOF_SILENT;
    case TOperationFlag::ofSimpleProgress:
      return platform::FOF_SIMPLEPROGRESS;
    case TOperationFlag::ofNoErrorUI:
      return platform::FOF_NOERRORUI;
  }
  // Zero has no bit set, so OR-ing it into other flags changes nothing.
  return 0;
}

std::unique_ptr<char[]> MakeShellList(const rtl::TStrings& lines) {
  const int32_t count = lines.Count();
  if (count == 0) return nullptr;
  // Room for the closing NULs: "a.txt" and "b.txt" give 2 + 6 + 6 = 14.
  std::size_t size = 2;
  for (int32_t i = 0; i < count; ++i) size += lines[i].size() + 1;
  auto buffer = std::make_unique<char[]>(size);  // zero-filled: every separator is already there
  char* at = buffer.get();
  for (int32_t i = 0; i < count; ++i) {
    const std::string& line = lines[i];
    std::memcpy(at, line.data(), line.size());
    // Must advance by what the size loop counted per line; with those two names the copies start
    // at 0 and 6, leaving bytes 12 and 13 zero.
    at += line.size() + 1;
  }
  return buffer;
}

}  // namespace quillon
