/*
 * Dispatches assignment between objects in two steps: the target's Assign hands over to the
 * source's AssignTo, whose default throws EConvertError, so a pair of classes works only where an
 * override handles it.
 */
#include "quillon/rtl/persistent.h"

#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/format.h"
#include "quillon/rtl/properties.h"

namespace quillon::rtl {

const TClass& TPersistent::StaticClass() {
  static const TClass cls = ClassBuilder<TPersistent>("TPersistent", &TObject::StaticClass()).Build();
  return cls;
}

void TPersistent::Assign(const TPersistent* Source) {
  if (Source) {
    Source->AssignTo(this);
    return;
  }
  AssignError("nil");
}

void TPersistent::AssignTo(TPersistent* Dest) const {
  // Called on the target, so that ClassName() inside AssignError gives the target's class.
  Dest->AssignError(ClassName());
}

void TPersistent::AssignError(std::string_view source_name) const {
  throw EConvertError(Format("Cannot assign a %s to a %s", {source_name, ClassName()}));
}

}  // namespace quillon::rtl
