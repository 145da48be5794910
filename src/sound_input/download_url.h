// A download's URL read as libcurl reads it: its scheme and the host the connection goes
// to (after any user name and password), and what that host means for the download: the
// local host that skips the pauses between requests, the loopback addresses a download
// never leaves or enters by a redirect, and the host names it refuses.
#pragma once

#include <string>
#include <vector>

struct DownloadUrl {
  bool valid = false;  // false: not a URL libcurl can read (or libcurl is missing)
  std::string scheme;  // lower case
  std::string host;    // lower case; an IPv6 address keeps its brackets
};

// Parses the URL (opens libcurl when it is not open yet).
DownloadUrl ParseDownloadUrl(const std::string& url);

// http or https.
bool IsDownloadScheme(const DownloadUrl& url);
// The host is "localhost": a download there makes no pauses.
bool IsLocalhost(const DownloadUrl& url);
// The host is this machine by its name or its address: "localhost" and its subdomains,
// 127.0.0.0/8, 0.0.0.0, ::1, :: and 127.x mapped into IPv6.
bool IsLoopbackHost(const DownloadUrl& url);
// The URL contains one of the host names (ASCII case ignored).
bool NamesRefusedHost(const std::string& url, const std::vector<std::string>& refusedHosts);

// Whether a download that began at `first` may go on to `next` (a redirect): next is an
// http(s) URL, names no refused host, stays on loopback when first was on it and stays off
// it when first was not, and is "localhost" itself when the download skipped the pauses as
// one to localhost.
bool MayFollowRedirect(const DownloadUrl& first, const DownloadUrl& next, const std::string& nextUrl,
                       const std::vector<std::string>& refusedHosts);
