#include "foundation/folder_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <ctime>
#include <mutex>
#include <unordered_map>

#include "foundation/string_helpers.h"
#include "platform/read_log.h"

namespace {

// Coarser than the time step of any file system a game folder may lie on.
constexpr long long kTimeStepNs = 2'000'000'000LL;

struct Kept {
  timespec mtime{};
  bool settled = false;  // the time lay a step before the listing was read
  std::shared_ptr<const FolderListing> listing;
};

std::unordered_map<std::string, Kept>& KeptListings() {
  static auto* kept = new std::unordered_map<std::string, Kept>;
  return *kept;
}
std::mutex& KeptLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::string Key(const std::string& folder) {
  if (folder.empty()) return "./";
  return folder.back() == '/' ? folder : folder + "/";
}

long long Nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec; }

}  // namespace

std::shared_ptr<const FolderListing> ListFolderOnce(const std::string& folder) {
  const std::string key = Key(folder);
  std::lock_guard<std::mutex> hold(KeptLock());
  struct stat st {};
  if (::stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    KeptListings().erase(key);
    return nullptr;
  }
  auto& kept = KeptListings();
  auto it = kept.find(key);
  if (it != kept.end() && it->second.settled && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
      it->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
    return it->second.listing;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  DIR* d = ::opendir(key.c_str());
  if (!d) {
    kept.erase(key);
    return nullptr;
  }
  NoteRead(key);
  auto listing = std::make_shared<FolderListing>();
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    listing->names.push_back(name);
    const std::string key = ToLowerAscii(name);
    auto found = listing->byLower.find(key);
    if (found == listing->byLower.end() || name < found->second) listing->byLower[key] = name;
  }
  ::closedir(d);
  Kept k;
  k.mtime = st.st_mtim;
  k.settled = Nanoseconds(now) - Nanoseconds(st.st_mtim) > kTimeStepNs;
  k.listing = listing;
  kept[key] = std::move(k);
  return listing;
}

std::string MatchNameNoCase(const std::string& folder, const std::string& name) {
  const std::shared_ptr<const FolderListing> listing = ListFolderOnce(folder);
  if (!listing) return "";
  const auto it = listing->byLower.find(ToLowerAscii(name));
  return it == listing->byLower.end() ? std::string() : it->second;
}

void ForgetFolderListing(const std::string& folder) {
  std::lock_guard<std::mutex> hold(KeptLock());
  KeptListings().erase(Key(folder));
}

void ForgetFolderListings() {
  std::lock_guard<std::mutex> hold(KeptLock());
  KeptListings().clear();
}
