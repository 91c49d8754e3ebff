#include <gtest/gtest.h>

#include <set>

#include "generatorprotocol.h"

namespace {

using namespace assistgen;

// A multi-part generator built on the shared protocol as the ephemeris generator uses it: its
// generation error 108 recorded only when no earlier code was, parts handed out once.
class ThreePartGenerator {
 public:
  HRESULT Generate(bool scenarioMissing, bool valueTooWide) {
    parts_.release();
    if (scenarioMissing) return core.fail(109);
    try {
      std::vector<std::string> parts;
      for (int i = 0; i < 3; ++i) parts.push_back(core.bits().IntToBits(valueTooWide ? 300 : i, 8, false) + "0000");
      for (std::string& p : parts) core.bits().PadToOctet(p);
      parts_.set(std::move(parts));
      parts_.resetHandout();
      return com::S_OK;
    } catch (const agps::BitConversionError&) {
      return core.failGeneration(108, true);
    }
  }
  GeneratorCore core;
  MultiPartMessage parts_{{96, 112, 111}};
};

TEST(GeneratorProtocol, MultiPartHandOutFailsAfterTheLastPart) {
  ThreePartGenerator g;
  ASSERT_EQ(g.Generate(false, false), com::S_OK);
  int n = 0, size = 0;
  ASSERT_EQ(g.parts_.getNumParts(&n), com::S_OK);
  EXPECT_EQ(n, 3);
  std::string part;
  // The count is of calls, not of indices: asking part 0 three times hands the message out.
  for (int call = 0; call < 3; ++call) {
    ASSERT_EQ(g.parts_.getMsgSize(g.core, 0, &size), com::S_OK) << call;
    EXPECT_EQ(size, 2);
    ASSERT_EQ(g.parts_.getMsgPart(g.core, 0, &part), com::S_OK) << call;
    EXPECT_EQ(part, "0000000000000000");
  }
  EXPECT_EQ(g.parts_.getMsgPart(g.core, 1, &part), com::generatorError(96));
  EXPECT_EQ(g.parts_.getMsgSize(g.core, 1, &size), com::generatorError(111));
  int last = 0;
  ASSERT_EQ(g.core.getLastError(&last), com::S_OK);
  EXPECT_EQ(last, 111);
  // A part outside the message is refused without using up a call.
  ASSERT_EQ(g.Generate(false, false), com::S_OK);
  EXPECT_EQ(g.parts_.getMsgPart(g.core, 3, &part), com::generatorError(112));
  EXPECT_EQ(g.parts_.getMsgPart(g.core, 2, &part), com::S_OK);
  EXPECT_EQ(part, "0000001000000000");
}

TEST(GeneratorProtocol, TheFirstRecordedCodeWinsOverALaterGenerationError) {
  ThreePartGenerator g;
  EXPECT_EQ(g.Generate(false, true), com::generatorError(108));
  int n = -1;
  g.parts_.getNumParts(&n);
  EXPECT_EQ(n, 0);

  ThreePartGenerator h;
  h.core.fail(102);
  EXPECT_EQ(h.Generate(false, true), com::generatorError(102));
  // A success leaves the code as it was; a failure with a code of its own records it.
  EXPECT_EQ(h.Generate(false, false), com::S_OK);
  int last = 0;
  h.core.getLastError(&last);
  EXPECT_EQ(last, 102);
  EXPECT_EQ(h.Generate(true, false), com::generatorError(109));
  h.core.getLastError(&last);
  EXPECT_EQ(last, 109);
}

TEST(GeneratorProtocol, SinglePartMessagesAnyNumberOfTimes) {
  SinglePartMessage m;
  m.set(std::string(40, '1'));
  int size = 0;
  std::string bits;
  for (int part : {0, 7, -1}) {
    ASSERT_EQ(m.getMsgSize(part, &size), com::S_OK);
    EXPECT_EQ(size, 5);
    ASSERT_EQ(m.getMsgPart(part, &bits), com::S_OK);
    EXPECT_EQ(bits.size(), 40u);
  }
}

TEST(GeneratorProtocol, GpsTimeAndIdentities) {
  const GpsWeekTime t = splitGpsTime(1500.0 * 604800.0 + 345600.25);
  EXPECT_EQ(t.week, 1500);
  EXPECT_NEAR(t.secondsOfWeek, 345600.25, 1e-3);
  EXPECT_EQ(splitGpsTime(604799.0).week, 0);

  std::set<std::string> ids;
  for (const GeneratorIdentity& identity : generatorIdentities()) {
    ids.insert(identity.clsid.text());
    ids.insert(identity.iid.text());
  }
  EXPECT_EQ(ids.size(), 24u);
  const GeneratorIdentity* acquisition = findGenerator("Acquisition");
  ASSERT_NE(acquisition, nullptr);
  EXPECT_EQ(acquisition->clsid.text(), "CB89640F-CF48-46BC-A63C-0F93BCE4320A");
  EXPECT_EQ(versionedProgId(*acquisition), "assistgen.Acquisition.1");
  EXPECT_EQ(findGenerator("Nothing"), nullptr);
}

}  // namespace
