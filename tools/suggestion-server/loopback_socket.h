// A TCP connection to this machine's server from a chosen loopback address (127.0.0.x counts
// as another client), with its reads and writes timing out: what the load test's pests and the
// server's tests open by hand to send exactly the bytes they want.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace suggestion_server {

// The connected socket, or -1.
inline int ConnectLoopback(int port, const std::string& from, double timeoutSeconds) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in a{}, to{};
  a.sin_family = to.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &a.sin_addr);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  to.sin_port = htons(static_cast<uint16_t>(port));
  const auto whole = static_cast<time_t>(timeoutSeconds);
  timeval t{whole, static_cast<suseconds_t>((timeoutSeconds - static_cast<double>(whole)) * 1e6)};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace suggestion_server
