#pragma once
#include <QWidget>
#include <string>
#include <vector>

#include "TypedRows.h"

class QListWidget;
class QPushButton;
class QTreeWidget;

// The Edit dialog and the folder chooser of the typed setting lists.
class QtFieldEditor : public FieldEditor {
 public:
  explicit QtFieldEditor(QWidget* parent) : parent_(parent) {}
  bool editValue(EditRequest& request) override;
  std::string chooseFolder(const std::string& startFolder, const std::string& title) override;
  void information(const std::string& text) override;

 private:
  QWidget* parent_;
};

// The part the General and Test Channels pages share: the section list 1081, the field list 1056
// ("Field" and "Value", 40 % and 60 % of its width) with one row string per list row, and the
// edit of the selected field (double click or Space) through the Edit dialog.
class TypedFieldListPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSectionList = 1081;
  static constexpr int kFieldList = 1056;

  TypedFieldListPage(int dialogId, PasswordScheme scheme, QWidget* parent);

  QListWidget* sectionList() const { return sections_; }
  QTreeWidget* fieldList() const { return fields_; }
  const std::vector<std::string>& rows() const { return rows_; }

  // Fills the field list and the rows from the section of list row index (nothing for index < 0).
  void ShowSection(int index);
  // Edits the selected field and, when confirmed, stores the section.
  void EditField();
  // A key on the section list: Up shows the section before the selected one, Down the one after
  // it (nothing before the first or after the last). True when the key was one of them.
  bool OnKeydownSectionList(int key);

 protected:
  // The section text of list row index.
  virtual std::string sectionBody(int index) const = 0;
  // Stores the shown section's rows as its text (and writes the file).
  virtual void StoreSectionRows() = 0;
  void selectField(int row);
  // Lists the sections anew (each with its tool tip when toolTip is given), keeping the selected
  // section and field, and shows the section.
  void refillSections(const std::vector<std::string>& names, std::string (*toolTip)(const std::string&) = nullptr);
  bool eventFilter(QObject* watched, QEvent* event) override;

  int shownSection_ = -1;
  std::vector<std::string> rows_;

 private:
  PasswordScheme scheme_;
  QListWidget* sections_;
  QTreeWidget* fields_;
};
