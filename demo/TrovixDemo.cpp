// TrovixDemo: the demo program of the Quillon pack (see Unit1.h for what it does).
//
//   TrovixDemo                                  the window (needs a display)
//   TrovixDemo --screenshot FILE [--size WxH] [--mask MASK --dir DIR [--timing]]
//                                               off screen: load, search, click the first row, save a PNG
//   TrovixDemo --version
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Unit1.h"
#include "quillon/vcl/align.h"
#include "quillon/vcl/application.h"
#include "quillon/vcl/headless.h"
#include "screenshot.h"

namespace {

constexpr const char* kUsage =
    "usage: TrovixDemo\n"
    "       TrovixDemo --screenshot FILE [--size WxH] [--mask MASK --dir DIR [--timing]]\n"
    "       TrovixDemo --version\n"
    "\n"
    "Without arguments it opens the demo window. With --screenshot it loads the window off screen, runs\n"
    "one search of DIR for MASK and clicks the first row when both are given, saves a PNG of the window\n"
    "to FILE and exits. --size gives the window's inside W pixels wide and H high instead of the whole\n"
    "screen; it is never smaller than the window's least size, which keeps every control in sight.\n"
    "--timing writes one line to standard error with the search's times: from the press of \"Start\" to\n"
    "the first and to the last row shown, and the time spent filling the list.\n";

// "WxH" with both at least 1 and at most what a window can be.
std::optional<std::pair<int, int>> ParseSize(std::string_view text) {
  // Splits at the first 'x': "800x600" gives 800 and 600, while "800x600x2" leaves "600x2" for the
  // height, which the full-length check below turns down.
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view digits) -> std::optional<int> {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that is no digit without calling it an error, so the
    // end has to be compared as well, or "600px" would pass as 600. An empty side fails with an
    // error code, and "-5" parses but falls below 1.
    if (error != std::errc() || end != digits.data() + digits.size() || value < 1 ||
        value > quillon::vcl::kMaxCoordinate)
      return std::nullopt;
    return value;
  };
  const auto width = number(text.substr(0, x));
  const auto height = number(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return std::pair{*width, *height};
}

// Reads the command line into `request`; false (after a message) when it makes no sense.
bool ParseArguments(int argc, char** argv, bool& screenshot, quillon::demo::ScreenshotRequest& request) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option that needs a value but stands last matches none of the branches that take one and
    // is reported as unexpected. The value itself is taken as it stands, even when it begins with
    // "--".
    const bool has_value = i + 1 < argc;
    if (arg == "--screenshot" && has_value) {
      screenshot = true;
      request.File = argv[++i];
    } else if (arg == "--size" && has_value) {
      request.Size = ParseSize(argv[++i]);
      if (!request.Size) {
        std::fprintf(stderr, "TrovixDemo: --size takes WIDTHxHEIGHT in pixels, such as 800x600, not '%s'\n",
                     argv[i]);
        return false;
      }
    } else if (arg == "--mask" && has_value) {
      request.Mask = argv[++i];
    } else if (arg == "--dir" && has_value) {
      request.Dir = argv[++i];
    } else if (arg == "--timing") {
      request.Timing = true;
    } else {
      std::fprintf(stderr, "TrovixDemo: unexpected argument '%s'\n%s", argv[i], kUsage);
      return false;
    }
  }
  // The combinations are checked after the loop, so the options may come in any order.
  if (!screenshot && (request.Mask || request.Dir || request.Size || request.Timing)) {
    std::fprintf(stderr, "TrovixDemo: --size, --mask, --dir and --timing go with --screenshot\n%s", kUsage);
    return false;
  }
  // With --timing and --mask alone this message appears; with --timing and --dir alone the test
  // passes and the pair check below reports the missing mask.
  if (request.Timing && !request.Dir) {
    std::fprintf(stderr, "TrovixDemo: --timing goes with --mask and --dir\n%s", kUsage);
    return false;
  }
  if (request.Mask.has_value() != request.Dir.has_value()) {
    std::fprintf(stderr, "TrovixDemo: --mask and --dir go together\n%s", kUsage);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillon;
  // Answered before the display check, so help and version work without a display. Both count only
  // as the sole argument; beside others they reach ParseArguments, which rejects them.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("TrovixDemo " QUILLON_VERSION "\n", stdout);
    return 0;
  }
  bool screenshot = false;
  demo::ScreenshotRequest request;
  // Exit code 2 stands for a command line that makes no sense; 1 is for a missing display or an
  // exception.
  if (!ParseArguments(argc, argv, screenshot, request)) return 2;
  if (screenshot) {
    // Has to come before TApplication is constructed, since Qt picks its platform plugin when the
    // application object is made.
    vcl::UseOffscreenUnlessPlatformChosen();  // or the caller's (xcb under xvfb-run, a sized offscreen)
  } else if (!vcl::HasDisplay()) {
    std::fprintf(stderr, "%s\n", vcl::NoDisplayMessage("TrovixDemo").c_str());
    return 1;
  }
  try {
    // Held in an optional so that it can end right after the application is constructed, rather
    // than at the end of the block. If that construction throws, unwinding ends it instead.
    std::optional<vcl::TDisplayStartGuard> display_guard(std::in_place, "TrovixDemo");
    vcl::TApplication application(argc, argv);
    display_guard.reset();
    vcl::Application->Initialize();
    vcl::Application->CreateForm(demo::Form1);
    // The screenshot's result becomes the exit code, and the event loop of Run is never entered on
    // this path.
    if (screenshot) return demo::TakeScreenshot(request);
    vcl::Application->Run();
    return 0;
  } catch (const std::exception& e) {
    // By now unwinding has destroyed the application object, so the message goes to standard error
    // and not to a dialog.
    std::fprintf(stderr, "TrovixDemo: %s\n", e.what());
    return 1;
  }
}
