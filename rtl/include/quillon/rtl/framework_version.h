// Which generation of the framework this build of the framework layer stands for. The same
// sources build both: generation 50 (the default, linked by every program of the pack) and
// generation 40, which lacks what that older framework lacked (the context-popup event of
// controls, the ninth property-editor attribute). Set QUILLON_VCL_VERSION to 40 to build it.
// Only the visual and design-time layers may depend on it: the packages of both generations
// share the objects of the run-time library and the platform.
#pragma once

#ifndef QUILLON_VCL_VERSION
#define QUILLON_VCL_VERSION 50
#endif

namespace quillon::rtl {

inline constexpr int kFrameworkVersion = QUILLON_VCL_VERSION;
static_assert(kFrameworkVersion == 40 || kFrameworkVersion == 50, "QUILLON_VCL_VERSION is 40 or 50");

}  // namespace quillon::rtl
