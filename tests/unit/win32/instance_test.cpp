#include "platform/sys/instance.h"
#include "win32/WinSupport.h"

#include <gtest/gtest.h>
#include <memory>

using platform::InstanceGuard;

namespace {

// A name of this test run's own, so that no other copy of the tests meets it.
std::string GuardName() {
  return "PlandrelTestGuard-" + std::to_string(::GetCurrentProcessId());
}

// Another process finds the guard held while this one holds it, and takes it
// once this one has let go.
TEST(Win32InstanceTest, ASecondProcessSeesTheGuardHeld) {
  const std::wstring arguments = L"guard " + testsupport::Widen(GuardName());
  auto guard = std::make_unique<InstanceGuard>(GuardName());
  ASSERT_FALSE(guard->HeldElsewhere());
  EXPECT_EQ(testsupport::RunHelper(arguments), 1);
  guard.reset();
  EXPECT_EQ(testsupport::RunHelper(arguments), 0);
}

TEST(Win32InstanceTest, TheMutexHasTheGivenName) {
  const InstanceGuard guard(GuardName());
  ASSERT_FALSE(guard.HeldElsewhere());
  const HANDLE found = ::OpenMutexW(SYNCHRONIZE, FALSE, testsupport::Widen(GuardName()).c_str());
  EXPECT_NE(found, nullptr);
  ::CloseHandle(found);
  const InstanceGuard second(GuardName());
  EXPECT_TRUE(second.HeldElsewhere());
}

} // namespace
