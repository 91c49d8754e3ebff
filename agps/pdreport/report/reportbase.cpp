/*
 * Collects the results of test runs as rows of a table with numbered fields and renders that table
 * into an RTF document. The first run goes through updateFrontPage, which adds a row and fills it
 * with the header texts and the set-up list; a later run just gets a new row, and the two field
 * writers then write into whichever row was added last. Field map, limits, error texts and write
 * order come from profile_, which keeps the class differences out of the shared steps. Errors
 * travel as Failure exceptions that are rethrown under the name of the operation, until
 * generateReport turns its own into an HRESULT.
 */
#include "render/ReportRender.h"
#include "report/reportframe.h"
#include "statistics/sigma.h"

namespace pdreport {

// Only a reference to the profile is kept, so it must outlive the report object.
ReportBase::ReportBase(const ClassProfile& profile) : profile_(profile) { trace_ = std::make_unique<ClsTrace>(); }

void ReportBase::createRecordsetIfNecessary() {
  if (!recordset_) recordset_ = std::make_unique<Recordset>();
}

// The inner failures carry an empty source because the handler rethrows them under this method's
// name. The original description survives only when the profile has no infoFieldText.
void ReportBase::addReportInfoField(int field, const Variant& value) {
  try {
    if (!recordset_) fail("", "Operation is not allowed when the object is closed.");
    recordset_->update(field, value);
  } catch (const Failure& f) {
    fail("AddReportInfoField", profile_.infoFieldText ? profile_.infoFieldText : caught(f));
  }
}

void ReportBase::addReportDataField(int code, int entry, const Variant& value) {
  try {
    // The entry is checked before the code, so when both are out of range the entry's text is the
    // one raised.
    if (entry < 1 || entry > profile_.entryMax) fail("", profile_.entryRangeText);
    if (code < 1001 || code > profile_.codeMax) fail("", profile_.codeText);
    const FieldMap& map = profile_.map();
    // Codes start at 1001, so code 1001 is index 0 and a map of 10 items ends at code 1010. This
    // check is needed besides codeMax because the profile's limit may lie beyond the end of the
    // map.
    if (code - 1001 >= static_cast<int>(map.size()))
      fail("", "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    const int field = mapField(map, code, entry);
    // Field 0 means that the map has no field for this code and entry.
    if (field == 0) fail("", "Subscript out of range");
    if (!recordset_) fail("", "Operation is not allowed when the object is closed.");
    recordset_->update(field, value);
  } catch (const Failure& f) {
    fail("AddReportDataField", profile_.dataFieldText ? profile_.dataFieldText : caught(f));
  }
}

void ReportBase::updateFrontPage() {
  static const char* const kPrefix = "Error adding information to the Front Page of the report";
  try {
    // All three set-up calls must have succeeded. Checking this first means a refusal leaves the
    // table as it was, without a new row.
    if (!h_.bseInfoSet || !h_.msInfoSet || !h_.mpsInfoSet) fail("", profile_.setupCheckText);
    // The order matters when setTestDescription fails: with the title first no table is created,
    // otherwise an empty one already exists and generateReport no longer refuses for want of a
    // table.
    if (profile_.titleBeforeRecordset) {
      setTestDescription();
      createRecordsetIfNecessary();
    } else {
      createRecordsetIfNecessary();
      setTestDescription();
    }
    // The row has to exist before the first field is written, since update fails on a table
    // without rows.
    recordset_->addNew();
    trace_->DebugOutputLine("Updating First Page Information (This is only done once)...");
    // The order here is the field order: index 0 is field 129 and index 17 is field 146. Inserting
    // or moving an entry shifts the fields after it.
    const std::string* texts[] = {&h_.bseManufacturer,
                                  &h_.bseModel,
                                  &h_.bsePRev,
                                  &h_.bseSoftware,
                                  &h_.bseUpperSerialNumber,
                                  &h_.bseLowerSerialNumber,
                                  &h_.msManufacturer,
                                  &h_.msModel,
                                  &h_.msSoftware,
                                  &h_.msEsn,
                                  &h_.msBandClass,
                                  &h_.msChannelFrequency,
                                  &h_.msNid,
                                  &h_.msSid,
                                  &h_.msMobPRev,
                                  &h_.mpsTitle,
                                  &h_.mpsVersion,
                                  &h_.mpsCommExcep};
    // With PilotPhase the first loop stops at field 143 (index 14, msMobPRev), and the three mps
    // texts follow after 202 and 203. With the other orders it runs to 146 and the second loop
    // starts at 147, so it writes nothing.
    const int beforeName = profile_.frontPageOrder == FrontPageOrder::PilotPhase ? 143 : 146;
    for (int field = 129; field <= beforeName; ++field) addReportInfoField(field, *texts[field - 129]);
    addReportInfoField(202, h_.testName);
    addReportInfoField(203, h_.testDescription);
    for (int field = beforeName + 1; field <= 146; ++field) addReportInfoField(field, *texts[field - 129]);
    if (profile_.frontPageOrder == FrontPageOrder::DeltaT) addReportInfoField(210, fixed(deltaT_, 3));
    // A list that was never filled has no entries to write.
    if (setupEntries_.empty()) fail("", "Subscript out of range");
    // Entries are numbered from 1. The list must not be longer than entryMax: with a limit of 6, a
    // seventh entry fails after the first six have been written.
    for (size_t i = 0; i < setupEntries_.size(); ++i) {
      const int entry = static_cast<int>(i) + 1;
      addReportDataField(profile_.firstCode, entry, setupEntries_[i].first);
      addReportDataField(profile_.secondCode, entry, fixed(setupEntries_[i].second, 6));
    }
  } catch (const Failure& f) {
    // No case needs a break because fail never returns. The throw below covers a value outside the
    // enumerators.
    switch (profile_.frontPageErrors) {
      case FrontPageErrors::SetupText:
        fail("UpdateFrontPage", profile_.setupCheckText);
      case FrontPageErrors::Caught:
        fail("UpdateFrontPage", caught(f));
      case FrontPageErrors::PrefixCaught:
        fail("UpdateFrontPage", std::string(kPrefix) + " " + caught(f));
      case FrontPageErrors::Fixed:
        fail("UpdateFrontPage", kPrefix);
    }
    throw;
  }
}

// The flag is set only after updateFrontPage has returned, so a front page that failed is
// attempted again on the next call.
void ReportBase::frontPageOrNewRow() {
  createRecordsetIfNecessary();
  if (!frontPageWritten_) {
    updateFrontPage();
    frontPageWritten_ = true;
  } else {
    recordset_->addNew();
  }
}

void ReportBase::insertLocationInformation(const std::string& title) {
  trace_->OutputLine(title);
  trace_->StartTable({"Parameter", "Value"});
  trace_->AddTableRow({"Lat", general(msLatitude_)});
  trace_->AddTableRow({"Long", general(msLongitude_)});
  trace_->AddTableRow({"Height", general(msHeight_)});
  trace_->AddTableRow({"True Lat", fixed(trueLatitude_, 3)});
  trace_->AddTableRow({"True Long", fixed(trueLongitude_, 3)});
  trace_->AddTableRow({"True Height", fixed(trueHeight_, 1)});
  trace_->EndTable();
}

bool ReportBase::checkStatus(int16_t noErrorCount) {
  // With 100 required and 20 extra iterations the runs are ready from the 120th on. A target above
  // 32767 fails with "Overflow". The count passed in is only traced and has no influence on the
  // result.
  const int16_t target = add16(requiredIterations_, extraIterations_);
  const bool ready = iterationCount_ >= target;
  trace_->StartTable({"Iterations", "Required Iterations", "Extra Iterations", "Status"});
  trace_->AddTableRow({std::to_string(iterationCount_), std::to_string(requiredIterations_),
                       std::to_string(extraIterations_), ready ? "OK" : "NOT READY"});
  trace_->EndTable();
  trace_->OutputLine("CheckStatus: Satellites So Far (with no RMS Error) = " + std::to_string(noErrorCount));
  return ready;
}

// Extra runs add up over repeated calls. An overflow is raised before the assignment, so the
// earlier total stays.
void ReportBase::continueRuns(int16_t runs) { extraIterations_ = add16(extraIterations_, runs); }

void ReportBase::setupList(VariantArray* info, double secondOffset) {
  // A missing array fails here, before the old list is touched. The bound is an index, not a
  // count: 5 gives six entries, and -1 gives an empty list, which updateFrontPage later refuses.
  const int32_t upper = upperBound(info, 1);
  // A repeated call replaces the list.
  setupEntries_.assign(static_cast<size_t>(upper < 0 ? 0 : upper + 1), SetupEntry{});
  for (int32_t i = 0; i <= upper; ++i) {
    SetupEntry& e = setupEntries_[static_cast<size_t>(i)];
    // A value that cannot be read or converted leaves its field at 0.
    try {
      e.first = toReal(element(*info, i, 0));
    } catch (const Failure&) {
    }
    try {
      // The offset is applied only to a value that could be read: 30 with an offset of 10 gives
      // 20, while an unreadable value gives 0 and not -10.
      e.second = toReal(element(*info, i, 1)) - secondOffset;
    } catch (const Failure&) {
    }
  }
}

void ReportBase::performSigmaSeries(const SigmaKind (&kinds)[4],
                                    const std::function<std::vector<double>(int kind)>& ordered, double rValue,
                                    const std::function<int16_t()>& noErrorCount) {
  // The points carry over from one kind to the next when a test leaves them untouched.
  double point67 = 0, point95 = 0;
  // Kind 0 writes fields 177 and 182, kind 3 writes 180 and 185. Field 181 lies between the two
  // groups and takes the R value after the loop. A current row must exist, or the first write
  // fails.
  for (int kind = 0; kind < 4; ++kind) {
    const std::vector<double> values = ordered(kind);
    trace_->OutputLine(kinds[kind].title);
    *kinds[kind].flag = checkSigma1Sigma2Limits(values, kinds[kind].limit1, kinds[kind].limit2, &point67, &point95,
                                                *trace_, noErrorCount);
    addReportInfoField(177 + kind, fixed(point67, 6));
    addReportInfoField(182 + kind, fixed(point95, 6));
  }
  addReportInfoField(181, fixed(rValue, 6));
}

namespace {

// The test name as part of a file name: characters that would name another folder or that file
// names cannot hold become '_'.
std::string fileNamePart(const std::string& text) {
  // Each replaced character becomes one '_', so "A/B" gives "A_B". The cast to unsigned char keeps
  // bytes above 127 from counting as negative and being replaced as control characters.
  std::string out = text;
  for (char& c : out)
    if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|' ||
        static_cast<unsigned char>(c) < 32)
      c = '_';
  return out;
}

}  // namespace

HRESULT ReportBase::generateReport(const com::IID& iid, const char* source, const char* fixedText) {
  try {
    if (!recordset_) fail("", "The report has no table yet: no run has been stored.");
    const std::filesystem::path folder = userReportsFolder();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec) && !std::filesystem::create_directory(folder, ec))
      fail("", "Path not found: " + folder.string());
    const std::filesystem::path templateFile = render::reportsFolder() / profile_.templateName;
    const std::filesystem::path output = folder / (fileNamePart(h_.testName) + "_" + fileStamp(reportClock()) + ".rtf");
    const Recordset& table = *recordset_;
    // The renderer fetches the cells through the callback. A field that cannot be converted to
    // text comes out empty instead of failing the whole report.
    const render::Result result = render::renderRtf(
        templateFile,
        render::Table{table.rows(),
                      [&table](int row, int number) {
                        Variant text;
                        return com::SUCCEEDED(table.field(row, number).changeType(com::VT_BSTR, &text)) ? text.text()
                                                                                                        : std::string();
                      }},
        output);
    if (!result.ok) fail("", result.description);
    // The previous document goes only once the new one is complete; a call within the same second
    // has just replaced it under the same name.
    if (!lastReportFile_.empty() && lastReportFile_ != output) std::filesystem::remove(lastReportFile_, ec);
    // Reached only after a successful rendering, so after a failure the path still names the
    // earlier document. Removing that document reports through ec, so a file that cannot be
    // deleted does not fail the call.
    lastReportFile_ = output;
    return com::S_OK;
  } catch (const Failure& f) {
    return com::ReportError(fixedText ? fixedText : f.description, iid, source);
  }
}

}  // namespace pdreport
