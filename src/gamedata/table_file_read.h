// Reading a CSV table of the game whole, with the read-error report a command makes when it
// cannot: a missing file, a folder, FIFO or device (never opened, so nothing blocks), a file
// over the table size limit (reported by the read itself). A large table, of the game folder
// or of an archive, may instead be opened here and read on a worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/archive.h"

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

  // The file ReadTableFile(..., path, ...) would read, opened when it may be read and holds
  // at least minBytes: a file of the game folder, or else an archive's entry (found by its
  // index, nothing of it read yet). False, with nothing open, otherwise: ReadTableFile then
  // reads it, reporting what it finds (a refused or damaged archive is reported here, once,
  // as that read would report it).
  bool Open(const std::string& path, uint64_t minBytes);
  // The whole file, read in slices that look at `stop` between them (any thread; an archive's
  // entry is read and checked in one go). False when stopped, when the read fails, when the
  // file grew past the table limit or when the entry is damaged; the file is closed either way.
  bool ReadAll(const std::atomic<bool>* stop, std::vector<uint8_t>& bytes);

 private:
  void Close();
  bool ReadArchived(const std::atomic<bool>* stop, std::vector<uint8_t>& bytes);
  int fd_ = -1;
  uint64_t size_ = 0;
  ArchivedFileAt archived_;  // the entry, when the file lies in an archive (its index set)
};
