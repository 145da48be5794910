// A small HTTP server on 127.0.0.1, or another loopback address, (an ephemeral port) for tests of the download service:
// canned answers by path, each request recorded, one connection at a time. An answer may
// stop after part of its bytes until Release() (a trickle). Bounded: requests over 1 MB
// are dropped; the thread is joined when the server goes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One background thread runs Serve and handles a single connection at a time. lock_ guards stop_,
// released_, answers_ and requests_, which the test thread and the server thread share.
class LoopbackHttpServer {
 public:
  // method and path are split from the request line. head holds everything before the blank line,
  // and body holds whatever followed it once reading stopped.
  struct Request {
    std::string method, path, head, body;
  };
  struct Answer {
    std::string bytes;           // the whole answer as sent, head and body
    // Any value at or past bytes.size() sends the answer whole. For example, 10 on a 50-byte
    // answer sends 10 bytes, waits, then sends the other 40. released_ is never cleared, so after
    // one Release() later held answers do not pause.
    size_t holdAfter = std::string::npos;  // bytes sent before waiting for Release()
  };

  // `host`: a loopback address in host order (127.0.0.2 is 0x7F000002).
  explicit LoopbackHttpServer(uint32_t host = INADDR_LOOPBACK) : address_(host) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The zeroed port asks the system for an ephemeral one, and getsockname then reads back the
    // port it picked.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(address_);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The thread starts last, so Serve only sees a listener that is bound, listening and has port_
    // set.
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackHttpServer() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
      // Setting released_ as well wakes a Handle waiting on a trickle; that Handle then sees stop_
      // and drops the rest of the answer.
      released_ = true;
    }
    wake_.notify_all();
    // Joining before closing means Serve never polls a closed descriptor.
    thread_.join();
    close(listener_);
  }

  int Port() const { return port_; }
  std::string Url(const std::string& path) const {
    in_addr at{htonl(address_)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &at, text, sizeof text);
    return "http://" + std::string(text) + ":" + std::to_string(port_) + path;
  }

  // Paths match exactly, query included, and a later Set for the same path replaces the earlier
  // answer.
  void Set(const std::string& path, Answer answer) {
    std::lock_guard<std::mutex> hold(lock_);
    answers_[path] = std::move(answer);
  }
  // A 200 answer with the body, with or without a Content-Length.
  static Answer Ok(const std::string& body, bool withLength = true) {
    std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
    if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    // Without a length, the body ends only when the connection closes.
    return {head + "\r\n" + body};
  }
  static Answer Status(int code, const std::string& body = "") {
    return {"HTTP/1.1 " + std::to_string(code) + " X\r\nConnection: close\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body};
  }
  // A redirect to `location`.
  static Answer Redirect(int code, const std::string& location) {
    return {"HTTP/1.1 " + std::to_string(code) + " X\r\nConnection: close\r\nLocation: " + location +
            "\r\nContent-Length: 5\r\n\r\nmoved"};
  }
  void Release() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      released_ = true;
    }
    wake_.notify_all();
  }
  std::vector<Request> Requests() {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
  }

 private:
  // ReadRequest stops reading once the buffered data reaches this cap.
  static constexpr size_t kMaxRequest = 1 << 20;

  bool Stopping() {
    std::lock_guard<std::mutex> hold(lock_);
    return stop_;
  }

  void Serve() {
    while (!Stopping()) {
      pollfd p{listener_, POLLIN, 0};
      // The 20 ms timeout lets the loop check stop_ about that often.
      if (poll(&p, 1, 20) <= 0) continue;
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      // Further connections wait in the backlog of 8 until this one is closed.
      Handle(client);
      close(client);
    }
  }

  // Reads until the head is complete and the announced body is there (or the client goes).
  bool ReadRequest(int client, Request& request) {
    std::string data;
    char chunk[4096];
    size_t headEnd = std::string::npos, want = 0;
    while (data.size() < kMaxRequest && !Stopping()) {
      // Reading stops once the head, its 4-byte terminator and the announced body are all in; for
      // example, headEnd 100 and want 5 need 109 bytes.
      if (headEnd != std::string::npos && data.size() >= headEnd + 4 + want) break;
      pollfd p{client, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = recv(client, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      data.append(chunk, static_cast<size_t>(n));
      if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
        const std::string head = data.substr(0, headEnd);
        for (const char* name : {"Content-Length: ", "content-length: "}) {
          const size_t at = head.find(name);
          // 16 is the length of "Content-Length: ". Only these two spellings are recognised, and a
          // later match overrides an earlier one.
          if (at != std::string::npos) want = std::stoul(head.substr(at + 16));
        }
      }
    }
    // Without a complete head the request is dropped. With a head but a short body, the request is
    // kept with the partial body.
    if (headEnd == std::string::npos) return false;
    request.head = data.substr(0, headEnd);
    request.body = data.substr(headEnd + 4);
    const size_t space = request.head.find(' ');
    request.method = request.head.substr(0, space);
    // The path is the text between the first and second spaces of the request line.
    request.path = request.head.substr(space + 1, request.head.find(' ', space + 1) - space - 1);
    return true;
  }

  void Send(int client, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      // MSG_NOSIGNAL turns a vanished client into an error return instead of SIGPIPE.
      const ssize_t n = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  void Handle(int client) {
    Request request;
    if (!ReadRequest(client, request)) return;
    // Unknown paths get a 404, but they are still recorded.
    Answer answer = Status(404);
    {
      std::lock_guard<std::mutex> hold(lock_);
      requests_.push_back(request);
      auto found = answers_.find(request.path);
      // The answer is copied under the lock, so a Set made during sending does not change it.
      if (found != answers_.end()) answer = found->second;
    }
    if (answer.holdAfter >= answer.bytes.size()) return Send(client, answer.bytes);
    Send(client, answer.bytes.substr(0, answer.holdAfter));
    std::unique_lock<std::mutex> hold(lock_);
    // The client stays connected while Handle waits here, and no other connection is accepted
    // until it ends.
    wake_.wait(hold, [this] { return released_; });
    const bool stopping = stop_;
    hold.unlock();
    if (!stopping) Send(client, answer.bytes.substr(answer.holdAfter));
  }

  uint32_t address_;
  int listener_ = -1;
  int port_ = 0;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool released_ = false;
  std::map<std::string, Answer> answers_;
  std::vector<Request> requests_;
  std::thread thread_;
};
