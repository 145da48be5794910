// http_serve PORTFILE SECONDS URLPATH=FILE ...: serves each FILE's bytes at URLPATH (a 200
// answer with its length; any other path 404) on 127.0.0.1 at a port the system picks, and
// writes that port to PORTFILE once it listens. It ends on SIGTERM or SIGINT, and after
// SECONDS (1 to 600) at the latest, so a test that loses it cannot leave it running.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ctime>
#include <string>

#include "support/loopback_http_server.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnStop(int) { g_stop = 1; }

bool ReadWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The port goes into a temporary file renamed over PORTFILE: a reader never sees half of it.
bool WritePort(const std::string& path, int port) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << port << '\n';
    if (!out.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

int Usage() {
  std::fprintf(stderr, "usage: http_serve PORTFILE SECONDS URLPATH=FILE ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  char* end = nullptr;
  const long seconds = std::strtol(argv[2], &end, 10);
  if (end == argv[2] || *end != '\0' || seconds < 1 || seconds > 600) return Usage();

  std::signal(SIGTERM, OnStop);
  std::signal(SIGINT, OnStop);
  LoopbackHttpServer server;
  for (int i = 3; i < argc; ++i) {
    const std::string pair = argv[i];
    const size_t equals = pair.find('=');
    if (equals == std::string::npos || equals == 0 || pair[0] != '/') return Usage();
    std::string bytes;
    if (!ReadWhole(pair.substr(equals + 1), bytes)) {
      std::fprintf(stderr, "http_serve: cannot read %s\n", pair.c_str() + equals + 1);
      return 1;
    }
    server.Set(pair.substr(0, equals), LoopbackHttpServer::Ok(bytes));
  }
  if (!WritePort(argv[1], server.Port())) {
    std::fprintf(stderr, "http_serve: cannot write %s\n", argv[1]);
    return 1;
  }
  // Ten looks a second: the server's own thread answers in the meantime.
  for (long tick = 0; tick < seconds * 10 && !g_stop; ++tick) {
    timespec pause{0, 100'000'000};
    nanosleep(&pause, nullptr);
  }
  return 0;
}
