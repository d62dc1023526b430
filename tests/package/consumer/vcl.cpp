// A program on the installed visual layer: its class information needs no display.
#include <quillon/vcl/stdctrls.h>
#include <cstdio>

int main() {
  std::printf("%.*s\n", static_cast<int>(quillon::vcl::TButton::StaticClass().ClassName().size()),
              quillon::vcl::TButton::StaticClass().ClassName().data());
}
