#pragma once
// How many requests each client address may have in the server at once, so that one machine flooding the
// server holds at most a share of its workers and the others' requests still get through.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace manyfold {

class ClientGate {
 public:
  explicit ClientGate(std::size_t perAddress) : perAddress_(perAddress) {}

  // A place for one request of `address`, given back when the ticket is destroyed; empty when the address
  // has all its places taken.
  class Ticket {
   public:
    Ticket(ClientGate& gate, std::string address) : gate_(gate), address_(std::move(address)) {}
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket() { gate_.leave(address_); }

   private:
    ClientGate& gate_;
    std::string address_;
  };
  std::shared_ptr<Ticket> enter(const std::string& address);

 private:
  void leave(const std::string& address);

  std::size_t perAddress_;
  std::mutex guard_;
  std::map<std::string, std::size_t> inside_;
};

}  // namespace manyfold
