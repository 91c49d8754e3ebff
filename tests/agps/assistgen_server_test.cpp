// The assistance generators as the protocol stack creates them: libassistgen.so loaded from the
// staged program folder, each class created by its ProgID and driven through its interface over the
// synthetic scenario.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "assistgen.h"
#include "platform/dynlib/dynlib.h"
#include "platform/fs/programfolder.h"
#include "scenariofixture.h"
#include "tests/support/envscope.h"
#include "tests/support/tempdir.h"

namespace {

using namespace assistgen;
using agpsfixture::ScenarioFixture;
using agpsfixture::ScenarioOptions;
using com::Ptr;
using com::S_OK;
using testsupport::TempDir;

// A whole number of weeks in seconds (1,209,600,000), so kWeek + s lies s seconds into a week. The
// scenario files count in seconds of the week: kWeek + 320320 is the default scenario's start.
constexpr double kWeek = 2000.0 * 604800.0;

// The library stays loaded for the whole test program, as in the protocol stack's process.
class ServerEnvironment : public ::testing::Environment {
 public:
  // Runs once, before the first test. The program folder is set just to build the library's path
  // and is then emptied again, so that tests start without one and can set their own.
  void SetUp() override {
    platform::setProgramFolder(TALVIR_STAGE);
    library = platform::loadLibrary(platform::programFolderText() + "libassistgen.so");
    ASSERT_NE(library, nullptr) << platform::libraryError();
    platform::setProgramFolder("");
  }
  platform::LibraryHandle library = nullptr;
};
// GoogleTest takes ownership of the environment and deletes it, so nothing here may. The variable
// exists for its initializer: the registration has to happen before the tests are run.
const auto* environment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed lookup or
// creation is therefore recorded without stopping the test, which goes on with the pointer as
// CreateInstance left it.
template <class T>
Ptr<T> create(const std::string& progId) {
  com::CLSID clsid;
  EXPECT_EQ(com::CLSIDFromProgID(progId, &clsid), S_OK) << progId;
  Ptr<T> object;
  EXPECT_EQ(com::CreateInstance(clsid, T::iid, object), S_OK) << progId;
  return object;
}

// Reads bits as an unsigned number, most significant first, with start counted from 0:
// field("00101", 2, 3) is 5. A start past the end of the text throws, while a field that is cut
// short by the end is read from the bits there are. The width has to stay below 32 for the result
// to fit an int.
int field(const std::string& bits, size_t start, size_t width) {
  return static_cast<int>(std::stoul(bits.substr(start, width), nullptr, 2));
}
// Two's complement: with the first bit set, 2^width is taken off. "111111111100" in 12 bits is
// 4092 - 4096 = -4.
int signedField(const std::string& bits, size_t start, size_t width) {
  const int v = field(bits, start, width);
  return bits[start] == '1' ? v - (1 << width) : v;
}
// Gives the low width bits, most significant first. The cast to unsigned turns a negative value
// into its two's complement, so binary(-3, 9) is "111111101"; a value too wide for the field loses
// its upper bits without notice.
std::string binary(int64_t value, int width) {
  std::string s;
  for (int k = width - 1; k >= 0; --k) s += ((static_cast<uint64_t>(value) >> k) & 1) ? '1' : '0';
  return s;
}

// The code starts at -1, so a getter that returns S_OK without writing anything does not pass for
// one of the expected codes.
template <class T>
int lastError(const Ptr<T>& object) {
  int code = -1;
  EXPECT_EQ(object->getLastError(&code), S_OK);
  return code;
}

// GoogleTest builds a new object for each test, so the folder and the fixture are not shared
// between tests. Nothing is written until a test calls writeScenario, which lets a test choose its
// options first.
class Generators : public ::testing::Test {
 protected:
  // Keeps the fixture after writing, because the tests work out their expected values from the
  // same object that produced the files. A second call in one test replaces the fixture and writes
  // into the same folder, so generators already pointed at it see the new scenario.
  void writeScenario(ScenarioOptions options = {}) {
    fixture = std::make_unique<ScenarioFixture>(std::move(options));
    fixture->write(dir.path() / "s");
  }
  std::string folder() const { return agpsfixture::folderText(dir.path() / "s"); }
  // A folder that is not created by the fixture, for the codes reported when the scenario files
  // cannot be opened.
  std::string missing() const { return agpsfixture::folderText(dir.path() / "none"); }

  TempDir dir;
  std::unique_ptr<ScenarioFixture> fixture;
};

// The scenario is written beside app, the program folder, and not inside it. Finding it through
// "C:\\" therefore shows that the drive stands for the program folder's parent, and the changed
// letter case shows that names are matched without regard to case.
TEST_F(Generators, ScenarioFoldersOnTheCDriveResolveUnderTheProgramFoldersParent) {
  ScenarioFixture().write(dir.path() / "ConformanceTests/C.S0036 1X/Scenarios/Scen1");
  std::filesystem::create_directories(dir.path() / "app");
  testsupport::ProgramFolderScope programFolder(dir.path() / "app");
  // Given no value for the length of the test, so a setting in the tester's own environment cannot
  // send the drive elsewhere.
  const testsupport::EnvScope noDriveSetting("TALVIR_DRIVE_C", std::nullopt);
  // The folder as a script writes it, in another letter case.
  const std::string folder = "C:\\ConformanceTests\\c.s0036 1x\\SCENARIOS\\Scen1\\";
  Ptr<IScenInfo> info = create<IScenInfo>("assistgen.ScenInfo");
  info->setSCENARIO(folder);
  double start = 0;
  int n = 0;
  info->getStartTime(&start);
  info->getSatellites(&n);
  EXPECT_EQ(start, 320320.0);
  EXPECT_EQ(n, 8);
  // The navigation-bit files are named by appending to the folder text.
  Ptr<ISensitivity> sens = create<ISensitivity>("assistgen.Sensitivity");
  sens->setSCENARIO(folder);
  EXPECT_EQ(sens->Generate(kWeek + 320400), S_OK);
}

TEST(AssistgenServer, LoadingTheLibraryRegistersItsTwelveClasses) {
  const char* names[] = {"Acquisition",  "Sensitivity",        "Ephemeris",          "Almanac",
                         "SVHealth",     "TruthData",          "ScenInfo",           "RefLocation",
                         "LocationResp", "SphericalLocAssist", "CartesianLocAssist", "BaseAlmanac"};
  for (const char* name : names) {
    com::CLSID plain, versioned;
    ASSERT_EQ(com::CLSIDFromProgID(std::string("assistgen.") + name, &plain), S_OK) << name;
    ASSERT_EQ(com::CLSIDFromProgID(std::string("assistgen.") + name + ".1", &versioned), S_OK) << name;
    EXPECT_EQ(plain, versioned);
    Ptr<com::IUnknown> object;
    // Asks for IDispatch but keeps the result as IUnknown, the base of IDispatch in COM, so one
    // pointer type serves all twelve classes.
    EXPECT_EQ(com::CreateInstance(plain, com::IID_IDispatch, object), S_OK) << name;
  }
  com::CLSID clsid;
  EXPECT_EQ(com::CLSIDFromProgID("assistgen.Nothing", &clsid), com::CO_E_CLASSSTRING);
  // A class answers for its own interface only.
  Ptr<IAlmanac> wrong;
  ASSERT_EQ(com::CLSIDFromProgID("assistgen.Ephemeris", &clsid), S_OK);
  EXPECT_EQ(com::CreateInstance(clsid, IAlmanac::iid, wrong), com::E_NOINTERFACE);
}

// ---- Acquisition ----

TEST_F(Generators, AcquisitionWithoutOptionsCarriesTheSatellitesAndTheTimeOfApplicability) {
  ScenarioOptions options;
  options.prns = {14, 15, 17};
  options.startTime = 345600;
  options.duration = 200;
  writeScenario(options);
  Ptr<IAcquisition> acq = create<IAcquisition>("assistgen.Acquisition");
  acq->setSCENARIO(folder());
  // 100.5 s after the scenario's start. One count of the time of applicability is 1 / 0.78125 =
  // 1.28 s, and the fraction is dropped: 78.516 becomes 78.
  ASSERT_EQ(acq->Generate(kWeek + 345600 + 100.5), S_OK);
  int size = 0;
  std::string bits;
  // This message has a single part, and the part number does not matter: 7 and 3 both reach it.
  ASSERT_EQ(acq->getMsgSize(7, &size), S_OK);
  ASSERT_EQ(acq->getMsgPart(3, &bits), S_OK);
  // 4 + 8 + 3 header bits and 3 x 6 satellite bits make 33, which are filled up with zeros to 40
  // bits, or 5 bytes.
  EXPECT_EQ(size, 5);
  // NUM_SV_P 2, TIME_OF_APP trunc(100.5 x 0.78125) = 78, three flags, PRNs 14, 15, 17 less one.
  EXPECT_EQ(bits, "0010" + binary(78, 8) + "000" + "001101" + "001110" + "010000" + "0000000");
}

TEST_F(Generators, AcquisitionFieldsFollowTheOptionsAndTheInterpolatedRecords) {
  ScenarioOptions options;
  // Channel 0's Doppler is -10 Hz at epoch 100 and -15 Hz at 101: -12.3 Hz at 100.46 s.
  options.editRecord = [](int epoch, int channel, agpsfixture::AcqFields& f) {
    // The records hold the Doppler in steps of 2.5 Hz, so -4 is -10 Hz. At 100.46 s the value is
    // -4 - 2 x 0.46 = -4.92 steps; truncation gives -4 where rounding would give -5, so the field
    // tells the two apart.
    if (channel == 0 && epoch == 100) f.doppler = -4;
    if (channel == 0 && epoch == 101) f.doppler = -6;
  };
  writeScenario(options);
  Ptr<IAcquisition> acq = create<IAcquisition>("assistgen.Acquisition");
  acq->setSCENARIO(folder());
  for (auto setter : {&IAcquisition::setDOPP_INCL, &IAcquisition::setADD_DOPP_INCL, &IAcquisition::setCODE_PH_PAR_INCL,
                      &IAcquisition::setAZ_EL_INCL})
    ASSERT_EQ((acq.get()->*setter)(1), S_OK);
  acq->setREFERENCE_PN(300);
  // The windows set are kept but the fields are written with their fixed values.
  ASSERT_EQ(acq->setDOPPLER_WIN(50.0f), S_OK);
  ASSERT_EQ(acq->setCODE_PH_WIN(5), S_OK);
  // Lies between two one-second epochs, at 0.46 of the way from 100 to 101, so that interpolated
  // fields differ from copied ones.
  const double e = 100.46;
  ASSERT_EQ(acq->Generate(kWeek + 320320 + e), S_OK);
  std::string bits;
  acq->getMsgPart(0, &bits);
  ASSERT_EQ(bits.size() % 8, 0u);
  // The count is written less one: eight satellites read 7.
  EXPECT_EQ(bits.substr(0, 4), "0111");
  EXPECT_EQ(bits.substr(12, 14),
            "1"
            "1"
            "1"
            "0" +
                binary(300, 9) + "1");
  // The header takes 4 + 8 + 14 = 26 bits. With the four options on, a satellite takes 6 + 12 + 7
  // + 3 + 10 + 5 + 2 + 5 + 5 + 3 = 58 bits, against 6 without them.
  ASSERT_GE(bits.size(), 26u + 8 * 58);
  for (int c = 0; c < 8; ++c) {
    const std::string sv = bits.substr(26 + 58 * static_cast<size_t>(c), 58);
    const agpsfixture::AcqFields f0 = fixture->acqFields(100, c), f1 = fixture->acqFields(101, c);
    const double frac = e - 100;
    EXPECT_EQ(field(sv, 0, 6), f0.prn - 1) << c;
    const double doppler = (f0.doppler + (f1.doppler - f0.doppler) * frac) * 2.5;
    // A tolerance of 0.0 makes this an exact comparison of the integer field with the truncated
    // double. One count of the field is 2.5 Hz, like a step of the record.
    EXPECT_NEAR(signedField(sv, 6, 12), std::trunc(doppler * 0.4), 0.0) << c;
    const double rate = (f0.dopplerRate + (f1.dopplerRate - f0.dopplerRate) * frac) / 64.0;
    EXPECT_NEAR(signedField(sv, 18, 7), std::trunc(rate * 64), 0.0) << c;
    // These three bits, and the five at 45, stay the same whatever the windows are: the 50.0 and 5
    // set above do not show in them.
    EXPECT_EQ(sv.substr(25, 3), "100") << c;
    // The code phase is interpolated first and truncated afterwards; truncating the two epochs
    // before interpolating could give another chip.
    EXPECT_EQ(field(sv, 28, 10), static_cast<int>(f0.codePhase + (f1.codePhase - f0.codePhase) * frac)) << c;
    // From here on the fields are not interpolated. They come from the earlier epoch as they are,
    // since a blend of two bit numbers or of two angle steps would not be a valid count.
    EXPECT_EQ(field(sv, 38, 5), f0.intCodePhase) << c;
    EXPECT_EQ(field(sv, 43, 2), f0.gpsBitNumber) << c;
    EXPECT_EQ(sv.substr(45, 5), "00000") << c;
    EXPECT_EQ(field(sv, 50, 5), f0.azimuth) << c;
    EXPECT_EQ(field(sv, 55, 3), f0.elevation) << c;
  }
  // -12.3 Hz: trunc(-4.92) = -4.
  EXPECT_EQ(bits.substr(26 + 6, 12), "111111111100");
}

TEST_F(Generators, AcquisitionFailuresLeaveNoMessage) {
  writeScenario();
  Ptr<IAcquisition> acq = create<IAcquisition>("assistgen.Acquisition");
  // The setter itself refuses this window, and the object remembers the code for getLastError.
  EXPECT_EQ(acq->setDOPPLER_WIN(13.0f), com::generatorError(104));
  EXPECT_EQ(lastError(acq), 104);
  acq->setSCENARIO(missing());
  // The low 16 bits of the result hold the code: 0x66 is 102, which getLastError then gives as a
  // plain number.
  EXPECT_EQ(acq->Generate(kWeek + 320420), com::hresult(0x80110066));
  EXPECT_EQ(lastError(acq), 102);
  // A time before the scenario start has no record: the earlier code is reported again.
  acq->setSCENARIO(folder());
  ASSERT_EQ(acq->Generate(kWeek + 320420.5), S_OK);
  // The 102 stems from the missing folder above. The successful Generate in between did not clear
  // it.
  EXPECT_EQ(acq->Generate(kWeek + 320300.5), com::generatorError(102));
  int size = -1;
  acq->getMsgSize(0, &size);
  // The message of the last successful Generate is gone as well, so a caller cannot send old data
  // after a failure.
  EXPECT_EQ(size, 0);
  // Past the end of the scenario data every field reads 0: PRN 0 - 1 is written 111111.
  ASSERT_EQ(acq->Generate(kWeek + 320320 + 1000.5), S_OK);
  std::string bits;
  acq->getMsgPart(0, &bits);
  // Without options the header is 15 bits long and a satellite is just its 6-bit number; eight
  // times 111111 gives the 48 ones.
  EXPECT_EQ(bits.substr(15, 6 * 8), std::string(48, '1'));
  Ptr<IAcquisition> fresh = create<IAcquisition>("assistgen.Acquisition");
  fresh->setSCENARIO(folder());
  // An object that has not failed before has no earlier code to repeat, so the same early time
  // reports 103 here.
  EXPECT_EQ(fresh->Generate(kWeek + 320300.5), com::generatorError(103));
}

// ---- Sensitivity ----

TEST_F(Generators, SensitivityPartsCarryEachSatellitesNavigationBits) {
  writeScenario();
  Ptr<ISensitivity> sens = create<ISensitivity>("assistgen.Sensitivity");
  sens->setSCENARIO(folder());
  sens->continuePDDM(1526);
  // 320420 is 164 s after the sub-frame at 320256 s. At 50 bits a second that is bit 8200 of the
  // stream, or index 8240 with the 40 leading bits.
  const double w = 320320 + 100;
  ASSERT_EQ(sens->Generate(kWeek + w), S_OK);
  int parts = 0;
  ASSERT_EQ(sens->getNumParts(&parts), S_OK);
  // Two records of 520 bits and the 29 header bits make 1069, while a third would make 1589 and
  // exceed the 1526 given as room. Eight satellites therefore take four parts.
  ASSERT_EQ(parts, 4);
  // The navigation files start 40 bits before the sub-frame of 320256 s (id 2, frame offset 300).
  const int c = 40 + static_cast<int>((w - 320256) * 50);
  for (int p = 0; p < 4; ++p) {
    int size = 0;
    std::string bits;
    ASSERT_EQ(sens->getMsgSize(p, &size), S_OK);
    ASSERT_EQ(sens->getMsgPart(p, &bits), S_OK);
    // The 1069 bits are filled up to 1072, which is 134 bytes.
    EXPECT_EQ(size, 134);
    ASSERT_EQ(bits.size(), 1072u);
    // The reference bit counts within a frame of 1500 bits (30 s), and the leading 40 bits do not
    // belong to it: (8200 + 300) % 1500 = 1000.
    EXPECT_EQ(field(bits, 0, 11), (c - 40 + 300) % 1500) << p;
    // In order: the number of satellites less one, the data-record size (255 when it is not set),
    // the part's number and the number of parts less one.
    EXPECT_EQ(bits.substr(11, 18),
              "0001"
              "11111111" +
                  binary(p, 3) + "011")
        << p;
    for (int k = 0; k < 2; ++k) {
      const int channel = 2 * p + k;
      const std::vector<uint8_t> stream = ScenarioFixture::navigationBits(
          40, 320256, 0, 400 + 120, static_cast<uint32_t>(fixture->options().prns[static_cast<size_t>(channel)]));
      std::string expected;
      // A window of 510 bits, twice the data-record size of 255, with one bit more after position
      // c than before it.
      for (int i = c - 254; i <= c + 255; ++i) expected += stream[static_cast<size_t>(i)] ? '1' : '0';
      const std::string record = bits.substr(29 + 520 * static_cast<size_t>(k), 520);
      EXPECT_EQ(record.substr(0, 510), expected) << channel;
      EXPECT_EQ(record.substr(510), "0000" + binary(fixture->options().prns[static_cast<size_t>(channel)] - 1, 6));
    }
  }
  std::string fifth;
  // Part 0 is asked for again and still fails: the parts are handed out one for each successful
  // call, and after four there are none left. 0x64 is code 100; getMsgSize reports the same state
  // as 101.
  EXPECT_EQ(sens->getMsgPart(0, &fifth), com::hresult(0x80110064));
  int size = 0;
  EXPECT_EQ(sens->getMsgSize(0, &size), com::generatorError(101));
}

TEST_F(Generators, SensitivityInOnePartTakesTheReferenceBitOfItsFirstSatellite) {
  ScenarioOptions options;
  // The preamble offsets differ between channels (100 for the first, 7 for the second), so a
  // window or a reference bit worked out with the wrong channel's offset would show.
  options.prns = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  options.navPreambleBits = {100, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  writeScenario(options);
  Ptr<ISensitivity> sens = create<ISensitivity>("assistgen.Sensitivity");
  sens->setSCENARIO(folder());
  sens->setDR_SIZE(50);
  sens->continuePDDM(0);  // no room given: a full part of 1547 / 110 = 14 records
  const double w = 320320 + 33;
  ASSERT_EQ(sens->Generate(kWeek + w), S_OK);
  int parts = 0;
  sens->getNumParts(&parts);
  ASSERT_EQ(parts, 1);
  std::string bits;
  ASSERT_EQ(sens->getMsgPart(0, &bits), S_OK);
  // A record is 2 x 50 + 10 = 110 bits. Ten of them and the header make 1129 bits, filled up to
  // 1136.
  EXPECT_EQ(bits.size(), (29u + 10 * 110 + 7) / 8 * 8);
  const int b = static_cast<int>((w - 320256) * 50);
  // b is counted from the preamble and not from the start of the file, so the first channel's 100
  // leading bits do not enter: (4850 + 300) % 1500 = 650.
  EXPECT_EQ(field(bits, 0, 11), (b + 300) % 1500);
  EXPECT_EQ(bits.substr(11, 18), "1001" + binary(50, 8) +
                                     "000"
                                     "000");
  // Channel 1's window is cut at its own preamble's offset.
  const std::vector<uint8_t> stream = ScenarioFixture::navigationBits(7, 320256, 0, 400 + 120, 2);
  std::string expected;
  for (int i = 7 + b - 49; i <= 7 + b + 50; ++i) expected += stream[static_cast<size_t>(i)] ? '1' : '0';
  // The second record starts 110 bits after the first, and just its 100 data bits are compared
  // here.
  EXPECT_EQ(bits.substr(29 + 110, 100), expected);
}

TEST_F(Generators, SensitivityFailsForAChannelWithoutNavigationBits) {
  writeScenario();
  // Leaves the file in place but empty, so it is the content that is lacking and not the file.
  std::ofstream(dir.path() / "s/NavBits3.dat", std::ios::trunc).close();
  Ptr<ISensitivity> sens = create<ISensitivity>("assistgen.Sensitivity");
  sens->setSCENARIO(folder());
  sens->continuePDDM(1526);
  EXPECT_EQ(sens->Generate(kWeek + 320400), com::generatorError(98));
  int parts = 0;
  sens->getNumParts(&parts);
  // The number of parts is already set when the fourth channel fails, so it does not tell a caller
  // that there is a message; the result of Generate does.
  EXPECT_EQ(parts, 4);
  std::string bits;
  EXPECT_EQ(sens->getMsgPart(0, &bits), com::generatorError(100));
  sens->setSCENARIO(missing());
  EXPECT_EQ(sens->Generate(kWeek + 320400), com::generatorError(95));

  // Data-record sizes with no record length (2 x -5 + 10 = 0) or a record longer than a part.
  for (int drSize : {-5, 1000}) {
    Ptr<ISensitivity> odd = create<ISensitivity>("assistgen.Sensitivity");
    odd->setSCENARIO(folder());
    odd->setDR_SIZE(drSize);
    EXPECT_EQ(odd->Generate(kWeek + 320400), com::generatorError(98)) << drSize;
  }
}

// ---- Ephemeris, almanac, health ----

TEST_F(Generators, EphemerisCopiesEveryRecordIntoPartsSizedByTheRoom) {
  writeScenario();
  Ptr<IEphemeris> eph = create<IEphemeris>("assistgen.Ephemeris");
  eph->setSCENARIO(folder());
  eph->continuePDDM(1526);
  ASSERT_EQ(eph->Generate(kWeek + 320400), S_OK);
  int parts = 0;
  eph->getNumParts(&parts);
  // Three satellites take 15 + 3 x 434 = 1317 bits. A fourth would need 1751, more than the room
  // of 1526, hence 3 + 3 + 2.
  ASSERT_EQ(parts, 3);
  const std::string nav = testsupport::readFile(dir.path() / "s/Example.nav");
  const int counts[] = {3, 3, 2};
  int satellite = 0;
  for (int p = 0; p < 3; ++p) {
    std::string bits;
    ASSERT_EQ(eph->getMsgPart(p, &bits), S_OK);
    EXPECT_EQ(bits.size(), p == 0 ? 1320u : (15u + 434u * counts[p] + 7) / 8 * 8);
    // The header in order: satellites in this part less one, the part's number, the number of
    // parts less one (2) and the flag for the ionosphere block.
    EXPECT_EQ(bits.substr(0, 15), binary(counts[p] - 1, 4) + binary(p, 5) + "00010" + "0");
    for (int k = 0; k < counts[p]; ++k, ++satellite) {
      const std::string sv = bits.substr(15 + 434 * static_cast<size_t>(k), 434);
      std::string record;
      // The satellite records are 59 bytes each and follow one another from byte 782 of the file,
      // in the order of the scenario's satellites. They are spelled out as bits because the fields
      // do not start on byte boundaries.
      for (int i = 0; i < 59; ++i)
        record += binary(static_cast<unsigned char>(nav[static_cast<size_t>(782 + 59 * satellite + i)]), 8);
      EXPECT_EQ(field(sv, 0, 6), fixture->options().prns[static_cast<size_t>(satellite)] - 1);
      // IODE to IDOT (bits 102-467 of the record), then t_oc, a_f2, a_f1, a_f0 (bits 40-101).
      EXPECT_EQ(sv.substr(6), record.substr(102, 366) + record.substr(40, 62)) << satellite;
    }
  }
  std::string fourth;
  EXPECT_EQ(eph->getMsgPart(0, &fourth), com::hresult(0x80110060));
}

TEST_F(Generators, EphemerisWithIonosphereAndBrokenNavigationFiles) {
  writeScenario();
  Ptr<IEphemeris> eph = create<IEphemeris>("assistgen.Ephemeris");
  eph->setSCENARIO(folder());
  eph->setAB_PAR_INCL(1);
  // Less than the 79 + 434 = 513 bits that a single satellite needs with the ionosphere block. The
  // first part takes one all the same, and the later parts are full again: the room applies to the
  // first part alone.
  eph->continuePDDM(400);
  // A time far outside the scenario is accepted, because the records are copied from the file
  // whatever the time is.
  ASSERT_EQ(eph->Generate(0), S_OK);
  int parts = 0;
  eph->getNumParts(&parts);
  EXPECT_EQ(parts, 4);  // 1 + 3 + 3 + 1
  std::string first;
  eph->getMsgPart(0, &first);
  EXPECT_EQ(first.substr(0, 15),
            "0000"
            "00000"
            "00011"
            "1");
  EXPECT_EQ(first.substr(15, 16), "0001000100100010");
  EXPECT_EQ(first.size(), (79u + 434u + 7) / 8 * 8);

  // The first part is sized with 433 bits a satellite: a room of 892 takes two satellites (458,
  // 891 < 892), where the 434 bits written would take one.
  Ptr<IEphemeris> sized = create<IEphemeris>("assistgen.Ephemeris");
  sized->setSCENARIO(folder());
  sized->continuePDDM(892);
  ASSERT_EQ(sized->Generate(0), S_OK);
  sized->getNumParts(&parts);
  // Two satellites in the first part, then 3 + 3.
  EXPECT_EQ(parts, 3);
  sized->getMsgPart(0, &first);
  EXPECT_EQ(first.substr(0, 4), "0001");

  // A file that ends inside the sixth record, and no file at all.
  const std::string nav = testsupport::readFile(dir.path() / "s/Example.nav");
  // Five whole records and 10 bytes of the sixth. The satellites already read are not handed out:
  // Generate fails as a whole, and asking for a part gives the same 96 as running out of parts.
  dir.write("s/Example.nav", nav.substr(0, 782 + 59 * 5 + 10));
  Ptr<IEphemeris> truncated = create<IEphemeris>("assistgen.Ephemeris");
  truncated->setSCENARIO(folder());
  EXPECT_EQ(truncated->Generate(0), com::generatorError(108));
  truncated->getNumParts(&parts);
  std::string none;
  EXPECT_EQ(truncated->getMsgPart(0, &none), com::generatorError(96));
  truncated->setSCENARIO(missing());
  EXPECT_EQ(truncated->Generate(0), com::generatorError(118));
}

TEST_F(Generators, AlmanacSplitsItsFixedSatelliteListByTheRoom) {
  writeScenario();
  Ptr<IAlmanac> alm = create<IAlmanac>("assistgen.Almanac");
  alm->setSCENARIO(folder());
  alm->continuePDDM(600);
  ASSERT_EQ(alm->Generate(), S_OK);
  int parts = 0;
  alm->getNumParts(&parts);
  // The room of 600 takes three satellites at the 171 bits used for sizing; with the 32-bit header
  // that is 545, and a fourth would make 716. The later parts hold up to eight, so the 26
  // satellites split into 3 + 8 + 8 + 7.
  ASSERT_EQ(parts, 4);
  const std::string nav = testsupport::readFile(dir.path() / "s/Example.nav");
  std::string block;
  for (int i = 0; i < 759; ++i) block += binary(static_cast<unsigned char>(nav[static_cast<size_t>(18 + i)]), 8);
  const int counts[] = {3, 8, 8, 7};
  std::vector<std::string> all;
  for (int p = 0; p < 4; ++p) {
    std::string bits;
    ASSERT_EQ(alm->getMsgPart(p, &bits), S_OK);
    // 198 bits a satellite are written (a_f0 and a_f1 are read 24 bits wide) while the sizing counts 171.
    EXPECT_EQ(bits.size(), (32u + 198u * counts[p] + 7) / 8 * 8);
    // The two bytes from the block are adjacent there but go into the message in the opposite
    // order: the one at bit 5680 first, then the one at 5672.
    EXPECT_EQ(bits.substr(0, 32),
              binary(counts[p] - 1, 6) + block.substr(5680, 8) + block.substr(5672, 8) + binary(p, 5) + "00011");
    all.push_back(bits);
  }
  // PRN 2 first: its fields from the columns at s = 1.
  const std::string prn2 = all[0].substr(32, 198);
  EXPECT_EQ(prn2.substr(0, 6), "000001");
  EXPECT_EQ(prn2.substr(6, 16), block.substr(16 + 688, 16));
  EXPECT_EQ(prn2.substr(134, 16), block.substr(6 + 1210, 16));   // OMEGA DOT at a 6-bit stride
  EXPECT_EQ(prn2.substr(150, 24), block.substr(11 + 5141, 24));  // a_f1 at an 11-bit stride
  EXPECT_EQ(prn2.substr(174, 24), block.substr(11 + 4789, 24));
  // PRN 1 last.
  EXPECT_EQ(all[3].substr(32 + 198 * 6, 6), "000000");
  // A successful Generate starts the hand-out again.
  ASSERT_EQ(alm->Generate(), S_OK);
  std::string again;
  EXPECT_EQ(alm->getMsgPart(0, &again), S_OK);
  alm->setSCENARIO(missing());
  EXPECT_EQ(alm->Generate(), com::generatorError(118));
}

TEST_F(Generators, HealthListsTheSatellitesThatAreNotGood) {
  ScenarioOptions options;
  options.badHealth = {3, 17};
  writeScenario(options);
  Ptr<ISVHealth> health = create<ISVHealth>("assistgen.SVHealth");
  health->setSCENARIO(folder());
  ASSERT_EQ(health->Generate(), S_OK);
  std::string bits;
  health->getMsgPart(0, &bits);
  // A 1 for "some are bad", the count less one (two satellites read 1), and the PRNs 3 and 17 as
  // they are, not less one as in the other messages. One zero fills the 15 bits up to two bytes.
  EXPECT_EQ(bits,
            "1"
            "0001"
            "00011"
            "10001"
            "0");
  // Without the file every satellite reads as good.
  health->setSCENARIO(missing());
  ASSERT_EQ(health->Generate(), S_OK);
  health->getMsgPart(0, &bits);
  // Just the leading 0, filled up to one byte.
  EXPECT_EQ(bits, "00000000");
}

TEST(AssistgenServer, BaseStationAlmanacHasOneBlockPerFurtherPilot) {
  struct Case {
    int pilot1, pilot2;
    size_t bits;
  };
  // The last case sets the second pilot without the first: the message is as long as with one
  // pilot.
  for (const Case& c : {Case{0, 0, 96}, Case{40, 0, 168}, Case{40, 80, 248}, Case{0, 80, 168}}) {
    Ptr<IBaseAlmanac> bs = create<IBaseAlmanac>("assistgen.BaseAlmanac");
    bs->setREF_PN(-3);
    bs->setPILOT_PN_1(c.pilot1);
    bs->setPILOT_PN_2(c.pilot2);
    ASSERT_EQ(bs->Generate(), S_OK);
    std::string bits;
    int size = 0;
    bs->getMsgPart(0, &bits);
    bs->getMsgSize(0, &size);
    EXPECT_EQ(bits.size(), c.bits);
    EXPECT_EQ(size, static_cast<int>(c.bits / 8));
    EXPECT_EQ(bits.substr(0, 9), "111111101");  // -3 in two's complement
    // The count follows the highest pilot that is set, so PILOT_PN_2 alone already gives 2.
    const int further = c.pilot2 ? 2 : (c.pilot1 ? 1 : 0);
    EXPECT_EQ(field(bits, 81, 9), further);
    if (c.pilot1 == 0 && c.pilot2 != 0) {
      EXPECT_EQ(bits.substr(99, 16), "0000000000000010");
    }
  }
  Ptr<IBaseAlmanac> twice = create<IBaseAlmanac>("assistgen.BaseAlmanac");
  twice->Generate();
  twice->Generate();
  int size = 0;
  twice->getMsgSize(0, &size);
  // Generate appends to the message instead of replacing it: twice the 96 bits of an almanac
  // without further pilots is 24 bytes. A caller who wants a single message has to use a new
  // object.
  EXPECT_EQ(size, 24);
  // A PN beyond 9 bits leaves the message as it was.
  twice->setREF_PN(512);
  // 512 needs ten bits. The failing call appends nothing, so the 24 bytes remain.
  EXPECT_TRUE(com::FAILED(twice->Generate()));
  twice->getMsgSize(0, &size);
  EXPECT_EQ(size, 24);
}

// ---- Truth data, scenario information, reference location ----

TEST_F(Generators, TruthDataAnswersFromTheAcquisitionRecords) {
  writeScenario();
  Ptr<ITruthData> truth = create<ITruthData>("assistgen.TruthData");
  truth->setSCENARIO(folder());
  double value = 0;
  // The getters answer for the time chosen with setTime, so before that call there is nothing to
  // read.
  EXPECT_EQ(truth->getDoppler(0, &value), com::generatorError(107));
  // Counted from the scenario's start, unlike the absolute times that the Generate methods take.
  // 50.25 falls a quarter of the way from epoch 50 to 51.
  ASSERT_EQ(truth->setTime(50.25), S_OK);
  int n = 0, id = 0;
  truth->getNumSV(&n);
  EXPECT_EQ(n, 8);
  truth->getSVid(2, &id);
  EXPECT_EQ(id, 17);
  for (int c = 0; c < 8; ++c) {
    const agpsfixture::AcqFields f0 = fixture->acqFields(50, c), f1 = fixture->acqFields(51, c);
    ASSERT_EQ(truth->getDoppler(c, &value), S_OK);
    // The same interpolation as in the acquisition message but without truncation, as the result
    // is a double and not a bit field.
    EXPECT_DOUBLE_EQ(value, (f0.doppler + 0.25 * (f1.doppler - f0.doppler)) * 2.5);
    ASSERT_EQ(truth->getCodePhase(c, &value), S_OK);
    EXPECT_DOUBLE_EQ(value, f0.codePhase + 0.25 * (f1.codePhase - f0.codePhase));
    ASSERT_EQ(truth->getAzimuth(c, &value), S_OK);
    // One step is 360 / 32 = 11.25 degrees, and the earlier epoch's step is used without
    // interpolation.
    EXPECT_DOUBLE_EQ(value, f0.azimuth * 11.25);
  }
  // The channels run from 0 to 7, so 8 is the first one beyond them.
  EXPECT_EQ(truth->getDoppler(8, &value), com::generatorError(107));
  // A time no epoch of the file can hold.
  ASSERT_EQ(truth->setTime(1e12), S_OK);
  EXPECT_EQ(truth->getCodePhase(0, &value), com::generatorError(107));
  EXPECT_EQ(truth->getSVid(12, &id), com::generatorError(107));
  truth->setSCENARIO(missing());
  EXPECT_EQ(truth->setTime(10), com::generatorError(105));
  truth->getNumSV(&n);
  // The -1 sets a scenario that could not be read apart from one with no satellites.
  EXPECT_EQ(n, -1);

  Ptr<IScenInfo> info = create<IScenInfo>("assistgen.ScenInfo");
  info->setSCENARIO(folder());
  double start = 0;
  info->getStartTime(&start);
  EXPECT_EQ(start, 320320.0);
  info->getSatellites(&n);
  EXPECT_EQ(n, 8);
}

TEST_F(Generators, ReferenceLocationSolvesTheScenariosOwnMeasurements) {
  writeScenario();
  Ptr<IRefLocation> ref = create<IRefLocation>("assistgen.RefLocation");
  ref->setSCENARIO(folder());
  // A tenth of a degree away from the fixture's receiver, so a result near the receiver must have
  // been computed and cannot be this location handed back.
  ref->setBS_LOC(37.1, -122.1, 0.0);
  double lat = 0, lon = 0, alt = 0;
  ASSERT_EQ(ref->Generate(kWeek + 320320 + 60.5, &lat, &lon, &alt), S_OK);
  const agpsfixture::Vec3 enu =
      agpsfixture::enuDifference(fixture->receiver(), agpsfixture::geodeticToEcef(lat, lon, alt), 37.0, -122.0);
  // Whole-chip code phases: a few hundred metres.
  EXPECT_LT(std::hypot(enu.x, enu.y), 400.0);
  EXPECT_LT(std::fabs(enu.z), 1000.0);

  // Three satellites: the base-station location as it was set.
  ScenarioOptions three;
  // Position and clock are four unknowns, which three satellites cannot settle. The call still
  // returns S_OK with the base station's location, so success alone does not mean that a position
  // was solved.
  three.prns = {14, 15, 17};
  three.duration = 5;
  writeScenario(three);
  ASSERT_EQ(ref->Generate(kWeek + 320322, &lat, &lon, &alt), S_OK);
  // Compared exactly, since the values are passed through without any conversion.
  EXPECT_EQ(lat, 37.1);
  EXPECT_EQ(lon, -122.1);
  EXPECT_EQ(alt, 0.0);
}

// ---- Location response ----

TEST_F(Generators, LocationResponseFromThePhonesCodePhases) {
  writeScenario();
  Ptr<ILocationResp> resp = create<ILocationResp>("assistgen.LocationResp");
  resp->setSCENARIO(folder());
  resp->setBS_LOC(37.05, -122.05, 0.0);
  // The fixture's true receiver position. getPosError measures against it, while the base-station
  // location above is deliberately set a little off.
  resp->setREF_LOC(37.0, -122.0, 100.0);
  resp->setHEIGHT_INCL(1);
  resp->setVELOCITY_INCL(1);
  const double t = 320320 + 80.5;
  // A record with nothing measured is dropped.
  resp->setRECORD(5, 0.0, 40.0, 0.0, 0.0);
  for (int c = 0; c < 8; ++c)
    resp->setRECORD(fixture->options().prns[static_cast<size_t>(c)], fixture->codePhase(c, t), 1.0, 8.0,
                    fixture->doppler(c, t));
  ASSERT_EQ(resp->Generate(kWeek + t), S_OK);
  double lat, lon, alt, north, east, up, vx, vy, vz;
  resp->getLocation(&lat, &lon, &alt);
  resp->getPosError(&north, &east, &up);
  resp->getVelocity(&vx, &vy, &vz);
  EXPECT_LT(std::hypot(north, east, up), 1.0);
  EXPECT_NEAR(alt, 100.0, 1.0);
  EXPECT_LT(std::hypot(vx, vy, vz), 0.5);
  std::string bits;
  resp->getMsgPart(0, &bits);
  // The low 14 bits of the whole seconds: 1209920400 % 16384 = 11152.
  EXPECT_EQ(field(bits, 0, 14), static_cast<int>(static_cast<int64_t>(kWeek + t) % 16384));
  // A step is 180 / 2^25 degrees, so 25 signed bits span -90 to 90. The longitude has the same
  // step and one bit more, for -180 to 180. Both are truncated toward zero.
  EXPECT_EQ(signedField(bits, 14, 25), static_cast<int>(lat / (180.0 / 33554432.0)));
  EXPECT_EQ(signedField(bits, 39, 26), static_cast<int>(lon / (360.0 / 67108864.0)));
  EXPECT_EQ(bits.substr(79, 2), "11");  // FIX_TYPE (satellites only), VELOCITY_INCL
  // The records were used up: a second Generate has none.
  EXPECT_EQ(resp->Generate(kWeek + t), com::hresult(0x8011007F));
}

TEST_F(Generators, LocationResponseNeedsEnoughRecords) {
  writeScenario();
  Ptr<ILocationResp> resp = create<ILocationResp>("assistgen.LocationResp");
  resp->setSCENARIO(folder());
  int size = -1;
  std::string bits = "x";
  // Asking before any Generate is allowed and gives an empty message. The odd starting values show
  // that both outputs are really written.
  resp->getMsgSize(0, &size);
  resp->getMsgPart(0, &bits);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(bits, "");
  // Two satellites and one base station are not enough.
  resp->setRECORD(14, 100.0, 1.0, 5.0, 10.0);
  resp->setRECORD(15, 200.0, 1.0, 5.0, 10.0);
  resp->setBS_RECORD(37.1, -122.0, 0.0, 16.0, 50.0);
  EXPECT_EQ(resp->Generate(kWeek + 320400), com::hresult(0x8011007F));
  // A code phase that is no measurement fails the computation.
  for (int k = 0; k < 4; ++k) resp->setRECORD(14 + k, k == 2 ? 1e30 : 100.0 * (k + 1), 1.0, 5.0, 10.0);
  // Here the number of records is sufficient, so the failure has a code of its own: 0x4F is 79.
  EXPECT_EQ(resp->Generate(kWeek + 320400), com::hresult(0x8011004F));
  // Three base stations are, with the clock field limited for a station-only fix.
  resp->setBS_LOC(37.0, -122.0, 0.0);
  resp->setCLOCK_INCL(1);
  resp->setBS_RECORD(37.1, -122.0, 0.0, 0.0, 50.0);
  resp->setBS_RECORD(36.9, -122.1, 0.0, 0.0, 50.0);
  // Dropped like the empty satellite record in the test above. The three other stations are just
  // enough, so the Generate below also shows that this one does no harm.
  resp->setBS_RECORD(0.0, -122.1, 0.0, 0.0, 50.0);  // latitude 0: dropped
  resp->setBS_RECORD(36.95, -121.85, 0.0, 0.0, 50.0);
  ASSERT_EQ(resp->Generate(kWeek + 320400), S_OK);
  resp->getMsgPart(0, &bits);
  EXPECT_EQ(bits.substr(79, 2), "00");  // FIX_TYPE: base stations took part; no velocity
  // After the flag come the low 18 bits of -262143. As 262144 - 262143 = 1, they read as seventeen
  // zeros and a one.
  EXPECT_EQ(bits.substr(81, 1 + 18), "1" + binary(-262143, 18));

  // A failure without a code of its own (a time beyond the 32-bit TIME_REF_CDMA conversion):
  // code 84 on a fresh object, the earlier code on one that already failed.
  for (bool fresh : {true, false}) {
    Ptr<ILocationResp> r = create<ILocationResp>("assistgen.LocationResp");
    r->setBS_LOC(37.0, -122.0, 0.0);
    if (!fresh) {
      // No records have been set yet, so this fails on purpose to leave 127 in the object.
      EXPECT_EQ(r->Generate(kWeek), com::generatorError(127));
    }
    r->setBS_RECORD(37.1, -122.0, 0.0, 0.0, 50.0);
    r->setBS_RECORD(36.9, -122.1, 0.0, 0.0, 50.0);
    r->setBS_RECORD(36.95, -121.85, 0.0, 0.0, 50.0);
    // 3e9 is above 2147483647, the largest 32-bit signed value, whereas kWeek plus a week still
    // lies below it.
    EXPECT_EQ(r->Generate(3e9), com::generatorError(fresh ? 84 : 127));
  }
}

// ---- Location assistance ----

TEST_F(Generators, SphericalLocationAssistanceDoesNotDependOnTheTime) {
  writeScenario();
  Ptr<ISphericalLocAssist> sph = create<ISphericalLocAssist>("assistgen.SphericalLocAssist");
  std::string bits;
  int size = -1;
  sph->getMsgPart(0, &bits);
  sph->getMsgSize(0, &size);
  // The text handed out as long as there is no message. The size of 0 is what tells a caller that
  // it is not one.
  EXPECT_EQ(bits, "Yeah");
  EXPECT_EQ(size, 0);
  sph->setSCENARIO(folder());
  sph->setREF_LOC(37.0, -122.0, 100.0);
  sph->setPILOT_PN(10.0);
  // A second call adds a pilot and does not replace the first. Its fraction is dropped: 20.7 is
  // written as 20.
  sph->setPILOT_PN(20.7);
  EXPECT_EQ(sph->setDLY_ONEWAY(128.0), com::hresult(0x8011007D));
  EXPECT_EQ(sph->setDLY_ONEWAY(127.9375), S_OK);
  ASSERT_EQ(sph->Generate(kWeek + 320330), S_OK);
  std::string first, second;
  sph->getMsgPart(0, &first);
  ASSERT_EQ(sph->Generate(kWeek + 320390), S_OK);
  sph->getMsgPart(0, &second);
  EXPECT_EQ(first, second);
  // The scales are 2^20 / 180 and 2^20 / 360, so 20 signed bits span 180 degrees of latitude and
  // 360 of longitude.
  EXPECT_EQ(signedField(first, 0, 20), static_cast<int>(37.0 * 5825.422222222222));
  EXPECT_EQ(signedField(first, 20, 20), static_cast<int>(-122.0 * 2912.711111111111));
  EXPECT_EQ(field(first, 40, 7), 12);
  EXPECT_EQ(first.substr(47, 7),
            "010"
            "0111");
  // A pilot takes 20 bits, 9 for its PN and 11 for the delay. Two of them after the 54 bits before
  // make the 94 that the size below starts from.
  EXPECT_EQ(first.substr(54, 40), binary(10, 9) + binary(189, 11) + binary(20, 9) + binary(189, 11));
  EXPECT_EQ(first.size(), (94u + 8 * 36 + 7) / 8 * 8);

  // A pilot beyond 9 bits, and the pole, do not fit.
  Ptr<ISphericalLocAssist> bad = create<ISphericalLocAssist>("assistgen.SphericalLocAssist");
  bad->setSCENARIO(folder());
  bad->setPILOT_PN(512.0);
  // The setter takes 512 without a check here; the failure comes only when the message is built.
  // 0x7E is code 126.
  EXPECT_EQ(bad->Generate(kWeek + 320330), com::hresult(0x8011007E));
  Ptr<ISphericalLocAssist> pole = create<ISphericalLocAssist>("assistgen.SphericalLocAssist");
  pole->setSCENARIO(folder());
  // 90 x 5825.4222 = 524288, one more than the 524287 that 20 signed bits can hold.
  pole->setREF_LOC(90.0, 0.0, 0.0);
  EXPECT_EQ(pole->Generate(kWeek + 320330), com::hresult(0x8011007E));
  pole->getMsgPart(0, &bits);
  EXPECT_EQ(bits, "Yeah");
}

TEST_F(Generators, CartesianLocationAssistanceCarriesTheSatellitePositions) {
  writeScenario();
  Ptr<ICartesianLocAssist> cart = create<ICartesianLocAssist>("assistgen.CartesianLocAssist");
  cart->setSCENARIO(folder());
  cart->setPILOT_PN(7.0);
  const double w = 320320 + 30;
  ASSERT_EQ(cart->Generate(kWeek + w), S_OK);
  std::string bits;
  cart->getMsgPart(0, &bits);
  // One pilot, then the eight satellites less one. These 7 bits and the pilot's 20 put the first
  // satellite at bit 27.
  EXPECT_EQ(bits.substr(0, 7),
            "001"
            "0111");
  for (int c = 0; c < 8; ++c) {
    // A record is 4 bits and three coordinates of 27 bits, which makes 85.
    const std::string sv = bits.substr(27 + 85 * static_cast<size_t>(c), 85);
    const agpsfixture::Vec3 s = fixture->satellitePosition(c, w);
    // The field counts 2.4242 steps to the metre, about 0.41 m each, so a cut-off fraction stays
    // within the tolerance of 1 m. 27 signed bits reach about 27,680 km, just beyond the radius of
    // a GPS orbit.
    EXPECT_NEAR(signedField(sv, 4, 27) / 2.4242424242424243, s.x, 1.0) << c;
    EXPECT_NEAR(signedField(sv, 31, 27) / 2.4242424242424243, s.y, 1.0) << c;
    EXPECT_NEAR(signedField(sv, 58, 27) / 2.4242424242424243, s.z, 1.0) << c;
  }
  Ptr<ICartesianLocAssist> none = create<ICartesianLocAssist>("assistgen.CartesianLocAssist");
  none->setSCENARIO(missing());
  // The positions need the scenario's files, so a missing folder fails here, with 0x7C for code
  // 124.
  EXPECT_EQ(none->Generate(kWeek + w), com::hresult(0x8011007C));
}

}  // namespace
