#include "platform/dx_process.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

std::string DxOwnProgramPath() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  return std::string(self, static_cast<size_t>(n));
}

int DxStartProgram(const std::string& path, const std::vector<std::string>& args, const std::string& folder) {
  if (path.empty()) return -1;
  // Everything the child needs is made before the fork: after it only chdir, execv and
  // _exit run, which are safe in the child of a process with threads.
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const char* dir = folder.empty() ? nullptr : folder.c_str();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (dir && chdir(dir) != 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return static_cast<int>(pid);
}

int DxStartOwnProgram(const std::vector<std::string>& args, const std::string& folder) {
  return DxStartProgram(DxOwnProgramPath(), args, folder);
}
