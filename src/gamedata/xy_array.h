// XY arrays: the game's two-dimensional integer tables, named by a number or by a
// name (two separate kinds), all held in one global store that is saved with the game.
// The data number picks the row, the item number the cell in the row; a cell beyond
// its row or a row beyond the last holds no value and reads as 0.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

using XYArray = std::vector<std::vector<int32_t>>;

constexpr int kXYMaxDataNumber = 9999;
constexpr int kXYMaxItemNumber = 9999;
constexpr int kXYRowLimit = 10000;   // insertions cut arrays and rows back to this
constexpr int kXYSavedCountLimit = 65535;  // row and cell counts are 16 bits in saves

class SaveSync;

struct XYArrayStore {
  std::unordered_map<int32_t, XYArray> byNumber;
  std::unordered_map<std::string, XYArray> byName;

  void Clear();
  // The store's part of a save (format 147 on), read or written by one routine.
  bool Sync(SaveSync& s);
  // Writes the store into SaveBuffer (both passes).
  void WriteToSave() const;
  // Reads the section from SaveBuffer; false when the data ran out.
  bool ReadFromSave();
};

extern XYArrayStore LiveXYArrays;

// Cell operations on the live store. Readers and writers carry item numbers of 10000 and
// more into the data number first (data + item / 10000, item mod 10000).
int32_t GetXYCellByNumber(int32_t key, int data, int item, bool* error = nullptr);
int32_t GetXYCellByName(const std::string& key, int data, int item, bool* error = nullptr);
// Operators: 0 set, 1 add, 2 subtract, 3 multiply, 4 divide (by 1 for 0). The result
// wraps in 32 bits, so -2147483648 / -1 gives -2147483648. Other codes change no cell.
void SetXYCellByNumber(int32_t key, int data, int item, int32_t value, int op);
void SetXYCellByName(const std::string& key, int data, int item, int32_t value, int op);
void SetXYCellRawByNumber(int32_t key, int data, int item, int32_t value);
void SetXYCellRawByName(const std::string& key, int data, int item, int32_t value);

XYArray* FindXYArrayByNumber(int32_t key);
XYArray* FindXYArrayByName(const std::string& key);
bool XYArrayExistsByNumber(int32_t key);
bool XYArrayExistsByName(const std::string& key);
int GetXYArrayRowCountByNumber(int32_t key);
int GetXYArrayRowCountByName(const std::string& key);
int GetXYArrayWidthByNumber(int32_t key);
int GetXYArrayWidthByName(const std::string& key);

// False when the indexes are valid; otherwise reports and answers true. The strict
// form refuses item numbers above 9999 as well.
bool CheckXYIndexByNumber(int32_t key, int data, int item);
bool CheckXYIndexByName(const std::string& key, int data, int item);
bool CheckXYIndexStrictByNumber(int32_t key, int data, int item);
bool CheckXYIndexStrictByName(const std::string& key, int data, int item);

// The operator step alone, with its defined results.
int32_t ApplyXYOperator(int32_t cell, int32_t value, int op);
