// quillon-designer: the form designer of the Quillon pack (see main_window.h for what it shows).
#include <QApplication>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design_document.h"
#include "main_window.h"
#include "off_screen_run.h"
#include "option_parser.h"
#include "package_host.h"
#include "palette_bar.h"
#include "quillon/vcl/application.h"
#include "quillon/vcl/headless.h"
#include "standard_controls.h"

namespace {

using namespace quillon;

constexpr char kProgram[] = "quillon-designer";

constexpr cli::Option kOptions[] = {
    {"package", "FILE",
     "open the component package FILE (again for more);\nwithout it Trovix5 beside the program"},
    {"screenshot", "FILE",
     "off screen: open the form, select its first component\n(its palette page in front), save a PNG of the "
     "window\nto FILE and exit"},
    {"version", "", "show the version and exit"},
};

constexpr cli::CommandSpec kSpec{
    .name = "",
    .synopsis = "[--package FILE]... [FORM.dfm]\n--screenshot FILE [--package FILE]... [FORM.dfm]",
    .description =
        "Designs forms with the framework's controls and the components of the packages it opens.\n",
    .options = kOptions,
    .notes = "Messages of the off-screen run go to standard error.\n",
    .program = kProgram,
};

}  // namespace

int main(int argc, char** argv) {
  // The views point into argv, which lives as long as the program, so nothing here needs copying.
  std::vector<std::string_view> raw(argv + 1, argv + argc);
  cli::ParsedArgs args;
  // A value here is an exit status: parsing has already settled the run, and nothing more may
  // start.
  if (const std::optional<int> done = cli::ParseArgs(kSpec, raw, args)) return *done;
  if (args.Has("version")) {
    std::printf("%s %s\n", kProgram, QUILLON_VERSION);
    return 0;
  }
  if (args.Positionals().size() > 1)
    return cli::UsageError(kSpec, "one FORM at most, not also '" + std::string(args.Positionals()[1]) + "'");
  const std::optional<std::string_view> screenshot = args.Value("screenshot");
  if (screenshot) {
    // Must run before the application object exists, because Qt loads its platform plugin while
    // that object is built.
    vcl::UseOffscreenUnlessPlatformChosen();  // or the caller's (xcb under xvfb-run)
  } else if (!vcl::HasDisplay()) {
    // Checked up front because Qt ends the process, rather than throwing, when it cannot reach a
    // display; the catch below would not see it.
    std::fprintf(stderr, "%s\n", vcl::NoDisplayMessage(kProgram).c_str());
    return 1;
  }
  try {
    // The guard spans just the construction of the application and is dropped right after it.
    std::optional<vcl::TDisplayStartGuard> display_guard(std::in_place, kProgram);
    vcl::TApplication application(argc, argv);
    display_guard.reset();
    // Declared before the scoped service that refers to it, so that it is destroyed after that
    // service.
    designer::StandardErrorDialogs to_standard_error(kProgram);
    std::optional<vcl::ScopedDialogService> quiet;
    if (screenshot) {
      quiet.emplace(to_standard_error);
      designer::QuietenOffscreenPlatform();
    }

    designer::RegisterStandardControls();
    // Lives outside the inner block so that it outlives the window, which holds a reference to it.
    designer::PackageHost packages;
    int status = 0;
    {
      designer::MainWindow window(packages);
      std::vector<std::string> files;
      for (std::string_view file : args.Values("package")) files.emplace_back(file);
      // A package named on the command line replaces the default one; the default is looked for
      // beside the program when none is named.
      if (files.empty())
        if (std::optional<std::string> beside = designer::DefaultPackageFile(
                std::filesystem::path(vcl::Application->ExeName()).parent_path().string()))
          files.push_back(*beside);
      // A package that fails to open has been reported by the window, and the remaining ones are
      // still tried.
      for (const std::string& file : files) window.OpenPackage(file);
      // Without a screenshot, a form that cannot be opened does not end the run: the user has been
      // shown the error and still gets the window.
      if (!args.Positionals().empty() && !window.OpenForm(std::string(args.Positionals().front())) &&
          screenshot)
        return 1;  // the reason is on standard error; a picture of another form would mislead
      if (screenshot) {
        const std::vector<rtl::TComponent*> components = window.Document().Components();
        // A form without components leaves the selection and the palette page as they are.
        if (!components.empty()) {
          window.Document().SetSelection({components.front()});
          window.Palette().ShowPageOf(components.front()->ClassType());
        }
        window.show();
        QApplication::processEvents();  // laid out, so that the form area's size is known
        // Needs the layout done by the events just processed, since it measures the form area's
        // viewport.
        window.FitToForm();
        if (!designer::SaveWindowPicture(window, std::string(*screenshot))) {
          std::fprintf(stderr, "%s: cannot write the picture to %s\n", kProgram,
                       std::string(*screenshot).c_str());
          // Recorded rather than returned, so that the window still goes first and the packages
          // are closed after it.
          status = 1;
        }
      } else {
        window.show();
        status = QApplication::exec();
      }
    }
    // The form's components are gone with the window, so the packages may go now.
    packages.CloseAll();
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return 1;
  }
}
