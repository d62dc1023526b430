// The base of every object that can be assigned from another and stored with a form.
#pragma once

#include "quillon/rtl/object.h"
#include "quillon/rtl_export.h"

namespace quillon::rtl {

class QUILLON_RTL_EXPORT TPersistent : public TObject {
  QUILLON_CLASS(TPersistent)

 public:
  TPersistent() = default;

  // Copies the contents of `Source` into this object. The base version hands the work to
  // the source (Source->AssignTo(this)); with no source, or one that cannot assign itself
  // here, it fails with EConvertError "Cannot assign a <source class or nil> to a <class>".
  virtual void Assign(const TPersistent* Source);

 protected:
  // Copies this object into `Dest`; the base version fails with the assignment error.
  virtual void AssignTo(TPersistent* Dest) const;
  // The assignment error for a source of `sourceName` assigned to this object.
  [[noreturn]] void AssignError(std::string_view source_name) const;
};

}  // namespace quillon::rtl
