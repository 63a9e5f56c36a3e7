#pragma once
// The ways a test makes a save meet the folder's faults, one operation at a time: the operation fails once
// and the next ones work, it fails and so does every one after it (a disk that broke), or the power is cut
// right after it.
#include <string>

#include "seams/memory_folder.h"

namespace manyfold::testing {

enum class Fault { FailsOnce, FailsForGood, PowerCutAfter };
inline constexpr Fault kEveryFault[] = {Fault::FailsOnce, Fault::FailsForGood, Fault::PowerCutAfter};

inline std::string faultName(Fault fault, int operation) {
  const std::string number = std::to_string(operation);
  switch (fault) {
    case Fault::FailsOnce: return "operation " + number + " fails";
    case Fault::FailsForGood: return "operations from " + number + " on fail";
    case Fault::PowerCutAfter: return "the power is cut after operation " + number;
  }
  return "";
}

inline void arrangeFault(MemoryFolder& folder, Fault fault, int operation) {
  if (fault == Fault::PowerCutAfter) {
    folder.powerCutAfter = operation;
  } else {
    folder.failingOperation = operation;
    folder.failureStays = fault == Fault::FailsForGood;
  }
}

}  // namespace manyfold::testing
