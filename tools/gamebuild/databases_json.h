// The three databases of a game folder from a readable JSON description
// (described in docs/database-format.md).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Writes "SysDataBase", "DataBase" and "CDataBase" (".project" and ".dat") into the
// basic-data folder (a path ending in "/"). A database the description leaves out is
// written without types. False, with the reason in error, on a malformed description.
bool BuildDatabasesFromJson(const nlohmann::json& databases, const std::string& basicDataFolder,
                            std::string& error);
