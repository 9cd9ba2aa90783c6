#pragma once
// Changes to a JACK server's graph (a client opened, activated or closed, a port
// registered, a connection made or broken) are made one at a time by every program of
// ours that runs for the same user: jackd 1.9 may leave a freshly activated client
// unscheduled, or a fresh connection without effect, when another program changes the
// graph at the same moment (three programs each opening and connecting a pair of
// clients lose about one pair in ten; one at a time, none). The lock is a file lock,
// taken for a few milliseconds; a holder that does not let go within two seconds (a
// program stuck inside the library) is no reason to wait for ever, and the change is
// then made without it, as it is where the lock file can't be had.

namespace plat {

class JackGraphLock {
 public:
  JackGraphLock();    // waits for the lock (two seconds at most)
  ~JackGraphLock();   // lets it go
  JackGraphLock(const JackGraphLock&) = delete;
  JackGraphLock& operator=(const JackGraphLock&) = delete;

 private:
  bool inProgram_ = false;
  bool held_ = false;
};

}  // namespace plat
