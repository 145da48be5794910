/*
 * Parses a URL with libcurl's URL parser into a lower-cased scheme and host, then judges that
 * host: http(s) only, the exact name localhost, loopback names and addresses, and refused names
 * found anywhere in the URL text. MayFollowRedirect combines these checks for each redirect
 * target.
 */
#include "sound_input/download_url.h"

#include <arpa/inet.h>

#include <algorithm>
#include <memory>

#include "sound_input/curl_library.h"

namespace {

// ASCII only, whatever the locale: bytes outside A to Z, UTF-8 ones included, pass unchanged.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
  return text;
}

struct UrlDeleter {
  void operator()(CURLU* u) const { Curl().curl_url_cleanup(u); }
};

// False when the part is absent or unreadable; otherwise copies libcurl's allocated text and frees
// it with curl_free.
bool Part(CURLU* handle, CURLUPart part, std::string& into) {
  char* text = nullptr;
  if (Curl().curl_url_get(handle, part, &text, 0) != CURLUE_OK || !text) return false;
  into = text;
  Curl().curl_free(text);
  return true;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

DownloadUrl ParseDownloadUrl(const std::string& url) {
  DownloadUrl parsed;
  // Without libcurl, or on any failure below, the result stays invalid.
  if (!CurlLibrary().Load()) return parsed;
  std::unique_ptr<CURLU, UrlDeleter> handle(Curl().curl_url());
  if (!handle || Curl().curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return parsed;
  if (!Part(handle.get(), CURLUPART_SCHEME, parsed.scheme) || !Part(handle.get(), CURLUPART_HOST, parsed.host))
    return parsed;
  parsed.scheme = Lower(parsed.scheme);
  parsed.host = Lower(parsed.host);
  parsed.valid = true;
  return parsed;
}

bool IsDownloadScheme(const DownloadUrl& url) {
  return url.valid && (url.scheme == "http" || url.scheme == "https");
}

bool IsLocalhost(const DownloadUrl& url) { return IsDownloadScheme(url) && url.host == "localhost"; }

bool IsLoopbackHost(const DownloadUrl& url) {
  if (!url.valid) return false;
  const std::string& host = url.host;
  if (host == "localhost" || EndsWith(host, ".localhost")) return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
    const uint32_t address = ntohl(v4.s_addr);
    return (address >> 24) == 127 || address == 0;
  }
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    // A zone ("%eth0") is not part of the address.
    std::string bare = host.substr(1, host.size() - 2);
    // "fe80::1%eth0" becomes "fe80::1"; with no '%', find gives npos and substr keeps all of it.
    bare = bare.substr(0, bare.find('%'));
    in6_addr v6{};
    if (inet_pton(AF_INET6, bare.c_str(), &v6) != 1) return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6) || IN6_IS_ADDR_UNSPECIFIED(&v6)) return true;
    // A v4-mapped address holds the IPv4 address in bytes 12 to 15, so byte 12 is its first octet,
    // as in ::ffff:127.0.0.1.
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

bool NamesRefusedHost(const std::string& url, const std::vector<std::string>& refusedHosts) {
  const std::string lower = Lower(url);
  return std::any_of(refusedHosts.begin(), refusedHosts.end(), [&](const std::string& host) {
    // A substring test over the whole URL, path and query included; an empty entry is skipped,
    // since it would match every URL.
    return !host.empty() && lower.find(Lower(host)) != std::string::npos;
  });
}

bool MayFollowRedirect(const DownloadUrl& first, const DownloadUrl& next, const std::string& nextUrl,
                       const std::vector<std::string>& refusedHosts) {
  if (!IsDownloadScheme(next) || NamesRefusedHost(nextUrl, refusedHosts)) return false;
  if (IsLoopbackHost(first) != IsLoopbackHost(next)) return false;
  // A download that began at localhost, and so made no pauses, may go on only to localhost, not to
  // 127.0.0.1.
  return !IsLocalhost(first) || IsLocalhost(next);
}
