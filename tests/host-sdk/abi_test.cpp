// The parts of the ABI that both sides hard-wire: code values, record layouts.
#include <gtest/gtest.h>

#include <cstddef>

#include "hostsdk/hostsdk.h"

namespace {

TEST(HostSdkAbi, FourCharacterCodesAgreeBetweenCAndCpp) {
  static_assert(HOST_FOURCC('P', 'a', 'r', 'm') == 0x5061726Du);
  static_assert(hostsdk::fourcc("Parm") == HOST_FOURCC('P', 'a', 'r', 'm'));
  static_assert(hostsdk::fourcc("All ") == 0x416C6C20u);
  static_assert(hostsdk::fourcc("Ntfy") == 0x4E746679u);
  static_assert(HOST_ERR_NOT_IMPLEMENTED == 0x21494D50);
  // High-bit characters must not sign-extend into the other bytes.
  EXPECT_EQ(HOST_FOURCC('\xff', 'a', 'b', 'c'), 0xFF616263u);
}

TEST(HostSdkAbi, MessageRecordHasPluginRefSecondAndBasicSuiteFourthWord) {
  EXPECT_EQ(offsetof(HostPluginMessage, pluginRef), 1 * sizeof(void*));
  EXPECT_EQ(offsetof(HostPluginMessage, basicSuite), 3 * sizeof(void*));
}

TEST(HostSdkAbi, CommandRecordIsFourteenBytesWithCommandIdAtFour) {
  EXPECT_EQ(sizeof(HostCommandRecord), 14u);
  EXPECT_EQ(offsetof(HostCommandRecord, commandID), 4u);
  EXPECT_EQ(offsetof(HostCommandRecord, itemIndex), 12u);
}

}  // namespace
