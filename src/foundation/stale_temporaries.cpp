#include "foundation/stale_temporaries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "foundation/atomic_file.h"
#include "foundation/folder_listing.h"

int RemoveStaleTemporaryFiles(const std::string& folder, const std::string& ending) {
  const std::shared_ptr<const FolderListing> listing = ListFolderOnce(folder);
  if (!listing) return 0;
  const std::string tail = AtomicTemporaryPath(ending);  // "<ending>.tmp"
  std::vector<std::string> stale;
  for (const std::string& name : listing->names) {
    if (name.size() < tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0) continue;
    stale.push_back(name);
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
