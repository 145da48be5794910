// fenxpack [--each] [--remove] [--no-compress] [--plain] FOLDER
// Packs FOLDER into FOLDER.fenx beside it. With --each, every subfolder of FOLDER is
// packed into FOLDER/<sub>.fenx instead (the usual layout: Data/BasicData.fenx ...).
// --remove deletes each folder once its archive is written and read back.
// --no-compress stores entries without LZ4; --plain stores them without the cipher.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "foundation/archive.h"

namespace fs = std::filesystem;

// Replaces out with the whole file. Returns false only when the file cannot be opened.
static bool ReadAll(const fs::path& p, std::vector<uint8_t>& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// Packs every regular file below folder, named by its path relative to folder with forward
// slashes, into folder + ".fenx". The built bytes are then parsed and every entry is extracted and
// compared with its source before remove may delete the folder. The first failure returns false
// and leaves the folder in place.
static bool Pack(const fs::path& folder, const ArchiveWriteOptions& base, bool remove) {
  std::vector<ArchiveInput> inputs;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files.push_back(e.path());
  // Sorting makes the entry order independent of directory iteration. The read-back below compares
  // entry i with inputs[i], so it expects BuildArchive to keep this order.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    ArchiveInput in;
    in.name = fs::relative(f, folder).generic_string();
    if (!ReadAll(f, in.bytes)) {
      std::cerr << "fenxpack: cannot read " << f << "\n";
      return false;
    }
    inputs.push_back(std::move(in));
  }
  ArchiveWriteOptions options = base;
  // A nonce per archive, from its name: archives of one game never share keystream.
  std::string name = folder.filename().string();
  // Each byte of the folder name is folded in by xor and then multiply. The eight bytes of h fill
  // the nonce, lowest first, so the same folder name always gives the same nonce.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  for (int i = 0; i < 8; ++i) options.nonce[i] = static_cast<uint8_t>(h >> (8 * i));
  std::vector<uint8_t> bytes = BuildArchive(inputs, options);
  // An empty result is how BuildArchive reports failure.
  if (bytes.empty()) {
    std::cerr << "fenxpack: " << folder << " cannot be packed: more than " << kMaxArchiveEntries
              << " files, names longer than the index allows, or a file too large\n";
    return false;
  }
  fs::path archive = folder;
  archive += ".fenx";
  {
    std::ofstream out(archive, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::cerr << "fenxpack: cannot write " << archive << "\n";
      return false;
    }
  }
  // Read everything back before anything is removed.
  ArchiveIndex index;
  // The bytes in memory are parsed again rather than the file; the stream check above already
  // covers the write.
  if (ParseArchive(bytes, index) != ArchiveIndexRead::kRead || index.entries.size() != inputs.size()) {
    std::cerr << "fenxpack: " << archive << " does not read back\n";
    return false;
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::vector<uint8_t> back;
    if (!ExtractArchiveEntry(bytes, index, i, back) || back != inputs[i].bytes) {
      std::cerr << "fenxpack: entry " << inputs[i].name << " does not read back\n";
      return false;
    }
  }
  // Reached only after every entry compared equal, so a folder is removed only when its archive
  // reproduces each of its files.
  if (remove) fs::remove_all(folder);
  return true;
}

// Arguments come in any order. The single non-option argument is the folder, and a second one or
// an unknown "--" option prints usage and exits with 2.
int main(int argc, char** argv) {
  bool each = false, remove = false;
  ArchiveWriteOptions options;
  fs::path folder;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--each") each = true;
    else if (a == "--remove") remove = true;
    else if (a == "--no-compress") options.compress = false;
    else if (a == "--plain") options.encipher = false;
    else if (folder.empty() && a.rfind("--", 0) != 0) folder = a;
    else {
      std::cerr << "usage: fenxpack [--each] [--remove] [--no-compress] [--plain] FOLDER\n";
      return 2;
    }
  }
  if (folder.empty() || !fs::is_directory(folder)) {
    std::cerr << "fenxpack: not a folder: " << folder << "\n";
    return 2;
  }
  // A trailing slash, as in "Data/", leaves an empty filename after normalizing. Taking the parent
  // keeps the nonce name and the ".fenx" path from coming out empty.
  folder = fs::absolute(folder).lexically_normal();
  if (folder.filename().empty()) folder = folder.parent_path();
  if (!each) return Pack(folder, options, remove) ? 0 : 1;
  std::vector<fs::path> subs;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_directory()) subs.push_back(e.path());
  // Subfolders pack in sorted order, and the first failure exits with 1. Archives already written
  // stay, and with --remove their folders are already gone.
  std::sort(subs.begin(), subs.end());
  for (const auto& s : subs)
    if (!Pack(s, options, remove)) return 1;
  return 0;
}
