#include "LteLossFile.h"
#include "MobileSettings.h"
#include "PhoneCatalogue.h"
#include "PhoneDbText.h"
#include "filehelpers.h"

namespace phonecatalogue {

namespace {

// Rewrites the user database of the class with edit applied; a missing or unreadable file is
// neither changed nor created.
template <typename Edit>
void editUserDatabase(const Files& files, TechClass techClass, Edit edit) {
  const std::string path = UserDatabaseOf(files, techClass);
  if (path.empty()) return;
  std::string text;
  if (ReadUserFileForRewrite(path, text) != UserFileState::Read) return;
  WriteTextFile(path, edit(text));
}

void writeHeldTexts(const Files& files, const HeldTexts& texts) {
  WriteCatalogue(files.shownCatalogue, texts.shown);
  WriteCatalogue(files.fullCatalogue, texts.full);
  if (texts.mobileRead) mobilesettings::WriteText(files.mobileSettings, texts.mobile);
}

}  // namespace

void DeleteGroup(const Files& files, HeldTexts& texts, const std::string& group, TechClass techClass) {
  ltelossfile::DeleteGroup(files.lteLoss, group);
  texts.mobile = mobilesettings::RemoveGroup(texts.mobile, group);
  texts.shown = RemoveGroup(texts.shown, group);
  texts.full = RemoveGroup(texts.full, group);
  editUserDatabase(files, techClass, [&group](const std::string& text) { return RemoveUserGroup(text, group); });
  writeHeldTexts(files, texts);
}

void DeleteSubgroup(const Files& files, HeldTexts& texts, const std::string& group, const std::string& subgroup,
                    TechClass techClass) {
  if (SubgroupCount(texts.full, group) <= 1) {
    DeleteGroup(files, texts, group, techClass);
    return;
  }
  ltelossfile::DeleteSubgroup(files.lteLoss, group, subgroup);
  texts.shown = RemoveSubgroup(texts.shown, group, subgroup);
  texts.full = RemoveSubgroup(texts.full, group, subgroup);
  texts.mobile = mobilesettings::RemoveSubgroup(texts.mobile, group, subgroup);
  editUserDatabase(files, techClass, [&](const std::string& text) { return RemoveUserModel(text, group, subgroup); });
  writeHeldTexts(files, texts);
}

}  // namespace phonecatalogue
