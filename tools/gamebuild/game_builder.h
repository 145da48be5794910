// Builds a game folder from a readable JSON description (docs/data-format.md).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "gamedata/records.h"

bool BuildGameFolder(const nlohmann::json& description, const std::string& gameFolder,
                     std::string& error);

// Building blocks, for tests and other tools.
bool CommandFromJson(const nlohmann::json& j, EventCommand& out, std::string& error);
bool CommandListFromJson(const nlohmann::json& j, EventCommandList& out, std::string& error);
