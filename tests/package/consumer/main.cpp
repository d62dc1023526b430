// The README's example, built against the installed pack.
#include <quillon/find_files.h>
#include <cstdio>

int main() {
  quillon::TFindFiles finder(nullptr);  // no owner: this scope frees it
  finder.SetSearchDir("/usr/share/doc");
  finder.SetFileMask("*.gz");
  finder.SetHidden(true);  // also hidden files (hidden folders are never entered)
  finder.Execute();
  for (int i = 0; i < finder.Count(); ++i) {
    const quillon::TFoundFile& f = *finder.Files()->Items(i);
    std::printf("%s\t%lld\n", f.FullName.c_str(), static_cast<long long>(f.Size));
  }
}
