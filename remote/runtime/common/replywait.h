#pragma once

// How long a reply may be waited for by one blocking receive under the socket's receive time-out
// (SO_RCVTIMEO), for a reply wait of timeoutMs (> 0). The kernel runs such time-outs on its timer
// wheel, which ends a wait up to an eighth of its length late (16 s on a 180 s wait), so only the
// first three quarters of a wait are left to it: a reply that comes costs that one receive, and
// the rest of the wait is a poll up to a deadline of the steady clock, which ends on time. 0: the
// wait is too short to share, the poll takes all of it.
inline int replyWaitBlockingPartMs(int timeoutMs) {
  if (timeoutMs < 8) return 0;
  return static_cast<int>((static_cast<long long>(timeoutMs) * 3) / 4);
}
