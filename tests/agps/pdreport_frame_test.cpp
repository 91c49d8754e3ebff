// The report server's frame: the six classes by class identifier and ProgID, the trace each object
// writes from creation to release, the header texts, the verdict of a new object, the field maps,
// the front page's failures and the run counting of the performance classes.
#include <ctime>
#include <functional>

#include "pdreporttest.h"
#include "report/fieldmaps.h"
#include "report/trace.h"

namespace {

using namespace pdreporttest;
using namespace pdreport;

// Adds nothing to ReportFolder; it only gives these tests their own suite name while they use the
// base's userReports(). The test that needs an unusable folder is a plain TEST, because it has to
// set its own program folder.
class PdReportFrame : public ReportFolder {};

// Creates the class by identifier and by ProgID and asks a new object for its verdict.
template <class I>
void expectNewObjectFails(const com::CLSID& clsid, const char* progId) {
  // Six classes share these assertions, so the ProgID is attached to each failure to show which
  // class it came from.
  SCOPED_TRACE(progId);
  com::CLSID byName;
  ASSERT_EQ(com::CLSIDFromProgID(progId, &byName), com::S_OK);
  EXPECT_EQ(byName, clsid);
  Ptr<I> r = create<I>(clsid);
  ASSERT_TRUE(r);
  // Starts as the opposite of the expected answer: the check below passes only if CheckPassOrFail
  // really wrote VARIANT_FALSE, not if it left the argument alone.
  VARIANT_BOOL verdict = com::VARIANT_TRUE;
  ASSERT_EQ(r->CheckPassOrFail(&verdict), com::S_OK);
  EXPECT_EQ(verdict, com::VARIANT_FALSE);
  // Asking for a verdict must not create a report table as a side effect.
  EXPECT_EQ(reportObject(r)->reportTable(), nullptr);
  // The classes that trace their verdict say FAIL; the pilot-phase and pseudorange protocol classes
  // trace nothing.
  const std::string last = lines(reportObject(r)->traceFile()).back();
  if (clsid == CLSID_PilotPhaseProtocol || clsid == CLSID_PseudorangeProtocol) {
    // rfind with start position 0 can match only at the very beginning, so 0 means "starts with".
    // The last line of the trace head is then still the last line of the file.
    EXPECT_EQ(last.rfind("Generated on ", 0), 0u) << last;
  } else {
    EXPECT_EQ(last, "Checking for pass or failure: FAIL<BR>");
  }
}

TEST_F(PdReportFrame, EveryClassIsCreatableAndANewObjectFails) {
  expectNewObjectFails<_PilotPhasePerformance>(CLSID_PilotPhasePerformance, "pdreport.PilotPhasePerformance");
  // This ProgID carries a version suffix and the others do not; both forms have to resolve to the
  // class identifier.
  expectNewObjectFails<_PilotPhaseProtocol>(CLSID_PilotPhaseProtocol, "pdreport.PilotPhaseProtocol.1");
  expectNewObjectFails<_PseudorangePerformance>(CLSID_PseudorangePerformance, "pdreport.PseudorangePerformance");
  expectNewObjectFails<_PseudorangeProtocol>(CLSID_PseudorangeProtocol, "pdreport.PseudorangeProtocol");
  expectNewObjectFails<_LocationRespPerformance>(CLSID_LocationRespPerformance, "pdreport.LocationRespPerformance");
  expectNewObjectFails<_LocationRespProtocol>(CLSID_LocationRespProtocol, "pdreport.LocationRespProtocol");
  // A class asked for another class's interface refuses.
  Ptr<_PseudorangeProtocol> wrong;
  EXPECT_EQ(com::CreateInstance(CLSID_PseudorangePerformance, _PseudorangeProtocol::iid, wrong), com::E_NOINTERFACE);
  // S_OK here means that no object is alive. Each object made above was released when its Ptr left
  // the helper, and the refused creation must not have left one behind either.
  EXPECT_EQ(DllCanUnloadNow(), com::S_OK);
}

TEST_F(PdReportFrame, TheTraceHasItsHeadWhileOpenAndItsClosingLineAfterRelease) {
  // A fixed clock makes the file names and the "Generated on" line predictable. tm_year counts
  // from 1900 and tm_mon from 0, so 2 is March; tm_wday is set by hand (6 is Saturday) because
  // nothing here works it out from the date.
  setReportClock([] {
    std::tm t{};
    t.tm_year = 2026 - 1900, t.tm_mon = 2, t.tm_mday = 7, t.tm_hour = 14, t.tm_min = 5, t.tm_sec = 9, t.tm_wday = 6;
    return t;
  });
  // Declared outside the block so that the files can still be read after both objects are released
  // at its end.
  std::filesystem::path first, second;
  {
    Ptr<_PseudorangePerformance> a = create<_PseudorangePerformance>(CLSID_PseudorangePerformance);
    Ptr<_PilotPhaseProtocol> b = create<_PilotPhaseProtocol>(CLSID_PilotPhaseProtocol);
    first = reportObject(a)->traceFile();
    second = reportObject(b)->traceFile();
    // The file name writes the time with dots, 14.05.09, while the head inside the file writes
    // 14:05:09.
    EXPECT_EQ(first, userReports() / "Trace 07-Mar-2026 14.05.09.html");
    // The second object of the same second does not empty the first one's file.
    EXPECT_EQ(second, userReports() / "Trace 07-Mar-2026 14.05.09 (2).html");
    const std::vector<std::string> head = {"<HTML><TITLE>pdreport Debug Output</TITLE>",
                                           "<STYLE>",
                                           "body {font-family: tahoma; font-size: 10pt}",
                                           "h1 {font-family:tahoma; font-size: 16pt; color:#4444ff}",
                                           "h2 {font-family:tahoma; font-size: 12pt; font-weight:bold; color:#000066}",
                                           "td {font-size: 10pt; background-color:#eeeeff}",
                                           "</STYLE>",
                                           "<BODY>",
                                           "<H1>pdreport Debug Trace</h1>",
                                           "Generated on Saturday, 07 March 2026 at 14:05:09<BR><BR>"};
    // Read while both objects are still alive: the head must already be on disk, and the closing
    // line must not be there yet.
    EXPECT_EQ(lines(first), head);
  }
  // An empty function takes the fixed clock away again. The clock is shared by the whole process,
  // so later tests would otherwise see this date.
  setReportClock({});
  const std::vector<std::string> closed = lines(first);
  // Ten head lines plus the closing line; nothing was called on the object that would add a line
  // between them.
  ASSERT_EQ(closed.size(), 11u);
  EXPECT_EQ(closed.back(), "</BODY></HTML>");
  EXPECT_EQ(lines(second).size(), 11u);
  // Proves that the line before the closing tag ends in CR LF. With a bare LF the second search
  // returns npos, and npos + 1 wraps to 0, which the first search cannot return in a file that
  // starts with a tag.
  EXPECT_EQ(testsupport::readFile(first).find("\n</BODY>"), testsupport::readFile(first).find("\r\n</BODY>") + 1);
}

TEST(PdReportTrace, CreationFailsNamingTheFolderWhenUserReportsCannotBeMade) {
  testsupport::TempDir dir;
  // The program folder's parent does not exist: UserReports cannot be created beside it.
  testsupport::ProgramFolderScope app(dir.path() / "missing" / "app");
  Ptr<_PseudorangePerformance> r;
  // The trace is opened during creation, so a folder that cannot be made already shows as a failed
  // CreateInstance and not at the first report call.
  EXPECT_EQ(com::CreateInstance(CLSID_PseudorangePerformance, _PseudorangePerformance::iid, r), com::DISP_E_EXCEPTION);
  EXPECT_FALSE(r);
  // UserReports sits beside the program folder, not in it: for missing/app the text must name
  // missing/UserReports.
  EXPECT_NE(lastError().description.find((dir.path() / "missing" / "UserReports").string()), std::string::npos);
}

TEST_F(PdReportFrame, HeaderTextsAreConvertedAndAFailedConversionKeepsTheFlag) {
  Ptr<_PilotPhaseProtocol> r = create<_PilotPhaseProtocol>(CLSID_PilotPhaseProtocol);
  // The name is given as a number on purpose; fields 202 and 203 are checked further down for its
  // text, "12".
  ASSERT_EQ(r->put_Name(Variant(int32_t{12})), com::S_OK);
  Variant mps[3] = {"Title", "1.0", Variant()};
  ASSERT_EQ(r->SetupMPSInfo(&mps[0], &mps[1], &mps[2]), com::S_OK);
  // Empty Variants still count as supplied information. The front page succeeds later with all six
  // of these blank.
  Variant bse[6];
  ASSERT_EQ(r->SetupBSEInfo(&bse[0], &bse[1], &bse[2], &bse[3], &bse[4], &bse[5]), com::S_OK);
  // An interface pointer has no text: the call fails and MS information stays missing.
  Ptr<_PilotPhaseProtocol> other = create<_PilotPhaseProtocol>(CLSID_PilotPhaseProtocol);
  // The bad value stands fourth of nine, after three that convert. UpdateFrontPage below shows
  // that a call which fails part of the way does not count as done.
  Variant ms[9] = {"Maker", "Model", "SW", Variant(static_cast<IDispatch*>(other.get())), "1", "2", "3", "4", "5"};
  EXPECT_EQ(r->SetupMSInfo(&ms[0], &ms[1], &ms[2], &ms[3], &ms[4], &ms[5], &ms[6], &ms[7], &ms[8]),
            com::DISP_E_EXCEPTION);
  EXPECT_EQ(lastError().description, "Type mismatch");
  EXPECT_EQ(r->UpdateFrontPage(), com::DISP_E_EXCEPTION);
  EXPECT_EQ(lastError().description,
            "You must setup the report front page information before calling InsertToDatabase.");
  // A front page that fails must not leave an empty or half-filled table behind.
  EXPECT_EQ(reportObject(r)->reportTable(), nullptr);
  // Once the call succeeds the front page is written, with the number's text as the test name.
  Variant good[9] = {"Maker", "Model", "SW", "ESN", "1", "2", "3", "4", "5"};
  ASSERT_EQ(r->SetupMSInfo(&good[0], &good[1], &good[2], &good[3], &good[4], &good[5], &good[6], &good[7], &good[8]),
            com::S_OK);
  // Each row is one sector with two values. The first values go to fields 190 to 192 and the
  // second ones to 193 to 195, so the third sector's 36 is read from 192 and its -13 from 195.
  VariantArray sectors = rows({{12, -7}, {24, -10}, {36, -13}}, 2);
  ASSERT_EQ(r->SetupSectorInfo(&sectors), com::S_OK);
  ASSERT_EQ(r->UpdateFrontPage(), com::S_OK);
  const ReportTable* t = reportObject(r)->reportTable();
  EXPECT_EQ(field(t, 0, 202), "12");
  EXPECT_EQ(field(t, 0, 203), "12");
  EXPECT_EQ(field(t, 0, 138), "ESN");
  EXPECT_EQ(field(t, 0, 146), "");
  EXPECT_EQ(field(t, 0, 129), "");
  EXPECT_EQ(field(t, 0, 192), "36");
  // The second column is written with six decimals, while the first column stays a plain whole
  // number.
  EXPECT_EQ(field(t, 0, 193), "-7.000000");
  EXPECT_EQ(field(t, 0, 195), "-13.000000");
}

// The front page's failures as each class reports them: set-up missing, then a list too long.
TEST_F(PdReportFrame, FrontPageFailuresCarryEachClassText) {
  // One entry for each class tested. run builds a new object every time it is called, so a failure
  // cannot leave state that changes the next call; withMps set to false leaves out just the MPS
  // information.
  struct Case {
    std::function<HRESULT(bool withMps, int listRows)> run;
    const char* missing;
    const char* tooLong;
  };
  // Generic because the classes share method names but are used through different interfaces;
  // setList supplies the one call that differs, sectors or simulator satellites. The results of
  // the set-up calls are dropped and only UpdateFrontPage's is returned, so it is the call under
  // test.
  auto frontPage = [&](auto r, bool withMps, int listRows, auto setList) {
    Variant bse[6], ms[9], mps[3];
    r->SetupBSEInfo(&bse[0], &bse[1], &bse[2], &bse[3], &bse[4], &bse[5]);
    r->SetupMSInfo(&ms[0], &ms[1], &ms[2], &ms[3], &ms[4], &ms[5], &ms[6], &ms[7], &ms[8]);
    if (withMps) r->SetupMPSInfo(&mps[0], &mps[1], &mps[2]);
    std::vector<std::vector<double>> list;
    // With listRows at 0 the loop adds nothing, and an empty list is still passed to the set-up
    // call.
    for (int i = 0; i < listRows; ++i) list.push_back({double(i + 1), 1.0});
    VariantArray a = rows(list, 2);
    setList(r, &a);
    return r->UpdateFrontPage();
  };
  // The texts are compared whole, so their differences matter: one class ends the missing text
  // with a full stop, some put a prefix before the cause, and others give the same text for both
  // causes. Do not unify them here unless the classes change too.
  const Case cases[] = {
      {[&](bool m, int n) {
         return frontPage(create<_PilotPhasePerformance>(CLSID_PilotPhasePerformance), m, n,
                          [](auto r, VariantArray* a) { r->SetupSectorInfo(a); });
       },
       "You must setup the report front page information before calling InsertToDatabase",
       "You must setup the report front page information before calling InsertToDatabase"},
      {[&](bool m, int n) {
         return frontPage(create<_PilotPhaseProtocol>(CLSID_PilotPhaseProtocol), m, n,
                          [](auto r, VariantArray* a) { r->SetupSectorInfo(a); });
       },
       "You must setup the report front page information before calling InsertToDatabase.", "Subscript out of range"},
      {[&](bool m, int n) {
         return frontPage(create<_PseudorangePerformance>(CLSID_PseudorangePerformance), m, n,
                          [](auto r, VariantArray* a) { r->SetupGPSSimulatorInfo(a); });
       },
       "Error adding information to the Front Page of the report You must setup the report front page information "
       "before calling InsertToDatabase",
       "Error adding information to the Front Page of the report Subscript out of range"},
      {[&](bool m, int n) {
         return frontPage(create<_PseudorangeProtocol>(CLSID_PseudorangeProtocol), m, n,
                          [](auto r, VariantArray* a) { r->SetupGPSSimulatorInfo(a); });
       },
       "Error adding information to the Front Page of the report",
       "Error adding information to the Front Page of the report"},
      {[&](bool m, int n) {
         return frontPage(create<_LocationRespProtocol>(CLSID_LocationRespProtocol), m, n,
                          [](auto r, VariantArray* a) { r->SetupGPSSimulatorInfo(a); });
       },
       "Error adding information to the Front Page of the report You must setup the report front page information "
       "before calling InsertToDatabase",
       "Error adding information to the Front Page of the report Subscript out of range"},
  };
  // Pilot phase: 3 sectors fit, a fourth does not; pseudorange: 10 satellites; location protocol: 11 rows.
  const int fits[] = {3, 3, 10, 10, 11};
  // fits is matched to cases by position only. A new case needs its limit at the same index, or
  // the loop reads the wrong limit or runs past the end of fits.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // One row fits every class, so the left-out MPS information is the only thing that can make
    // this call fail.
    EXPECT_EQ(cases[i].run(false, 1), com::DISP_E_EXCEPTION);
    com::ErrorInfo info = lastError();
    EXPECT_EQ(info.source, "UpdateFrontPage");
    EXPECT_EQ(info.description, cases[i].missing);
    // Tests both sides of the limit: for the pseudorange classes 10 rows succeed and 11 fail.
    EXPECT_EQ(cases[i].run(true, fits[i]), com::S_OK);
    EXPECT_EQ(cases[i].run(true, fits[i] + 1), com::DISP_E_EXCEPTION);
    info = lastError();
    EXPECT_EQ(info.source, "UpdateFrontPage");
    EXPECT_EQ(info.description, cases[i].tooLong);
    // No list at all fails the same way as a list too long.
    EXPECT_EQ(cases[i].run(true, 0), com::DISP_E_EXCEPTION);
  }
}

TEST(PdReportFieldMaps, CodesAndEntriesGiveTheirFields) {
  // map is a pointer to the function that returns the map, so one table of cases can cover all six
  // maps.
  struct Case {
    const FieldMap& (*map)();
    int code, entry, field;
  };
  // Entries count from 1, and an expected 0 means that the map has no field there: code 1009 of
  // the pilot phase performance map gives 192 for entry 3 and 0 for entry 4. The same code can
  // lead elsewhere in another map, so a code is only meaningful together with its map: 1009 entry
  // 1 gives 0 in the pilot phase protocol map.
  const Case cases[] = {
      {&pilotPhasePerformanceMap, 1003, 2, 11},    {&pilotPhasePerformanceMap, 1008, 6, 48},
      {&pilotPhasePerformanceMap, 1009, 3, 192},   {&pilotPhasePerformanceMap, 1010, 1, 193},
      {&pilotPhasePerformanceMap, 1009, 4, 0},     {&pilotPhaseProtocolMap, 1006, 6, 46},
      {&pilotPhaseProtocolMap, 1007, 1, 190},      {&pilotPhaseProtocolMap, 1008, 3, 195},
      {&pilotPhaseProtocolMap, 1009, 1, 0},        {&pseudorangePerformanceMap, 1001, 1, 1},
      {&pseudorangePerformanceMap, 1010, 2, 21},   {&pseudorangePerformanceMap, 1009, 2, 22},
      {&pseudorangePerformanceMap, 1008, 8, 104},  {&pseudorangePerformanceMap, 1012, 9, 161},
      {&pseudorangePerformanceMap, 1014, 10, 207}, {&pseudorangePerformanceMap, 1001, 11, 0},
      {&pseudorangeProtocolMap, 1001, 10, 158},    {&pseudorangeProtocolMap, 1008, 10, 165},
      {&pseudorangeProtocolMap, 1009, 9, 204},     {&locationRespPerformanceMap, 1002, 8, 201},
      {&locationRespPerformanceMap, 1001, 9, 0},   {&locationRespProtocolMap, 1002, 11, 209},
  };
  // Code and entry are printed on failure, since the loop would otherwise not show which case was
  // wrong.
  for (const Case& c : cases) EXPECT_EQ(mapField(c.map(), c.code, c.entry), c.field) << c.code << "/" << c.entry;
  // No satellite block's second field is ever written.
  for (const FieldMap& (*map)() : {&pseudorangePerformanceMap, &pseudorangeProtocolMap})
    for (const auto& row : map())
      for (int f : row)
        EXPECT_TRUE(f != 2 && f != 14 && f != 26 && f != 38 && f != 50 && f != 62 && f != 74 && f != 86);
}

// CheckStatus and ContinueRuns of a performance class, through its trace.
TEST_F(PdReportFrame, RunCountingAsksForTheRequiredAndExtraRuns) {
  Ptr<_PilotPhasePerformance> r = create<_PilotPhasePerformance>(CLSID_PilotPhasePerformance);
  const std::filesystem::path trace = reportObject(r)->traceFile();
  // VARIANT_TRUE is -1, so starting from 0 shows that the call really wrote its answer.
  VARIANT_BOOL ready = 0;
  ASSERT_EQ(r->CheckStatus(&ready), com::S_OK);
  // Nothing has been initialized, so no runs are required and an object with no runs is already
  // ready.
  EXPECT_EQ(ready, com::VARIANT_TRUE);
  std::vector<std::string> t = lines(trace);
  EXPECT_TRUE(hasLine(t, "<TD>0</TD>") && hasLine(t, "<TD>OK</TD>"));
  EXPECT_EQ(t.back(), "CheckStatus: Satellites So Far (with no RMS Error) = 0<BR>");
  // An overflowing target fails and writes nothing.
  VariantArray init = list({1, 2, 1, 2, 1, 2, 1, 2, 32767, 0, 0, 10, 1, 100, 100});
  VARIANT_BOOL ok = 0;
  ASSERT_EQ(r->Initialize(&init, &ok), com::S_OK);
  // One extra run on top of the 32767 required gives 32768, one more than a signed 16-bit number
  // holds. This call itself succeeds; the sum is only formed in CheckStatus.
  ASSERT_EQ(r->ContinueRuns(1), com::S_OK);
  // The line count is taken before the failing call, to show that the overflow is found before any
  // part of the status table is written.
  const size_t before = lines(trace).size();
  EXPECT_EQ(r->CheckStatus(&ready), com::DISP_E_EXCEPTION);
  EXPECT_EQ(lastError().description, "Overflow");
  EXPECT_EQ(lines(trace).size(), before);
  // extraIterations cannot leave 16 bits either; the failed call leaves it unchanged.
  EXPECT_EQ(r->ContinueRuns(32767), com::DISP_E_EXCEPTION);
  // The extra runs stood at 1, and 1 + 32767 was refused. Adding -2 now gives -1, the value looked
  // for in the trace below; had the refused call changed the count, another number would appear.
  // The target becomes 32766, which fits but is not reached.
  ASSERT_EQ(r->ContinueRuns(-2), com::S_OK);
  ASSERT_EQ(r->CheckStatus(&ready), com::S_OK);
  EXPECT_EQ(ready, com::VARIANT_FALSE);
  EXPECT_TRUE(hasLine(lines(trace), "<TD>NOT READY</TD>"));
  EXPECT_TRUE(hasLine(lines(trace), "<TD>-1</TD>"));
}

}  // namespace
