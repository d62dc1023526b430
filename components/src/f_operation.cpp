/*
 * Turns the stored file lists, operation, flags and title into one shell request and runs it.
 * Setting a list only copies it; no file is touched until Execute fills the request and hands it
 * to engine_ if one is set, otherwise to SHFileOperationA. A delete is handled apart in two places
 * that must agree: it gets no destination list, and it loses the multiple-destination flag.
 */
#include "quillon/f_operation.h"

#include "quillon/platform/application_window.h"
#include "shell_request.h"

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
  // Ordinals count up from 0, so the names table needs an entry for each flag; one past its end
  // would never reach the word.
  for (unsigned ordinal = 0; ordinal < rtl::EnumNames<TOperationFlag>::Names.size(); ++ordinal) {
    const auto flag = static_cast<TOperationFlag>(ordinal);
    if (flags.Contains(flag)) word = static_cast<FILEOP_FLAGS>(word | ShellFlag(flag));
  }
  // The constructor turns this flag on, so a plain delete would otherwise carry it without any
  // destination list.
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
  // The request only borrows these buffers, so both owners must live until the call has returned.
  request.pFrom = from.get();
  request.pTo = to.get();
  request.fFlags = ShellFlags(flags_, operation_);
  request.lpszProgressTitle = progress_title_.c_str();
  request.hNameMappings = nullptr;
  request.fAnyOperationsAborted = 0;
  const int result = engine_ != nullptr ? engine_->Run(request) : platform::SHFileOperationA(&request);
  // Recorded whatever the result: true from Execute means only a zero code, so a caller has to
  // look at the abort state too.
  aborted_ = request.fAnyOperationsAborted != 0;
  return result == 0;
}

}  // namespace quillon
