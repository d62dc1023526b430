// How TFOperation's properties become the shell's request record: the function code, the
// flag bits and the path lists.
#pragma once

#include <cstdint>
#include <memory>

#include "quillon/components_export.h"
#include "quillon/f_operation.h"
#include "quillon/platform/shell_file_operation.h"
#include "quillon/rtl/strings.h"

namespace quillon {

// The service's function code for `operation`; 0 for an ordinal outside the enumeration,
// which the service refuses.
QUILLON_COMPONENTS_EXPORT std::uint32_t ShellFunction(TFileOperation operation);
// The one flag that `flag` turns on.
QUILLON_COMPONENTS_EXPORT platform::FILEOP_FLAGS ShellFlag(TOperationFlag flag);

// The service's list of `lines`: each line followed by one NUL, then two more NULs (the
// size is the lines' length plus their count plus 2; "a.txt", "b.txt" give 14 bytes).
// No lines give no buffer (null).
QUILLON_COMPONENTS_EXPORT std::unique_ptr<char[]> MakeShellList(const rtl::TStrings& lines);

}  // namespace quillon
