// Whole-row work on XY arrays: CSV files, inserting rows and cells, copying a cell,
// setting the row count, and sorting rows by a column or a stretch of one row.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <string>
#include <vector>

#include "gamedata/xy_array.h"

// Loading answers the number of rows read (0 when the file cannot be opened, reported).
// A cell for a row past 9999 is reported once and ends the read.
int LoadXYArrayFileByNumber(const std::string& path, int32_t key, int firstData, int rowLimit);
int LoadXYArrayFileByName(const std::string& path, const std::string& key, int firstData,
                          int rowLimit);
// The parsing step over a file's text (the bytes up to the first 0 byte or the end).
int ParseXYArrayCsvByNumber(const std::string& text, int32_t key, int firstData, int rowLimit);
// The same read in two halves: the file's rows made ready (nothing of the game touched, so
// it may run on a worker), then stored into an array on the main thread, which only moves
// the rows in. Loading runs both at once.
struct XYCsvRows {
  int64_t first = 0;  // the data number of rows[0]
  // The cells each row stores, from item 0 (none past the last item of a row; for a negative
  // data number, all: each is reported).
  std::vector<std::vector<int32_t>> rows;
  bool utf8 = false;
  // A cell for a row past the last data number ended the read: it is reported once.
  bool full = false;
  int64_t fullData = 0;
  int64_t fullItem = 0;
  int answer = 0;  // the rows read
};
// False, with `out` incomplete, when `stop` was set before the end (looked at every
// kCsvParseSlice bytes).
bool PrepareXYArrayCsvRows(std::string_view text, int firstData, int rowLimit, const std::atomic<bool>* stop,
                           XYCsvRows& out);
// The later readers' encoding, then the rows moved in; answers the rows read.
int StoreXYArrayCsvRowsByNumber(int32_t key, XYCsvRows& rows);
int StoreXYArrayCsvRowsByName(const std::string& key, XYCsvRows& rows);

// The CSV text a save writes. Saving writes into the game folder (the path relative to
// it, or absolute inside it) through the atomic writer, so a failed save leaves the old
// file whole; it answers false and reports when the file cannot be written, and refuses
// (with a report) a path that leaves the game folder. Rows past 9999 are not written.
std::string FormatXYArrayCsvByNumber(int32_t key, int firstData, int rowCount);
std::string FormatXYArrayCsvByName(const std::string& key, int firstData, int rowCount);
bool SaveXYArrayCsvByNumber(const std::string& path, int32_t key, int firstData, int rowCount);
bool SaveXYArrayCsvByName(const std::string& path, const std::string& key, int firstData,
                          int rowCount);

bool InsertXYRowsByNumber(int32_t key, int data, int count);
bool InsertXYRowsByName(const std::string& key, int data, int count);
bool InsertXYCellsByNumber(int32_t key, int data, int item, int count);
bool InsertXYCellsByName(const std::string& key, int data, int item, int count);
bool CopyXYCellByNumber(int32_t key, int data, int destinationItem, int sourceItem);
bool CopyXYCellByName(const std::string& key, int data, int destinationItem, int sourceItem);
int GetXYRowLengthByNumber(int32_t key, int data);
void SortXYRowSegmentByName(int direction, const std::string& key, int data, int count,
                            int firstItem);
void SortXYRowSegmentByNumber(int direction, int32_t key, int data, int count, int firstItem);
// The array gets exactly count rows (negative counts give 0; at most 65535 rows).
void ResizeXYRowsByNumber(int32_t key, int count);
void ResizeXYRowsByName(const std::string& key, int count);

using XYRowIterator = XYArray::iterator;
void SortXYRowsByColumnAscending(XYRowIterator first, XYRowIterator last, int item);
void SortXYRowsByColumnDescending(XYRowIterator first, XYRowIterator last, int item);
void SortIntRangeAscending(std::vector<int32_t>::iterator first, std::vector<int32_t>::iterator last);
void SortIntRangeDescending(std::vector<int32_t>::iterator first,
                            std::vector<int32_t>::iterator last);
void SortIntList(std::vector<int32_t>& list);
