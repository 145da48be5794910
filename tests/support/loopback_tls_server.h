// An https server on 127.0.0.1 (an ephemeral port) whose self-signed certificate the test
// makes at start. It counts the handshakes tried and the requests that got past one; a
// client that checks certificates never gets that far. Joined when it goes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

class LoopbackTlsServer {
 public:
  LoopbackTlsServer() {
    // The key is a P-256 EC key. The certificate is valid for one hour, names itself as its own
    // issuer and is signed with that same key, so only a client that skips verification completes
    // the handshake.
    key_ = EVP_EC_gen("prime256v1");
    cert_ = X509_new();
    X509_set_version(cert_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert_), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
    X509_set_pubkey(cert_, key_);
    X509_NAME* name = X509_get_subject_name(cert_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert_, name);
    X509_sign(cert_, key_, EVP_sha256());
    context_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(context_, cert_);
    SSL_CTX_use_PrivateKey(context_, key_);

    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 4);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackTlsServer() {
    // stop_ is atomic, so no lock is needed. Serve notices it within one 20 ms poll, or once a
    // blocked read times out.
    stop_ = true;
    thread_.join();
    close(listener_);
    SSL_CTX_free(context_);
    X509_free(cert_);
    EVP_PKEY_free(key_);
  }

  std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
  // Both counters are atomics, so the test thread can read them while Serve updates them.
  int Handshakes() const { return handshakes_; }
  int Requests() const { return requests_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      // The 5-second receive timeout limits how long a stalled client can hold the only serving
      // thread, and so bounds the destructor's join.
      timeval wait{5, 0};
      setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
      // Counted before SSL_accept, so every accepted connection counts whether or not its
      // handshake succeeds.
      ++handshakes_;
      SSL* ssl = SSL_new(context_);
      SSL_set_fd(ssl, client);
      if (SSL_accept(ssl) == 1) {
        char buffer[4096];
        // One read is enough: any bytes that arrive after a successful handshake count as a
        // request.
        if (SSL_read(ssl, buffer, sizeof buffer) > 0) {
          ++requests_;
          const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
          // sizeof minus one leaves out the array's terminating NUL.
          SSL_write(ssl, answer, sizeof answer - 1);
        }
        SSL_shutdown(ssl);
      }
      SSL_free(ssl);
      close(client);
    }
  }

  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> handshakes_{0};
  std::atomic<int> requests_{0};
  std::thread thread_;
};
