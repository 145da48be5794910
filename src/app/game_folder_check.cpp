/*
 * Checks whether a folder holds game data by looking in one listing of it for a "Data" directory
 * or a "Data.fenx" regular file, with names matched case-insensitively. It also builds the
 * too-long-path report from the message table's text.
 */
#include "app/game_folder_check.h"

#include <sys/stat.h>

#include "foundation/folder_listing.h"
#include "foundation/string_helpers.h"
#include "messages/message_table.h"

bool FolderHoldsGameData(const std::string& folder, std::string* missing) {
  // The slash is added only when missing, so prefix + name is always a path. An empty folder stays
  // empty, skips the listing and falls through to the missing report.
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  if (const std::shared_ptr<const FolderListing> listing = prefix.empty() ? nullptr : ListFolderOnce(prefix)) {
    bool found = false;
    for (const std::string& name : listing->names) {
      const std::string lower = ToLowerAscii(name);
      if (lower != "data" && lower != "data.fenx") continue;
      struct stat st {};
      if (::stat((prefix + name).c_str(), &st) != 0) continue;
      if (lower == "data" ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) {
        found = true;
        break;
      }
    }
    if (found) return true;
  }
  *missing = "no game data: neither a \"Data\" folder nor a \"Data.fenx\" archive in " + prefix;
  return false;
}

std::string GameFolderTooLongText(const std::string& folder) {
  const std::string text = MessageF(
      L"起動されたフォルダのパスが長すぎて起動できませんでした。\r\n起動を中断します。\r\n\r\n%s\r\n\r\n上のフォルダにゲームデータファイルを移動させて起動し直してみてください。",
      folder.c_str());
  std::string lines;
  // Dropping every '\r' turns the message's "\r\n" line ends into plain "\n".
  for (char c : text)
    if (c != '\r') lines += c;
  return lines;
}
