// easel's script endpoint: the socket through which the script runner (osascript) drives
// easel's documents. One endpoint serves one application name; several may run side by side.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace easel {
class Host;
}

namespace easel::scripting {

// The name scripts address easel by unless told otherwise.
inline constexpr const char* kDefaultApplicationName = "Adobe Photoshop CS3";

// How long a request may wait for a plug-in call to end before it fails with a timeout.
inline constexpr std::chrono::milliseconds kDefaultRequestTimeout{120'000};

// Owns the listening socket and every open connection. Destroying it closes them and
// unlinks the socket file. Lives on, and is used from, the main thread only.
class Endpoint {
 public:
  ~Endpoint();
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  // The socket's file path.
  const std::string& socketPath() const;

  // A request that cannot run within this time (a plug-in call is in progress all along)
  // is answered with a timeout error.
  void setRequestTimeout(std::chrono::milliseconds timeout);
  std::chrono::milliseconds requestTimeout() const;

  // Requests waiting for a plug-in call to end.
  int waitingRequests() const;
  // Requests answered so far (carried out, refused or timed out).
  int answeredRequests() const;

  struct Impl;

 private:
  friend std::unique_ptr<Endpoint> startEndpoint(Host&, const std::string&, std::string*);
  explicit Endpoint(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> d;
};

// The environment variable EASEL_SCRIPT_TIMEOUT_MS, when set to a positive whole number,
// replaces the default request timeout of a new endpoint.
//
// Starts the script endpoint for `appName` on the calling (main) thread's event loop:
// a Unix-domain socket under $XDG_RUNTIME_DIR (else a private 0700 folder under /tmp).
// A stale socket left by a crashed easel is replaced; one that another live easel
// answers on is not. Returns null and sets *error (when given) on failure.
std::unique_ptr<Endpoint> startEndpoint(Host& host, const std::string& appName = kDefaultApplicationName,
                                        std::string* error = nullptr);

}  // namespace easel::scripting
