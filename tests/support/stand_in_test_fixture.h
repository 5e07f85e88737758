// For GoogleTest programs that run plug-in code against the stand-in: a
// check that the host saw nothing a real host would object to, and a
// fixture that makes that check after every test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_stand_in.h"

namespace tolvern_host {

// Fails the running test for every unused slot the plug-in called, every
// host rule it broke, every object list it kept, and any failure of the
// stand-in's own (after which what the plug-in saw is not what a host shows).
// A test that breaks rules on purpose names them in `brokenOnPurpose` (the
// stand-in's words, in order): then exactly those must have been broken.
inline void ExpectCleanHost(const HostStandIn& host, const std::vector<std::string>& brokenOnPurpose = {}) {
  const HostFaults& faults = host.faults();
  for (std::uint32_t slot : faults.trappedSlots()) {
    ADD_FAILURE() << "the plug-in called unused service slot " << slot;
  }
  if (brokenOnPurpose.empty()) {
    for (const std::string& problem : faults.protocolErrors()) {
      ADD_FAILURE() << "host rule broken: " << problem;
    }
  } else {
    EXPECT_EQ(faults.protocolErrors(), brokenOnPurpose) << "the host rules broken are not those broken on purpose";
  }
  EXPECT_EQ(host.objectLists().outstanding(), 0u) << "object lists never handed back";
  EXPECT_FALSE(faults.standInFailed()) << "the stand-in itself failed"
                                       << (faults.standInFailures().empty() ? ""
                                                                            : ": " + faults.standInFailures().front());
}

// A stand-in per test, checked at the end of each.
class StandInTest : public ::testing::Test {
 protected:
  void TearDown() override { ExpectCleanHost(host); }
  HostStandIn host;
};

}  // namespace tolvern_host
