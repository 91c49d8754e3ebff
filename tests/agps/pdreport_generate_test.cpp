// Report documents: each class renders its report table through its own delivered template into
// an RTF document in UserReports, read back by the test's own RTF reader.
#include <sys/stat.h>

#include <ctime>

#include "pdreporttest.h"
#include "report/trace.h"
#include "rtfreader.h"

namespace {

using namespace pdreporttest;
using namespace pdreport;
namespace fs = std::filesystem;

// Documents are named by the second; each reading of the clock here is one second later.
class PdReportGenerate : public ReportFolder {
 protected:
  // Works on a private copy of the delivered templates, so that a test may delete or replace one
  // without harming the originals. The Reports folder is made first because copy_file does not
  // create folders.
  PdReportGenerate() {
    fs::create_directories(dir_.path() / "Reports");
    for (const auto& e : fs::directory_iterator(PDREPORT_TEMPLATES))
      fs::copy_file(e.path(), dir_.path() / "Reports" / e.path().filename());
    // The month counts from 0, so 11 is December. The postfix increment makes the first reading
    // 09.30.00 and the next 09.30.01, which gives two documents made in a row different names
    // without waiting. The function keeps a pointer to this fixture, so it must not outlive it.
    setReportClock([this] {
      std::tm t{};
      t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 18, t.tm_hour = 9, t.tm_min = 30, t.tm_sec = seconds_++;
      return t;
    });
  }
  // Removes the clock while seconds_ still exists; a later reading would otherwise go through a
  // dangling pointer.
  ~PdReportGenerate() override { setReportClock({}); }

  // Filters by extension because the trace files lie in the same folder. The order of the names is
  // whatever the file system gives, so callers compare against lists of a single name.
  std::vector<std::string> documents() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(userReports()))
      if (e.path().extension() == ".rtf") names.push_back(e.path().filename().string());
    return names;
  }

  int seconds_ = 0;
};

// The value beside a caption in the document's front-page table.
std::string frontValue(const rtftest::Document& doc, const std::string& caption) {
  // at(0) throws when the document has no table, which fails the test instead of reading out of
  // range. Rows with a single cell are passed over, and the first matching caption wins.
  for (const auto& row : doc.tables.at(0))
    if (row.size() >= 2 && row[0] == caption) return row[1];
  // Differs from an empty string, so a caption that is absent can be told from one whose value is
  // blank.
  return "<none>";
}

// Builds an object that is ready to generate: initialized, named, with header, simulator list and
// count runs. It checks with EXPECT because the fatal ASSERT macros can be used only in functions
// that return void.
Ptr<_PseudorangePerformance> pseudorangeRuns(int count, const std::string& phone) {
  Ptr<_PseudorangePerformance> r = create<_PseudorangePerformance>(CLSID_PseudorangePerformance);
  VariantArray init = list({1, 2, 1, 2, 5, 10, 2, 4, 45, 0, 0, 10, 4, 100, 16});
  VARIANT_BOOL ok = 0;
  EXPECT_EQ(r->Initialize(&init, &ok), com::S_OK);
  EXPECT_EQ(r->put_Name(Variant("TS2_1_1_1")), com::S_OK);
  setupHeader(r, phone);
  // Satellite 3 at level 0. The front page shows the level less 130, which is the -130.000000
  // expected in the first test.
  VariantArray gps = rows({{3, 0}}, 2);
  EXPECT_EQ(r->SetupGPSSimulatorInfo(&gps), com::S_OK);
  for (int i = 0; i < count; ++i) {
    // One satellite row of eleven values, again for satellite 3. The measured 100.01 lies close to
    // the 100 beside it.
    VariantArray a = rows({{3, 3, 100.01, 10, 40, 100, 10, 40, 1, 0, 0}}, 11);
    EXPECT_EQ(r->InsertParametersForCompleteRun(0, 10, 10, 4, 20.0 + i, &a, &ok), com::S_OK);
  }
  return r;
}

TEST_F(PdReportGenerate, APseudorangeReportHoldsTheFrontPageAndEveryRunAndReplacesItsDocument) {
  // Braces and the backslash are RTF's own control characters; written unescaped they would break
  // the document's structure.
  const std::string phone = "Brace{Back\\slash}";
  Ptr<_PseudorangePerformance> r = pseudorangeRuns(45, phone);
  Ptr<IReportObject> report = reportObject(r);
  EXPECT_EQ(report->lastReportFile(), fs::path());
  ASSERT_EQ(report->GenerateReport(), com::S_OK);
  const fs::path first = report->lastReportFile();
  EXPECT_EQ(first.parent_path(), userReports());
  // Ten characters: the nine of the test name and the underscore that separates it from what
  // follows.
  EXPECT_EQ(first.filename().string().substr(0, 10), "TS2_1_1_1_");
  EXPECT_EQ(first.extension(), ".rtf");
  const std::string rtf = testsupport::readFile(first);
  EXPECT_EQ(rtf.substr(0, 6), "{\\rtf1");
  // Checks the escaped form in the raw file; the front page check below then shows that reading it
  // back gives the original text.
  EXPECT_NE(rtf.find("Brace\\{Back\\\\slash\\}"), std::string::npos);
  const rtftest::Document doc = rtftest::readRtf(rtf);
  EXPECT_EQ(frontValue(doc, "Mobile manufacturer"), phone);
  EXPECT_EQ(frontValue(doc, "Test"), "Stationary Location Test - GPS Accuracy Test");
  EXPECT_EQ(frontValue(doc, "Simulator satellite 1 level"), "-130.000000");
  ASSERT_EQ(doc.tables.size(), 2u);
  ASSERT_EQ(doc.tables[1].size(), 46u);  // the headings and 45 runs
  bool verdictShown = false;
  // Row 0 holds the headings, so index 45 is the 45th run. The verdict may stand in any of its
  // cells, so a changed column order does not break the test.
  for (const auto& cell : doc.tables[1][45]) verdictShown = verdictShown || cell.find("PASS") != std::string::npos;
  EXPECT_TRUE(verdictShown);

  // A second document replaces the first.
  ASSERT_EQ(report->GenerateReport(), com::S_OK);
  const fs::path second = report->lastReportFile();
  EXPECT_NE(second, first);
  // Only the new name is left, so the earlier file was really deleted and not just forgotten by
  // the object.
  EXPECT_EQ(documents(), std::vector<std::string>{second.filename().string()});

  // A missing template fails naming it; the current document stays.
  const fs::path template_ = dir_.path() / "Reports" / "PseudorangeReport.rpt";
  // The failures that follow must touch neither the folder nor lastReportFile. A generator that
  // deleted the old document before it had read the template would fail here.
  fs::remove(template_);
  EXPECT_EQ(report->GenerateReport(), com::DISP_E_EXCEPTION);
  const com::ErrorInfo info = lastError();
  EXPECT_EQ(info.source, "GenerateReport");
  EXPECT_NE(info.description.find(template_.string()), std::string::npos) << info.description;
  EXPECT_EQ(report->lastReportFile(), second);
  EXPECT_EQ(documents(), std::vector<std::string>{second.filename().string()});

  // A named pipe in its place (that nobody writes) fails at once, saying what it is; the current
  // document stays.
  ASSERT_EQ(::mkfifo(template_.c_str(), 0600), 0);
  EXPECT_EQ(report->GenerateReport(), com::DISP_E_EXCEPTION);
  EXPECT_EQ(lastError().description, "Report template \"" + template_.string() +
                                         "\" cannot be read: it is a named pipe (FIFO), not a regular file");
  EXPECT_EQ(report->lastReportFile(), second);
  EXPECT_EQ(documents(), std::vector<std::string>{second.filename().string()});
}

TEST_F(PdReportGenerate, EveryClassRendersThroughItsOwnTemplate) {
  VARIANT_BOOL ok = 0;
  VariantArray header = list({-7, -7, -75, -75});
  VariantArray sectors = rows({{4, -7}}, 2);
  VariantArray gps = rows({{3, 0}}, 2);
  // Does the steps that the five classes have in common. The sector or simulator list stays
  // outside because not every class is given the same one.
  auto name = [](auto r, const char* id) {
    EXPECT_EQ(r->put_Name(Variant(id)), com::S_OK);
    setupHeader(r);
  };
  // Holds every object by its common interface, so that one loop can generate all the documents
  // whatever the class.
  std::vector<std::pair<Ptr<IReportObject>, std::string>> reports;

  Ptr<_PilotPhasePerformance> ppp = create<_PilotPhasePerformance>(CLSID_PilotPhasePerformance);
  name(ppp, "PPP");
  // The list is set up before the early GenerateReport, so the absent run is the only reason for
  // that failure.
  ASSERT_EQ(ppp->SetupSectorInfo(&sectors), com::S_OK);
  // Generating before any run fails: there is no report table yet.
  EXPECT_EQ(reportObject(ppp)->GenerateReport(), com::DISP_E_EXCEPTION);
  EXPECT_EQ(lastError().description, "Unable to add Data to Report.");
  VariantArray pilots = rows({{1, 4096, -7, 4096, -7, 1, 0, 0}}, 8);
  ASSERT_EQ(ppp->InsertParametersForCompleteRun(0, 1, 1, 1, &header, &pilots, &ok), com::S_OK);
  reports.push_back({reportObject(ppp), "Pilot Phase Performance Report"});

  Ptr<_PilotPhaseProtocol> ppr = create<_PilotPhaseProtocol>(CLSID_PilotPhaseProtocol);
  name(ppr, "PPR");
  ASSERT_EQ(ppr->SetupSectorInfo(&sectors), com::S_OK);
  // Six values for each pilot, where the performance class above takes eight. The row width is
  // part of each class's contract.
  VariantArray six = rows({{1, 4096, -7, 4096, -7, 1}}, 6);
  ASSERT_EQ(ppr->InsertParametersForCompleteRun(0, 1, 1, 1, &header, &six, &ok), com::S_OK);
  reports.push_back({reportObject(ppr), "Pilot Phase Protocol Report"});

  Ptr<_PseudorangeProtocol> prp = create<_PseudorangeProtocol>(CLSID_PseudorangeProtocol);
  name(prp, "PRP");
  ASSERT_EQ(prp->SetupGPSSimulatorInfo(&gps), com::S_OK);
  // Nine values for each satellite, against eleven for the pseudorange performance class.
  VariantArray nine = rows({{3, 3, 100, 10, 40, 100, 10, 40, 1}}, 9);
  ASSERT_EQ(prp->InsertParametersForCompleteRun(0, 1, 1, 1, 0, &nine, &ok), com::S_OK);
  reports.push_back({reportObject(prp), "Pseudorange Protocol Report"});

  Ptr<_LocationRespPerformance> lrp = create<_LocationRespPerformance>(CLSID_LocationRespPerformance);
  name(lrp, "LRP");
  ASSERT_EQ(lrp->SetupGPSSimulatorInfo(&gps), com::S_OK);
  VariantArray location = list({1, 2, 3, 4, 5, 1, 2, 3, 0});
  ASSERT_EQ(lrp->InsertParametersForCompleteRun(1, 1, 1, 0, &location, &ok), com::S_OK);
  reports.push_back({reportObject(lrp), "Location Response Performance Report"});

  Ptr<_LocationRespProtocol> lrr = create<_LocationRespProtocol>(CLSID_LocationRespProtocol);
  name(lrr, "LRR");
  // A sector list alone is enough for this class's front page; the simulator list is left out
  // here.
  ASSERT_EQ(lrr->SetupSectorInfo(&sectors), com::S_OK);
  // The same values as for the performance class without the ninth, the error indication.
  VariantArray eight = list({1, 2, 3, 4, 5, 1, 2, 3});
  ASSERT_EQ(lrr->InsertParametersForCompleteRun(1, 1, 1, 0, &eight, &ok), com::S_OK);
  reports.push_back({reportObject(lrr), "Location Response Protocol Report"});

  for (const auto& [report, kind] : reports) {
    ASSERT_EQ(report->GenerateReport(), com::S_OK) << lastError().description;
    const rtftest::Document doc = rtftest::readRtf(testsupport::readFile(report->lastReportFile()));
    // Guards front() on the next line, which must not be called on an empty vector.
    ASSERT_FALSE(doc.paragraphs.empty());
    EXPECT_EQ(doc.paragraphs.front(), kind);
    ASSERT_EQ(doc.tables.size(), 2u);
    // One heading row and the single run inserted for each class.
    EXPECT_EQ(doc.tables[1].size(), 2u);
  }
}

TEST_F(PdReportGenerate, ATestNameCannotPlaceTheDocumentOutsideUserReports) {
  Ptr<_PseudorangePerformance> r = pseudorangeRuns(1, "Phone");
  // The name is changed after the run was inserted and still decides the file name, so it is read
  // when the document is generated.
  ASSERT_EQ(r->put_Name(Variant("..\\..\\x/y")), com::S_OK);
  ASSERT_EQ(reportObject(r)->GenerateReport(), com::S_OK);
  EXPECT_EQ(reportObject(r)->lastReportFile().parent_path(), userReports());
  // Both kinds of slash become underscores and the dots stay. The nine characters that result and
  // the separator make ten. With no slash left, the dots cannot climb out of the folder.
  EXPECT_EQ(reportObject(r)->lastReportFile().filename().string().substr(0, 10), ".._.._x_y_");
}

}  // namespace
