// The account's limits as read from upload-status answers. The answers are parsed from
// the service's XML form and handed to the controller under the status call's tag, since
// several of these values (negative volumes, odd numbers) are ones the service never sends.
#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>
#include <limits>

#include "controller_fixture.h"
#include "quorvelle/flickr/response.h"
#include "session_fixture.h"

namespace session_test {
namespace {

namespace flickr = quorvelle::flickr;

struct LimitsCase {
  const char* name;
  const char* user;  // the inside of <user>…</user>
  std::int32_t fileLimit;
  std::int32_t available;
  std::int32_t maximum;
};

void answerStatus(WindowController& controller, const char* user) {
  const QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp stat=\"ok\">\n<user>") + user +
                         "</user>\n</rsp>\n";
  auto parsed = flickr::parseAnswer(xml);
  ASSERT_TRUE(parsed.ok()) << "fixture answer does not parse: " << xml.toStdString();
  controller.sharedCall()->setUserInfo(QStringLiteral("getUploadStatus"));
  controller.callDidFinish(controller.sharedCall(), flickr::Response{xml, parsed.value()});
}

class Limits : public ::testing::TestWithParam<LimitsCase> {
 protected:
  void SetUp() override {
    seedPreferencesFromResource();
    controller_ = ui_test::makeController();
    ASSERT_TRUE(controller_->sharedCall());
  }
  std::unique_ptr<WindowController> controller_;
};

TEST_F(Limits, NoneKnownBeforeTheFirstAnswer) {
  EXPECT_EQ(controller_->fileLimitSizeToUpload(), -1);
  EXPECT_EQ(controller_->availablePhotosetsCount(), -1);
  EXPECT_EQ(controller_->maxPhotosetsCount(), -1);
}

TEST_P(Limits, ReadFromTheAnswer) {
  const LimitsCase& c = GetParam();
  answerStatus(*controller_, c.user);
  EXPECT_EQ(controller_->fileLimitSizeToUpload(), c.fileLimit);
  EXPECT_EQ(controller_->availablePhotosetsCount(), c.available);
  EXPECT_EQ(controller_->maxPhotosetsCount(), c.maximum);
}

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Table, Limits,
    ::testing::Values(
        LimitsCase{"VolumeBelowFileLimit",
                   R"(<bandwidth remainingkb="500"/><filesize maxkb="20480"/><sets created="2" remaining="3"/>)",
                   500, 3, 5},
        LimitsCase{"FileLimitBelowVolume",
                   R"(<bandwidth remainingkb="30000"/><filesize maxkb="20480"/><sets created="5" remaining="0"/>)",
                   20480, 0, 5},
        // Unsigned comparison: an unlimited volume (-1) gives way to any real limit...
        LimitsCase{"UnlimitedVolume",
                   R"(<bandwidth remainingkb="-1"/><filesize maxkb="20480"/><sets created="7" remaining="lots"/>)",
                   20480, -1, -1},
        // ...and of two negative values the smaller one wins.
        LimitsCase{"TwoNegatives", R"(<bandwidth remainingkb="-1"/><filesize maxkb="-5"/><sets remaining="lots"/>)",
                   -5, -1, -1},
        // Missing attributes read as 0: no volume left, no set to create.
        LimitsCase{"MissingAttributes", R"(<bandwidth/><filesize maxkb="20480"/><sets created="4"/>)", 0, 0, 4},
        LimitsCase{"NoUserParts", "", 0, 0, 0},
        // Numbers as the service's texts may come: blanks, a sign, trailing junk, none.
        LimitsCase{"LeadingBlanksAndSign",
                   R"(<bandwidth remainingkb="  +700kb"/><filesize maxkb=" 900"/><sets created="x" remaining=" 2 sets"/>)",
                   700, 2, 2},
        LimitsCase{"NegativeRemainingSets",
                   R"(<bandwidth remainingkb="abc"/><filesize maxkb="10"/><sets created="9" remaining="-2"/>)", 0, -2,
                   -1},
        LimitsCase{"BeyondThirtyTwoBits",
                   R"(<bandwidth remainingkb="99999999999"/><filesize maxkb="99999999999"/><sets created="99999999999" remaining="1"/>)",
                   kMax, 1, kMax},
        LimitsCase{"LotsIsCaseSensitive",
                   R"(<bandwidth remainingkb="1"/><filesize maxkb="2"/><sets created="1" remaining="Lots"/>)", 1, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Limits, EachAnswerReplacesTheLastWhole) {
  answerStatus(*controller_, R"(<bandwidth remainingkb="500"/><filesize maxkb="800"/><sets created="1" remaining="3"/>)");
  ASSERT_EQ(controller_->availablePhotosetsCount(), 3);
  answerStatus(*controller_, R"(<bandwidth remainingkb="700"/><filesize maxkb="800"/>)");
  EXPECT_EQ(controller_->fileLimitSizeToUpload(), 700);
  EXPECT_EQ(controller_->availablePhotosetsCount(), 0);
  EXPECT_EQ(controller_->maxPhotosetsCount(), 0);
}

}  // namespace
}  // namespace session_test
