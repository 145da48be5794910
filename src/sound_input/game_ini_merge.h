// Keeping the user's "Game.ini": the player rewrites only the keys it owns, each in place of
// its old line, and leaves every other line (comments, unknown keys, blank lines) and the
// order of the lines as they were.
#pragma once

#include <string>

// The user's text with the values of `fresh` (a settings text of "Key=value" lines, as
// GameIniText writes it) put in: the first line of the user's text that starts with a key's
// "Key=" gets the new value in place of the old one (what follows a number on its line, such
// as a comment, stays; the text keys "Proxy" and "ProxyPort" are rewritten to the line's end);
// a key the user's text lacks is added at its end. Lines of `fresh`
// without "=" (the section line) are added only to an empty text.
std::string MergeGameIniText(const std::string& user, const std::string& fresh);
