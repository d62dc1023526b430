// The README's example, built against the installed pack.
#include <cstdio>
#include <quillon/rtl/strings.h>

int main() {
  quillon::rtl::TStringList list;
  list.Add("installed");
  std::printf("%s\n", list[0].c_str());
}
