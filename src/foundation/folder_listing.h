// Folder listings read once: the names directly inside a folder, kept while the folder shows
// no change. A kept listing is used again only when the folder's modification time is the
// one it had and already lay well in the past when the listing was read (a change within
// the file system's time step after the read would leave the time as it was); otherwise the
// folder is read anew.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct FolderListing {
  std::vector<std::string> names;  // in the order the folder gives them; "." and ".." left out
  // Lower-cased (ASCII) name to the name on disk; of names that differ only in case the
  // smallest is kept, so that the choice is stable.
  std::unordered_map<std::string, std::string> byLower;
};

// The folder's listing ("x" and "x/" name the same folder); nullptr when it cannot be read
// (missing, not a folder, no permission).
std::shared_ptr<const FolderListing> ListFolderOnce(const std::string& folder);
// The name on disk directly inside the folder that matches name without regard to ASCII
// case; empty when there is none or the folder cannot be read.
std::string MatchNameNoCase(const std::string& folder, const std::string& name);
// Forgets one folder's kept listing (after the caller changed the folder), or all of them.
void ForgetFolderListing(const std::string& folder);
void ForgetFolderListings();
