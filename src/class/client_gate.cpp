// The count per address; an address whose count falls to zero leaves the map, so it stays small.
#include "class/client_gate.h"

namespace manyfold {

std::shared_ptr<ClientGate::Ticket> ClientGate::enter(const std::string& address) {
  const std::scoped_lock lock(guard_);
  std::size_t& count = inside_[address];
  if (count >= perAddress_) return nullptr;
  ++count;
  return std::make_shared<Ticket>(*this, address);
}

void ClientGate::leave(const std::string& address) {
  const std::scoped_lock lock(guard_);
  const auto found = inside_.find(address);
  if (found == inside_.end()) return;
  if (--found->second == 0) inside_.erase(found);
}

}  // namespace manyfold
