#pragma once
// The teacher key (F10) as a small state machine: cleared at start-up, armed by start-up with the stop as its
// handler, blocked from the first step of a stop until the next start-up. A press is remembered (several as
// one) and served at the next polling point while the key is armed.
namespace manyfold {

enum class TeacherKeyState { Cleared, Armed, Blocked };

class TeacherKey {
 public:
  // Start-up: not armed, nothing remembered.
  void clear() { *this = TeacherKey{}; }
  void arm() { state_ = TeacherKeyState::Armed; }
  void block() { state_ = TeacherKeyState::Blocked; }
  // A press while the key is cleared is dropped: no handler would ever serve it.
  void press() { pending_ = pending_ || state_ != TeacherKeyState::Cleared; }
  // At a polling point: true when a press is to be served now, and the key is then blocked.
  bool serve() {
    if (!pending_ || state_ != TeacherKeyState::Armed) return false;
    pending_ = false;
    state_ = TeacherKeyState::Blocked;
    return true;
  }

  TeacherKeyState state() const { return state_; }
  bool pending() const { return pending_; }

 private:
  TeacherKeyState state_ = TeacherKeyState::Cleared;
  bool pending_ = false;
};

}  // namespace manyfold
