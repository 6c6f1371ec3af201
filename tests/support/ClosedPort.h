#pragma once
// A loopback port this test holds and never listens on: a connection to it is refused at once,
// and no other program can take the port while the test holds it (unlike a fixed port number).
#include <string>

class ClosedPort {
public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
  int fd_ = -1;
  int port_ = 0;
};
