// The 24 by 24 pictures of the palette's classes, shown on the palette's buttons and, for
// non-visual components, on the form.
#pragma once

#include <QPixmap>

#include "quillon/rtl/object.h"

namespace quillon::designer {

inline constexpr int kPaletteBitmapSize = 24;

// The picture of `cls`: the BITMAP resource named after the class in capitals ("TFINDFILES")
// in the module whose code holds the class, with its background (silver) transparent; the
// designer's own pictures for the framework's controls; else one made from the class name.
// Pictures are kept until the module they came from is unloaded.
QPixmap PaletteBitmapOf(const rtl::TClass& cls);

}  // namespace quillon::designer
