#pragma once
#include <QString>
#include <vector>

#include "settingsfiles.h"

class QComboBox;
class QWidget;

// The script list of the X2T assignment dialogs (control 1300 with its "..." button): the dialog's
// recent scripts of updatesetting.ini [TabX2T], by file name, with the full path as tool tip. The
// paths are kept in one form: relative to the program folder (".\") or absolute, as the dialog
// gives its script back; the recent list stores them relative.
class X2tScriptChoice {
 public:
  enum class Form { Relative, Absolute };

  X2tScriptChoice(QComboBox* list, const UpdateSettingKey& recentKey, Form form);

  // Lists the recent scripts; a given script is selected, or put in front of the list and of the
  // recent list when it is not there. Without one the first item is selected.
  void Fill(const QString& given);
  // "Select Test Script...": a listed script is only selected; another goes in front of the list
  // and of the recent list.
  void Browse();
  // The tool tip of the list: the selected script's full path.
  void ShowToolTip();
  // The selected script in the dialog's form; empty when the list holds none.
  QString Selected() const;

 private:
  QString inForm(const QString& path) const;
  int indexOf(const QString& path) const;
  void putInFront(const QString& path);

  QComboBox* list_;
  UpdateSettingKey recentKey_;
  Form form_;
  // Paths parallel to the items of the list, in the dialog's form.
  std::vector<QString> scripts_;
};
