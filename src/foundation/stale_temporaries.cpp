#include "foundation/stale_temporaries.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "foundation/atomic_file.h"

int RemoveStaleTemporaryFiles(const std::string& folder, const std::string& ending) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  const std::string tail = AtomicTemporaryPath(ending);  // "<ending>.tmp"
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() < tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0) continue;
    stale.push_back(name);
  }
  ::closedir(d);
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  int removed = 0;
  for (const std::string& name : stale) {
    const std::string path = prefix + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}
