// How long transfers may stall and how read-only calls are retried.
#pragma once

#include <chrono>

namespace quorvelle::flickr {

struct RetryPolicy {
  // Further attempts after the first; 0 turns retrying off.
  int maxRetries = 3;
  // The n-th retry waits a random time in [d/2, d] with d = min(maxDelay, initialDelay*2^n),
  // so clients that failed together do not come back together.
  std::chrono::milliseconds initialDelay{400};
  std::chrono::milliseconds maxDelay{5000};
  // No retry is started once this much time has passed since the call began.
  std::chrono::milliseconds budget{20000};
};

struct TransferOptions {
  RetryPolicy retry;
  // A transfer that moves no bytes for this long is abandoned.
  std::chrono::milliseconds stallTimeout{30000};
  // After an upload's last byte went out, the service may take this long to answer
  // (it processes the photo first).
  std::chrono::milliseconds answerTimeout{180000};
};

}  // namespace quorvelle::flickr
