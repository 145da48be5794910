// Reading a CSV table of the game whole, with the read-error report a command makes when it
// cannot: a missing file, a folder, FIFO or device (never opened, so nothing blocks), a file
// over the table size limit (reported by the read itself). A large table of the game folder
// may instead be opened here and read on a worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The bytes of the file at path (relative to the game folder, or through the archives);
// false after the report, which names the file as `shownName`.
bool ReadTableFile(const std::string& shownName, const std::string& path, std::vector<uint8_t>& bytes);
// The report of a file that is not there.
void ReportMissingTableFile(const std::string& shownName);

// A table file open for a read elsewhere; closed when it goes.
class OpenedTableFile {
 public:
  OpenedTableFile() = default;
  ~OpenedTableFile();
  OpenedTableFile(const OpenedTableFile&) = delete;
  OpenedTableFile& operator=(const OpenedTableFile&) = delete;

  // The file ReadTableFile(..., path, ...) would read, opened when it lies in the game
  // folder (not only in an archive), may be read and holds at least minBytes. False, with
  // nothing reported and nothing open, otherwise: ReadTableFile then reads it, reporting
  // what it finds.
  bool Open(const std::string& path, uint64_t minBytes);
  // The whole file, read in slices that look at `stop` between them (any thread). False when
  // stopped, when the read fails or when the file grew past the table limit; the file is
  // closed either way.
  bool ReadAll(const std::atomic<bool>* stop, std::vector<uint8_t>& bytes);

 private:
  void Close();
  int fd_ = -1;
  uint64_t size_ = 0;
};
