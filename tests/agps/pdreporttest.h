#pragma once
// What the report-object tests share: a program folder in a temporary folder (so UserReports lands
// beside it), automation arrays from plain numbers, trace lines and the failed call's error
// information.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pdreport.h"
#include "tests/support/tempdir.h"

namespace pdreporttest {

using com::Ptr;
using pdreport::Variant;
using pdreport::VariantArray;

inline VariantArray list(const std::vector<double>& values) {
  VariantArray a({{static_cast<uint32_t>(values.size()), 0}});
  for (size_t i = 0; i < values.size(); ++i) a.put({static_cast<int32_t>(i)}, Variant(values[i]));
  return a;
}

inline VariantArray rows(const std::vector<std::vector<double>>& values, uint32_t columns) {
  VariantArray a({{static_cast<uint32_t>(values.size()), 0}, {columns, 0}});
  for (size_t r = 0; r < values.size(); ++r)
    for (size_t c = 0; c < values[r].size() && c < columns; ++c)
      a.put({static_cast<int32_t>(r), static_cast<int32_t>(c)}, Variant(values[r][c]));
  return a;
}

// The lines of a file split at CR LF.
inline std::vector<std::string> lines(const std::filesystem::path& file) {
  const std::string text = testsupport::readFile(file);
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    out.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  if (from < text.size()) out.push_back(text.substr(from));
  return out;
}

inline bool hasLine(const std::vector<std::string>& all, const std::string& line) {
  return std::find(all.begin(), all.end(), line) != all.end();
}

// The error information of the last failed call.
inline com::ErrorInfo lastError() {
  com::ErrorInfo info;
  EXPECT_TRUE(com::GetErrorInfo(info));
  return info;
}

// A folder with a program folder "app" inside, made the process's program folder.
class ReportFolder : public ::testing::Test {
 protected:
  ReportFolder() : app_((std::filesystem::create_directories(dir_.path() / "app"), dir_.path() / "app")) {}
  std::filesystem::path userReports() const { return dir_.path() / "UserReports"; }

  testsupport::TempDir dir_;
  testsupport::ProgramFolderScope app_;
};

template <class I>
Ptr<I> create(const com::CLSID& clsid) {
  Ptr<I> object;
  EXPECT_EQ(com::CreateInstance(clsid, I::iid, object), com::S_OK);
  return object;
}

template <class I>
Ptr<pdreport::IReportObject> reportObject(const Ptr<I>& object) {
  Ptr<pdreport::IReportObject> r;
  EXPECT_EQ(object.queryInto(pdreport::IReportObject::iid, r), com::S_OK);
  return r;
}

// The text of a report field, "" for an empty one.
inline std::string field(const pdreport::ReportTable* table, int row, int number) {
  if (table == nullptr) return "<no table>";
  const Variant v = table->field(row, number);
  Variant text;
  if (com::FAILED(v.changeType(com::VT_BSTR, &text))) return "<no text>";
  return text.text();
}

// The three header calls with texts of their own.
template <class I>
void setupHeader(const Ptr<I>& r, const std::string& phone = "Phone") {
  Variant bse[6] = {"Maker", "Set", "6", "1.0", "12", "34"};
  Variant ms[9] = {Variant(phone), "M1", "SW", "ESN1", "1", "384", "1", "2", "6"};
  Variant mps[3] = {"MPS", "1.0", "none"};
  ASSERT_EQ(r->SetupBSEInfo(&bse[0], &bse[1], &bse[2], &bse[3], &bse[4], &bse[5]), com::S_OK);
  ASSERT_EQ(r->SetupMSInfo(&ms[0], &ms[1], &ms[2], &ms[3], &ms[4], &ms[5], &ms[6], &ms[7], &ms[8]), com::S_OK);
  ASSERT_EQ(r->SetupMPSInfo(&mps[0], &mps[1], &mps[2]), com::S_OK);
}

}  // namespace pdreporttest
