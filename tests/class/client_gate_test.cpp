// The places per client address: one address with all its places taken does not stop another.
#include "class/client_gate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ClientGateTest, AnAddressWithAllItsPlacesTakenDoesNotStopOthers) {
  manyfold::ClientGate gate(3);
  std::vector<std::shared_ptr<manyfold::ClientGate::Ticket>> flood;
  flood.reserve(3);
  for (int request = 0; request < 3; ++request) flood.push_back(gate.enter("10.0.0.9"));
  for (const auto& ticket : flood) EXPECT_TRUE(ticket);
  EXPECT_FALSE(gate.enter("10.0.0.9"));
  EXPECT_TRUE(gate.enter("10.0.0.10"));
  flood.pop_back();
  EXPECT_TRUE(gate.enter("10.0.0.9"));
}

}  // namespace
