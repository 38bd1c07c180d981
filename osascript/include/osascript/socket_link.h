// Talks to applications through their script endpoints (one Unix socket per application).
#pragma once

#include <map>
#include <string>

#include "osascript/interpreter.h"

namespace osascript {

class SocketLink : public ApplicationLink {
 public:
  SocketLink() = default;
  ~SocketLink() override;
  SocketLink(const SocketLink&) = delete;
  SocketLink& operator=(const SocketLink&) = delete;

  bool isRunning(const std::string& application) override;
  Reply send(const std::string& application, const std::string& command, const std::optional<Value>& direct,
             const std::vector<std::pair<std::string, Value>>& params) override;

 private:
  int connection(const std::string& application);
  std::map<std::string, int> fds_;
};

}  // namespace osascript
