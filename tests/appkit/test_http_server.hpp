// A tiny HTTP server on 127.0.0.1 for the URL tests, run on a thread of its own: it answers one
// connection at a time from a table of paths, can hold an answer back for a while (to outlast
// a client's time-out), and stops by itself when destroyed. Its port is chosen by the system.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace appkit_test {

struct HttpAnswer {
  HttpAnswer(int status_code, std::vector<std::uint8_t> bytes, std::string headers = {},
             int delay = 0)
      : status(status_code),
        body(std::move(bytes)),
        extra_headers(std::move(headers)),
        delay_ms(delay) {}
  int status;
  std::vector<std::uint8_t> body;
  std::string extra_headers;  // whole lines, each ending in "\r\n"
  int delay_ms;               // before anything is sent
};

class TestHttpServer {
 public:
  explicit TestHttpServer(std::map<std::string, HttpAnswer> answers);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer &) = delete;
  TestHttpServer &operator=(const TestHttpServer &) = delete;

  bool running() const { return listener_ >= 0; }
  // "http://127.0.0.1:<port><path>".
  std::string Url(const std::string &path) const;
  // Requests answered so far.
  int requests() const { return requests_.load(); }

 private:
  void Serve();
  void Answer(int connection);
  bool Pause(int ms) const;  // false when told to stop meanwhile

  std::map<std::string, HttpAnswer> answers_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace appkit_test
