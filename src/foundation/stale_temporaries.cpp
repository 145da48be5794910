#include "foundation/stale_temporaries.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <vector>

#include "foundation/atomic_file.h"
#include "foundation/folder_listing.h"

namespace {

// A temporary is a leftover once the process that made it is gone: one still running (another
// player on the same game folder) is writing it now. This process has written nothing yet, so
// a temporary under its own id is an earlier process's.
bool WriterGone(pid_t writer) {
  if (writer <= 0 || writer == ::getpid()) return true;
  return ::kill(writer, 0) != 0 && errno == ESRCH;
}

}  // namespace

int RemoveStaleTemporaryFiles(const std::string& folder, const std::string& ending) {
  const std::shared_ptr<const FolderListing> listing = ListFolderOnce(folder);
  if (!listing) return 0;
  std::vector<std::string> stale;
  for (const std::string& name : listing->names) {
    std::string target;
    pid_t writer = 0;
    if (!ParseAtomicTemporaryName(name, target, writer)) continue;
    if (target.size() < ending.size() || target.compare(target.size() - ending.size(), ending.size(), ending) != 0)
      continue;
    if (WriterGone(writer)) stale.push_back(name);
  }
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  int removed = 0;
  for (const std::string& name : stale) {
    const std::string path = prefix + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  if (removed > 0) ForgetFolderListing(folder);
  return removed;
}
