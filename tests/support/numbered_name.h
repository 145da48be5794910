// Names such as "d12" that fixtures give numbered entries. Appended, not written
// `"d" + std::to_string(n)`: GCC 12's optimizer reports that form, inlined, as a copy that
// may overlap itself.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

inline std::string NumberedName(const char* prefix, size_t n) {
  return std::string(prefix).append(std::to_string(n));
}

}  // namespace testsupport
