// The main of every Qt test program: picks the offscreen platform when no display is named, so the tests
// run the same on a desktop, under xvfb-run and on a headless machine, and makes the application object.
#include <gtest/gtest.h>

#include "quillon/vcl/application.h"
#include "quillon/vcl/headless.h"
#include "quillon/vcl/register.h"

int main(int argc, char** argv) {
  quillon::vcl::UseOffscreenWhenHeadless();
  testing::InitGoogleTest(&argc, argv);
  quillon::vcl::TApplication app(argc, argv);
  quillon::vcl::RegisterVclClasses();
  return RUN_ALL_TESTS();
}
