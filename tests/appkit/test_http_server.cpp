/*
 * Serves canned answers over loopback from one background thread. The constructor opens the
 * listening socket and starts the thread, which accepts a connection, reads the request path,
 * looks it up, waits out the answer's delay, sends it and closes. The table, socket and port are
 * set before the thread starts and then only read; the stop flag and request counter are atomic
 * because both threads use them.
 */
#include "test_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace appkit_test {
namespace {

// Waits up to ms for the socket to become readable.
bool Readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  // A hang-up also counts as readable, and recv then reports the end; a time-out or a poll error
  // gives false.
  return poll(&p, 1, ms) > 0;
}

// The path of the request line ("GET /path HTTP/1.1"), read until the headers end.
std::string ReadRequestPath(int connection) {
  std::string request;
  char buffer[1024];
  // Stops at the blank line after the headers, once 16384 bytes are held, or after two seconds of
  // silence; each piece received restarts that wait.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384 &&
         Readable(connection, 2000)) {
    ssize_t got = recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, std::size_t(got));
  }
  std::size_t start = request.find(' ');
  std::size_t end = request.find(' ', start + 1);
  if (start == std::string::npos || end == std::string::npos) return {};
  // For "GET /a.png HTTP/1.1" the spaces are at 3 and 10, so this takes 6 characters from 4:
  // "/a.png".
  return request.substr(start + 1, end - start - 1);
}

// Sends everything, or stops when the client has gone (no SIGPIPE).
void SendAll(int connection, const void *data, std::size_t size) {
  const char *p = static_cast<const char *>(data);
  while (size > 0) {
    ssize_t sent = send(connection, p, size, MSG_NOSIGNAL);
    if (sent <= 0) return;
    p += sent;
    size -= std::size_t(sent);
  }
}

}  // namespace

TestHttpServer::TestHttpServer(std::map<std::string, HttpAnswer> answers)
    : answers_(std::move(answers)) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
      listen(fd, 8) != 0 || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
    // On failure listener_ stays -1, so running() is false and no thread is started.
    if (fd >= 0) close(fd);
    return;
  }
  listener_ = fd;
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

TestHttpServer::~TestHttpServer() {
  stop_ = true;
  // The thread must end before the socket it polls is closed. An idle server sees the flag within
  // about 50 ms, but a silent client can hold the join for up to two seconds.
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
}

std::string TestHttpServer::Url(const std::string &path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Sleeps in 10 ms steps so that a long delay does not hold up the destructor.
bool TestHttpServer::Pause(int ms) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (stop_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void TestHttpServer::Serve() {
  while (!stop_) {
    if (!Readable(listener_, 50)) continue;
    int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    Answer(connection);
    close(connection);
  }
}

void TestHttpServer::Answer(int connection) {
  const std::string path = ReadRequestPath(connection);
  // Counted before the delay, so a request whose client gives up waiting is included.
  ++requests_;
  auto found = answers_.find(path);
  HttpAnswer missing{404, {'n', 'o'}, "", 0};
  const HttpAnswer &answer = found != answers_.end() ? found->second : missing;
  if (!Pause(answer.delay_ms)) return;
  std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " Test\r\n" +
                     "Content-Length: " + std::to_string(answer.body.size()) + "\r\n" +
                     "Connection: close\r\n" + answer.extra_headers + "\r\n";
  SendAll(connection, head.data(), head.size());
  SendAll(connection, answer.body.data(), answer.body.size());
}

}  // namespace appkit_test
