// The shell's file-operation service: one request record that names an operation, its
// sources, its targets and its options, and one call that carries it out.
//
// Lists (pFrom, pTo) are in the double-NUL format: each path ends with a NUL and an empty
// path (a second NUL in a row) ends the list. A null list is an empty one.
#pragma once

#include <cstdint>

#include "quillon/platform/replaceable_service.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

// The window that owns the operation's dialogs. The Qt dialogs read it as a QWidget*;
// null means a dialog with no owner.
using HWND = void*;
using FILEOP_FLAGS = std::uint16_t;

// Function codes (wFunc).
inline constexpr std::uint32_t FO_MOVE = 1;
inline constexpr std::uint32_t FO_COPY = 2;
inline constexpr std::uint32_t FO_DELETE = 3;
inline constexpr std::uint32_t FO_RENAME = 4;

// Option flags (fFlags).
inline constexpr FILEOP_FLAGS FOF_MULTIDESTFILES = 0x0001;     // pTo holds one target per source
inline constexpr FILEOP_FLAGS FOF_CONFIRMMOUSE = 0x0002;       // accepted; has no effect
inline constexpr FILEOP_FLAGS FOF_SILENT = 0x0004;             // no progress window
inline constexpr FILEOP_FLAGS FOF_RENAMEONCOLLISION = 0x0008;  // "name (2).ext" when the name is taken
inline constexpr FILEOP_FLAGS FOF_NOCONFIRMATION = 0x0010;     // "yes" to every question
inline constexpr FILEOP_FLAGS FOF_ALLOWUNDO = 0x0040;          // delete into the trash
inline constexpr FILEOP_FLAGS FOF_FILESONLY = 0x0080;          // a wildcard matches files only
inline constexpr FILEOP_FLAGS FOF_SIMPLEPROGRESS = 0x0100;     // progress without file names
inline constexpr FILEOP_FLAGS FOF_NOCONFIRMMKDIR = 0x0200;     // make a missing target folder unasked
inline constexpr FILEOP_FLAGS FOF_NOERRORUI = 0x0400;          // report failures only by the result

struct QUILLON_PLATFORM_EXPORT SHFILEOPSTRUCTA {
  HWND hwnd = nullptr;
  std::uint32_t wFunc = 0;
  const char* pFrom = nullptr;
  const char* pTo = nullptr;
  FILEOP_FLAGS fFlags = 0;
  std::int32_t fAnyOperationsAborted = 0;  // set when the user cancelled or declined any part
  void* hNameMappings = nullptr;           // never filled in
  const char* lpszProgressTitle = nullptr;
};

// The result code of an operation that the user cancelled.
inline constexpr int kFileOperationCancelled = 125;  // ECANCELED

// Carries out file-operation requests.
class QUILLON_PLATFORM_EXPORT FileOperationEngine {
 public:
  virtual ~FileOperationEngine() = default;
  // Carries out the request and returns 0 when everything asked was done; otherwise the
  // system's error code of the first failure (errno: 28 for a full disk), EINVAL for a
  // request that makes no sense, or kFileOperationCancelled. Sets fAnyOperationsAborted
  // when the user cancelled or declined any part. Never throws.
  virtual int Run(SHFILEOPSTRUCTA& request) = 0;
};

// The engine that SHFileOperationA uses: the one installed, else the POSIX engine with the
// dialogs of the current UI factory (file_operation_ui.h; replaceable_service.h).
QUILLON_PLATFORM_EXPORT FileOperationEngine& CurrentFileOperationEngine();
QUILLON_PLATFORM_EXPORT FileOperationEngine* InstallFileOperationEngine(FileOperationEngine* service);
using ScopedFileOperationEngine = ScopedService<&InstallFileOperationEngine>;

// Runs the request on the current engine; the contract of FileOperationEngine::Run.
// A null request gives EINVAL.
QUILLON_PLATFORM_EXPORT int SHFileOperationA(SHFILEOPSTRUCTA* request);

}  // namespace quillon::platform
