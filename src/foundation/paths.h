// Path rules and folder helpers. Names from game data or commands pass the rules
// before any file is touched; callers show the messages.
#pragma once

#include <cstdint>
#include <string>

bool IsPathInsideGameFolder(const std::string& pathFromDataFolder);
bool IsSafeRelativePath(const std::string& pathFromGameFolder);
bool CheckPathLength(const char* utf8Path);  // true when too long (and reported)
std::string MakeFoldersForPath(std::string path, std::string baseFolder);
std::wstring GetExeFolderW();
std::string GetExeFolderU8();
std::string GetBaseFolder(const std::string& folder, int kind);
int MoveFolderTree(const char* source, const char* destination);
uint64_t GetFileWriteTime(const std::wstring& path);
bool SetClipboardText(const char* utf8);
std::wstring GetClipboardText();
bool CpuHasAvx();
