// quillon trash on Windows: the recycle bin is the shell's, and the tool does not read it.
#include "commands.h"
#include "messages.h"

namespace quillon::cli {

int RunTrash(Args) {
  Report("trash",
         "on Windows the recycle bin is the shell's: 'quillon delete --undo' puts items into it, and "
         "Explorer lists, restores and empties it");
  return 1;
}

}  // namespace quillon::cli
