#include "x2t/x2tscriptchoice.h"

#include <QComboBox>

#include "X2tAssign.h"
#include "X2tFile.h"
#include "common/dialoghelpers.h"
#include "common/stationtext.h"
#include "filehelpers.h"

X2tScriptChoice::X2tScriptChoice(QComboBox* list, const UpdateSettingKey& recentKey, Form form)
    : list_(list), recentKey_(recentKey), form_(form) {}

QString X2tScriptChoice::inForm(const QString& path) const {
  // Through the relative form first, so a picked full path and a stored ".\" path compare equal.
  const std::string relative = MakeRelativePath(stationtext::bytes(path));
  return stationtext::text(form_ == Form::Relative ? relative : MakeAbsolutePath(relative));
}

int X2tScriptChoice::indexOf(const QString& path) const {
  for (size_t i = 0; i < scripts_.size(); ++i)
    if (scripts_[i] == path) return static_cast<int>(i);
  return -1;
}

void X2tScriptChoice::putInFront(const QString& path) {
  const std::string title = FileTitleOf(stationtext::bytes(path));
  scripts_.insert(scripts_.begin(), path);
  list_->insertItem(0, stationtext::text(title));
  AddRecentSetting(recentKey_, title, MakeRelativePath(stationtext::bytes(path)), kRecentScriptElements);
}

void X2tScriptChoice::Fill(const QString& given) {
  list_->clear();
  scripts_.clear();
  for (const auto& [title, path] : RecentPairs(GetUpdateSetting(recentKey_))) {
    list_->addItem(stationtext::text(title));
    scripts_.push_back(inForm(stationtext::text(path)));
  }
  if (!given.isEmpty()) {
    const QString script = inForm(given);
    const int listed = indexOf(script);
    if (listed >= 0) {
      list_->setCurrentIndex(listed);
      ShowToolTip();
      return;
    }
    putInFront(script);
  }
  if (list_->count() > 0) list_->setCurrentIndex(0);
  ShowToolTip();
}

void X2tScriptChoice::Browse() {
  std::string scriptsFolder;
  GetModuleDirectory(scriptsFolder);
  scriptsFolder += "Data/Scripts";
  QString title;
  const QString chosen =
      BrowseOpenFile(QStringLiteral("Select Test Script..."), QString(), QString(),
                     QStringLiteral("Script File (*.rbt) |*.rbt|Encrypted Script File ( *.rbe ) |*.rbe|"), title,
                     stationtext::text(scriptsFolder));
  if (title.isEmpty() || chosen.isEmpty()) return;
  const QString script = inForm(chosen);
  const int listed = indexOf(script);
  if (listed >= 0) {
    list_->setCurrentIndex(listed);
  } else {
    putInFront(script);
    list_->setCurrentIndex(0);
  }
  ShowToolTip();
}

void X2tScriptChoice::ShowToolTip() {
  const int index = list_->currentIndex();
  if (index < 0 || static_cast<size_t>(index) >= scripts_.size()) return;
  list_->setToolTip(stationtext::text(MakeAbsolutePath(stationtext::bytes(scripts_[static_cast<size_t>(index)]))));
}

QString X2tScriptChoice::Selected() const {
  const int index = list_->currentIndex();
  if (index < 0 || static_cast<size_t>(index) >= scripts_.size()) return QString();
  return scripts_[static_cast<size_t>(index)];
}
