#include "scenarioreaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "navbits.h"
#include "scenariofixture.h"
#include "tests/support/tempdir.h"

namespace {

using namespace assistgen;
using agpsfixture::ScenarioFixture;
using agpsfixture::ScenarioOptions;
using testsupport::TempDir;

// An "Example.acq" of N satellites whose records carry a Doppler and code phase per epoch, and a
// marker byte at the first byte of every record (the PRN field then reads marker >> 2).
std::string acqFile(int n, int epochs, const std::function<void(int, int, std::string&)>& fill) {
  std::string bytes(23 + static_cast<size_t>(epochs) * (30 * n + 5), '\0');
  // Header: start time 1000 at bits 12-31, N at bits 32-37.
  const uint64_t header = (uint64_t{1000} << 8) | (static_cast<uint64_t>(n) << 2);
  for (int i = 0; i < 5; ++i) bytes[static_cast<size_t>(18 + i)] = static_cast<char>(header >> (8 * (4 - i)));
  for (int e = 0; e < epochs; ++e)
    for (int c = 0; c < n; ++c) {
      std::string record(30, '\0');
      fill(e, c, record);
      bytes.replace(static_cast<size_t>(23 + e * (30 * n + 5) + 30 * c), 30, record);
    }
  return bytes;
}

// Sets a field of a 30-byte record.
void setField(std::string& record, int start, int width, int64_t value) {
  for (int k = 0; k < width; ++k) {
    const int bit = start + k;
    auto& byte = reinterpret_cast<unsigned char&>(record[static_cast<size_t>(bit / 8)]);
    const unsigned char mask = static_cast<unsigned char>(0x80u >> (bit % 8));
    if ((static_cast<uint64_t>(value) >> (width - 1 - k)) & 1u) {
      byte |= mask;
    } else {
      byte &= static_cast<unsigned char>(~mask);
    }
  }
}

TEST(ScenarioReaders, BytesBecomeEightBitsMostSignificantFirst) {
  const char bytes[] = {static_cast<char>(0xA5), 0x01};
  EXPECT_EQ(bytesAsBits(bytes, 2), "1010010100000001");
}

TEST(ScenarioReaders, AcquisitionRecordsAreFoundByEpochAndChannelAndInterpolated) {
  TempDir dir;
  // Channel c, epoch e: PRN 10 + c, code phase 100 + 4 e, Doppler field by a table of cases.
  const int dopplerFields[] = {0b111111111110, 0b000000000100, -20, -40};
  dir.write("s/Example.acq", acqFile(4, 4, [&](int e, int c, std::string& r) {
              r[0] = static_cast<char>(0xEE);  // overwritten by the PRN below; the rest stays a marker
              setField(r, 0, 6, 10 + c);
              setField(r, 87, 12, dopplerFields[e]);
              setField(r, 109, 10, 100 + 4 * e + c);
              setField(r, 131, 5, 3);
              setField(r, 136, 3, 5);
            }));
  const std::string folder = agpsfixture::folderText(dir.path() / "s");
  const ScenarioInfoReader info(folder);
  ASSERT_EQ(info.numSatellites(), 4);
  EXPECT_EQ(info.startTime(), 1000.0);
  EXPECT_EQ(info.ids()[0], 10);
  EXPECT_EQ(info.ids()[3], 13);
  EXPECT_EQ(info.ids()[4], 0);

  AcquisitionFileReader reader(4);
  ASSERT_TRUE(reader.open(folder));
  // Channel 2 of epoch 1 with N = 4 starts at byte 23 + 125 + 60 = 208.
  const std::string bytes = testsupport::readFile(dir.path() / "s/Example.acq");
  EXPECT_EQ(reader.record(2, 1), bytesAsBits(bytes.data() + 208, 30));
  // Doppler fields: eleven 1s and a 0 read -5 Hz, 000000000100 reads 10 Hz.
  EXPECT_DOUBLE_EQ(reader.doppler(0, 0.0), -5.0);
  EXPECT_DOUBLE_EQ(reader.doppler(0, 1.0), 10.0);
  EXPECT_DOUBLE_EQ(reader.doppler(0, 2.5), (-50.0 - 100.0) / 2);
  // Code phase at 2.25 s: q(2) + 0.25 (q(3) - q(2)); exactly on a second, that second's field.
  EXPECT_DOUBLE_EQ(reader.codePhase(1, 2.25), 109.0 + 0.25 * 4);
  EXPECT_DOUBLE_EQ(reader.codePhase(1, 2.0), 109.0);
  EXPECT_DOUBLE_EQ(reader.azimuth(3, 1.7), 33.75);
  EXPECT_DOUBLE_EQ(reader.elevation(3, 1.7), 56.25);
  // Past the end of the file every field reads 0; before the start the read fails.
  EXPECT_TRUE(reader.record(0, 4).empty());
  EXPECT_EQ(reader.codePhase(0, 10.0), 0.0);
  EXPECT_THROW(reader.codePhase(0, -1.5), ScenarioReadError);
}

TEST(ScenarioReaders, AMissingFolderIsReportedThroughTheReadersState) {
  TempDir dir;
  const std::string folder = agpsfixture::folderText(dir.path() / "none");
  EXPECT_EQ(ScenarioInfoReader(folder).numSatellites(), -1);
  AcquisitionFileReader acq(3);
  EXPECT_FALSE(acq.open(folder));
  EXPECT_EQ(EphemerisFileReader(folder).failed(), -1);
  EXPECT_EQ(AlmanacFileReader(folder).failed(), -1);
}

TEST(ScenarioReaders, ScenarioInformationReadsTheIdsOfAllTwelveChannels) {
  TempDir dir;
  ScenarioOptions options;
  options.prns = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  options.duration = 3;
  ScenarioFixture(options).write(dir.path() / "s");
  const ScenarioInfoReader info(agpsfixture::folderText(dir.path() / "s"));
  ASSERT_EQ(info.numSatellites(), 12);
  EXPECT_EQ(info.startTime(), 320320.0);
  for (int c = 0; c < 12; ++c) EXPECT_EQ(info.ids()[static_cast<size_t>(c)], c + 1) << c;
}

TEST(ScenarioReaders, NavigationFileHeaderRecordsAndAlmanacColumns) {
  TempDir dir;
  const ScenarioFixture fixture;
  fixture.write(dir.path() / "s");
  const std::string folder = agpsfixture::folderText(dir.path() / "s");
  const std::string bytes = testsupport::readFile(dir.path() / "s/Example.nav");

  EphemerisFileReader eph(folder);
  ASSERT_EQ(eph.failed(), 0);
  EXPECT_EQ(eph.numSatellites(), 8);
  EXPECT_EQ(eph.startTime(), 320320.0);
  EXPECT_EQ(eph.record(7), bytesAsBits(bytes.data() + 782 + 59 * 7, 59));
  EXPECT_EQ(eph.record(7).substr(0, 6), "011111");  // PRN 31

  // Every column at the bit its stride and offset give; the PRN column of s = 0 reads from bit 0.
  AlmanacFileReader almanac(folder);
  ASSERT_EQ(almanac.failed(), 0);
  const std::string block = bytesAsBits(bytes.data() + 18, 759);
  EXPECT_EQ(almanac.block(), block);
  struct Case {
    AlmanacFileReader::Column column;
    int s, start, width;
  };
  const Case cases[] = {
      {AlmanacFileReader::kPrn, 0, 0, 5},
      {AlmanacFileReader::kPrn, 5, 24, 5},
      {AlmanacFileReader::kEccentricity, 3, 224, 16},
      {AlmanacFileReader::kDeltaI, 1, 704, 16},
      {AlmanacFileReader::kOmegaDot, 2, 1222, 16},
      {AlmanacFileReader::kSqrtA, 1, 1728, 24},
      {AlmanacFileReader::kOmega0, 2, 2520, 24},
      {AlmanacFileReader::kOmega, 0, 3240, 24},
      {AlmanacFileReader::kM0, 30, 4728, 24},
      {AlmanacFileReader::kAf0, 4, 4833, 24},
      {AlmanacFileReader::kAf1, 31, 5482, 24},
      {AlmanacFileReader::kHealth, 31, 5909, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(almanac.column(c.column, c.s), block.substr(static_cast<size_t>(c.start), static_cast<size_t>(c.width)))
        << c.column.offset << " s=" << c.s;
  EXPECT_EQ(almanac.iono(0), "00010001");
  EXPECT_EQ(almanac.iono(7), "10001000");
  EXPECT_EQ(almanac.toa(), "10010000");
  EXPECT_EQ(almanac.week(), "01001101");
}

// ---- Navigation bits ----

class NavBitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setNavBitsSink([this](const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override { setNavBitsSink(nullptr); }
  std::string writeBits(const std::vector<uint8_t>& bits) {
    return dir.write("NavBits3.dat", ScenarioFixture::packBits(bits)).string();
  }
  TempDir dir;
  std::vector<std::string> lines;
};

TEST_F(NavBitsTest, TheFirstSubFrameGivesTheStartTimeAndTheWindowItsReferenceBit) {
  // Preamble at bit 40, HOW TOW count 100 and sub-frame id 3: T = 594, frame offset 600.
  const std::vector<uint8_t> bits = ScenarioFixture::navigationBits(40, 594, 3, 120, 5);
  const std::string path = writeBits(bits);
  NavBitsChannelSet set;
  ASSERT_TRUE(set.open(3, 17, path));
  NavBitsChannel& channel = set.channel(3);
  EXPECT_EQ(channel.preambleBit(), 40);
  EXPECT_EQ(channel.subframeStart(), 594);
  EXPECT_EQ(channel.subframeOffset(), 600);
  EXPECT_EQ(lines, std::vector<std::string>{"First Frame Starts at 40\n"});

  // x = 600.5: b = 325, c = 365, reference bit (325 + 600) mod 1500 = 925; the bit at c is the
  // count-th of the window.
  std::vector<uint8_t> window(20);
  int reference = 0;
  channel.window(600.5, 10, &reference, window.data());
  EXPECT_EQ(reference, 925);
  EXPECT_EQ(window, std::vector<uint8_t>(bits.begin() + 356, bits.begin() + 376));
}

TEST_F(NavBitsTest, WindowsAtEitherEndOfTheFileAreShiftedInside) {
  const std::vector<uint8_t> bits = ScenarioFixture::navigationBits(40, 594, 3, 30, 5);
  NavBitsChannelSet set;
  ASSERT_TRUE(set.open(0, 17, writeBits(bits)));
  const int length = static_cast<int>(bits.size() + 7) / 8 * 8;
  std::vector<uint8_t> window(200);
  int reference = 0;
  lines.clear();
  // Before the data: c = count, b = count - a.
  set.channel(0).window(500.0, 100, &reference, window.data());
  EXPECT_EQ(lines, std::vector<std::string>{"REDUCED VALIDITY bof: Shifting bit offset to 60\n"});
  EXPECT_EQ(reference, 660);
  EXPECT_EQ(window, std::vector<uint8_t>(bits.begin() + 1, bits.begin() + 201));
  // Beyond the data: c = L - count; the reference bit counts from the sub-frame start as elsewhere.
  lines.clear();
  set.channel(0).window(5000.0, 100, &reference, window.data());
  const int c = length - 1 - 100;
  EXPECT_EQ(lines,
            std::vector<std::string>{"REDUCED VALIDITY eof: Shifting bit offset to " + std::to_string(c) + "\n"});
  EXPECT_EQ(reference, (c - 40 + 600) % 1500);
}

TEST_F(NavBitsTest, ParityFailuresAndUnreadableFilesAreReported) {
  std::vector<uint8_t> bits = ScenarioFixture::navigationBits(2, 594, 3, 30, 5);
  // A wrong first parity bit in the first TLM: the search goes on to the next sub-frame.
  bits[2 + 24] ^= 1;
  NavBitsChannelSet set;
  ASSERT_TRUE(set.open(1, 17, writeBits(bits)));
  EXPECT_EQ(set.channel(1).preambleBit(), 302);
  EXPECT_EQ(set.channel(1).subframeStart(), 600);
  EXPECT_EQ(set.channel(1).subframeOffset(), 900);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), "PARITY FAILURE (not a problem during a preamble search)\n");
  EXPECT_EQ(lines.back(), "First Frame Starts at 302\n");

  // A preamble at bit 0 has no bits before it to check its parity with: it is passed over
  // silently. One whose HOW ends beyond the 368 bits searched is passed over too.
  lines.clear();
  ASSERT_TRUE(set.open(1, 17, writeBits(ScenarioFixture::navigationBits(0, 594, 3, 30, 5))));
  EXPECT_EQ(set.channel(1).preambleBit(), 300);
  EXPECT_EQ(lines, std::vector<std::string>{"First Frame Starts at 300\n"});
  std::vector<uint8_t> late = ScenarioFixture::navigationBits(20, 594, 3, 30, 5);
  late[20 + 24] ^= 1;
  EXPECT_FALSE(set.open(1, 17, writeBits(late)));

  lines.clear();
  EXPECT_FALSE(set.open(12, 5, writeBits(bits)));
  EXPECT_FALSE(set.open(2, 5, dir.write("empty.dat", "").string()));
  EXPECT_FALSE(set.open(2, 5, (dir.path() / "missing.dat").string()));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Channel Number [12] - out of range!\n", "Unable to find the start of a sub-frame\n",
                       "Failed to open Nav Bits file <" + (dir.path() / "missing.dat").string() + ">\n"}));
  // A channel that was never opened delivers no window.
  std::vector<uint8_t> window(20);
  int reference = 0;
  EXPECT_THROW(set.channel(5).window(600.0, 10, &reference, window.data()), ScenarioReadError);
}

TEST(NavBitsParity, TheFirstParityBitFollowsTheWordAndTheBitsBeforeIt) {
  const std::vector<uint8_t> bits = ScenarioFixture::navigationBits(2, 594, 3, 6, 9);
  // Every word of the stream passes with the two bits before it; a flipped data bit fails.
  for (size_t w = 2; w + 30 <= bits.size(); w += 30) EXPECT_TRUE(wordParityOk(&bits[w], bits[w - 2], bits[w - 1])) << w;
  std::vector<uint8_t> broken(bits.begin() + 2, bits.begin() + 32);
  broken[0] ^= 1;
  EXPECT_FALSE(wordParityOk(broken.data(), bits[0], bits[1]));
}

}  // namespace
