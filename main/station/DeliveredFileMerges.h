#pragma once
#include <functional>
#include <string>

// Asks a Yes/No question (error icon); true for Yes.
using MergeQuestions = std::function<bool(const std::string& question)>;

// Folds the delivered ".new" copies of the station's configuration and coupling files into their
// working files, part by part: parts the working file lacks are added, parts that differ are
// replaced after a question (one Yes agrees for the rest of the import), everything else stays.
// The delivered copy is deleted afterwards. Every working file is written whole through a
// temporary file; a write that fails keeps the working file and its ".new" copy.
class DeliveredFileMerges {
 public:
  DeliveredFileMerges(MergeQuestions ask, std::function<void(const std::string& text)> inform);

  // Each: true when the delivered copy was merged or there was none; false when a question was
  // answered No or the working file could not be written.
  bool MergeCarrierSettings();
  bool MergeChannelSettings();
  bool MergeMobileSettings();
  // MPUSER.DAT (its "[REMARKS]" section stays the station's), then the CPL reload and the TAC list.
  bool MergeUserCoupling();
  bool MergeCdmaUserCoupling();
  bool MergeTetraUserCoupling();
  // TAC6USER.new into TAC6USER.DAT, line by line by TAC, without questions. A working file without
  // its "-6" and "-9" marker lines is not merged: the delivered copy stays and inform says so.
  void MergeUserTacList();

  // The six merges in order, the first false ending the chain; overwriteAgreed is cleared first.
  bool MergeAll();

  // Set by any Yes; while set no question is shown and differing parts are replaced.
  bool overwriteAgreed = false;
  // Re-reads the coupler and phone databases after the user-coupling merge (the CPL tab).
  std::function<void()> reloadCplDatabases;

 private:
  struct SectionFile;
  bool sectionMerge(const SectionFile& file, bool& ownFlag);
  bool braceMerge(const std::string& working, const std::string& delivered, const std::string& question, bool& ownFlag);
  bool agreed(const std::string& question, const std::string& part, bool& ownFlag);

  MergeQuestions ask_;
  std::function<void(const std::string&)> inform_;
  bool carrierAgreed_ = false, channelAgreed_ = false, mobileAgreed_ = false, userAgreed_ = false, cdmaAgreed_ = false,
       tetraAgreed_ = false;
};
