#include "quillon/f_operation.h"

#include <cstring>

#include "quillon/platform/application_window.h"

namespace quillon {

using platform::FILEOP_FLAGS;

const rtl::TClass& TFOperation::StaticClass() {
  using C = TFOperation;
  static const rtl::TClass cls =
      rtl::ClassBuilder<C>("TFOperation", &rtl::TComponent::StaticClass())
          .Property("About", &C::About, &C::SetAbout)
          .Property("Source", &C::Source, &C::SetSourceFiles)
          .Property("Distination", &C::Distination, &C::SetDestFiles)
          .Property("Operation", &C::Operation, &C::SetOperation, rtl::DefaultValue(TFileOperation::oCopy))
          .Property("Flags", &C::Flags, &C::SetFlags, rtl::DefaultValue(TOpFlag::FromBits(9)))
          .Property("ProgressTitle", &C::ProgressTitle, &C::SetProgressTitle)
          .Creatable()
          .Build();
  return cls;
}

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

FILEOP_FLAGS ShellFlag(TOperationFlag flag) {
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
  return 0;
}

std::unique_ptr<char[]> MakeShellList(const rtl::TStrings& lines) {
  const int32_t count = lines.Count();
  if (count == 0) return nullptr;
  std::size_t size = 2;
  for (int32_t i = 0; i < count; ++i) size += lines[i].size() + 1;
  auto buffer = std::make_unique<char[]>(size);  // zero-filled: every separator is already there
  char* at = buffer.get();
  for (int32_t i = 0; i < count; ++i) {
    const std::string& line = lines[i];
    std::memcpy(at, line.data(), line.size());
    at += line.size() + 1;
  }
  return buffer;
}

TFOperation::TFOperation(rtl::TComponent* AOwner)
    : rtl::TComponent(AOwner),
      source_(std::make_unique<rtl::TStringList>()),
      distination_(std::make_unique<rtl::TStringList>()),
      flags_{TOperationFlag::ofAllowUndo, TOperationFlag::ofMultiDestFiles} {}

TFOperation::~TFOperation() {
  distination_.reset();
  source_.reset();
}

void TFOperation::SetSourceFiles(const rtl::TStrings* Value) {
  source_->Assign(Value);
}

void TFOperation::SetDestFiles(const rtl::TStrings* Value) {
  distination_->Assign(Value);
}

FILEOP_FLAGS TFOperation::ShellFlags(TOpFlag flags, TFileOperation operation) {
  FILEOP_FLAGS word = 0;
  for (unsigned ordinal = 0; ordinal < rtl::EnumNames<TOperationFlag>::Names.size(); ++ordinal) {
    const auto flag = static_cast<TOperationFlag>(ordinal);
    if (flags.Contains(flag)) word = static_cast<FILEOP_FLAGS>(word | ShellFlag(flag));
  }
  if (ShellFunction(operation) == platform::FO_DELETE && flags.Contains(TOperationFlag::ofMultiDestFiles))
    word = static_cast<FILEOP_FLAGS>(word & ~platform::FOF_MULTIDESTFILES);
  return word;
}

bool TFOperation::Execute() {
  platform::SHFILEOPSTRUCTA request{};
  request.hwnd = platform::OwnerWindowForDialogs();
  request.wFunc = ShellFunction(operation_);
  const std::unique_ptr<char[]> from = MakeShellList(*source_);
  const std::unique_ptr<char[]> to =
      request.wFunc == platform::FO_DELETE ? nullptr : MakeShellList(*distination_);
  request.pFrom = from.get();
  request.pTo = to.get();
  request.fFlags = ShellFlags(flags_, operation_);
  request.lpszProgressTitle = progressTitle_.c_str();
  request.hNameMappings = nullptr;
  request.fAnyOperationsAborted = 0;
  const int result = engine_ != nullptr ? engine_->Run(request) : platform::SHFileOperationA(&request);
  aborted_ = request.fAnyOperationsAborted != 0;
  return result == 0;
}

}  // namespace quillon
