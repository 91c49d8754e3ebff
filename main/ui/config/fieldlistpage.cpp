/*
 * Fills a section list and a field list from the section texts a derived page supplies, and
 * carries a field's edit back to that page. A chosen section runs through ShowSection, which asks
 * sectionBody for the text and splits it into rows_. EditField changes one of those rows and
 * leaves the storing to the derived StoreSectionRows. Storing usually ends in refillSections,
 * which builds both lists anew, so no list item may be held across it. List row, rows_ index and
 * tree row must stay in step, as each is used to find the others.
 */
#include "config/fieldlistpage.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QTreeWidget>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "controls/editlistitem.h"
#include "platform/fs/programfolder.h"

bool QtFieldEditor::editValue(EditRequest& request) { return CEditListItem::Edit(request, parent_); }

std::string QtFieldEditor::chooseFolder(const std::string& startFolder, const std::string& title) {
  return boxService()
      .pickFolder(parent_, QString::fromLatin1(title.c_str()), QString::fromLatin1(startFolder.c_str()))
      .toLatin1()
      .toStdString();
}

void QtFieldEditor::information(const std::string& text) {
  AfxMessageBox(QString::fromLatin1(text.c_str()), win::MB_OK | win::MB_ICONINFORMATION);
}

// Neither list is filled here: sectionBody and StoreSectionRows are pure virtual and can't be
// called before the derived page is built.
TypedFieldListPage::TypedFieldListPage(int dialogId, PasswordScheme scheme, QWidget* parent)
    : QWidget(parent), scheme_(scheme) {
  setControlId(this, dialogId);
  sections_ = new QListWidget(this);
  setControlId(sections_, kSectionList);
  sections_->setSelectionMode(QAbstractItemView::SingleSelection);
  fields_ = new QTreeWidget(this);
  setControlId(fields_, kFieldList);
  fields_->setColumnCount(2);
  fields_->setHeaderLabels({QStringLiteral("Field"), QStringLiteral("Value")});
  fields_->setRootIsDecorated(false);
  fields_->setSelectionMode(QAbstractItemView::SingleSelection);
  fields_->setSelectionBehavior(QAbstractItemView::SelectRows);
  fields_->setAllColumnsShowFocus(true);
  fields_->installEventFilter(this);
  sections_->installEventFilter(this);
  connect(fields_, &QTreeWidget::itemDoubleClicked, this, [this] { EditField(); });
  connect(sections_, &QListWidget::currentRowChanged, this, [this](int row) { ShowSection(row); });
}

// A negative index, which Qt sends when the selection is dropped, leaves the shown fields, rows_
// and shownSection_ as they are.
void TypedFieldListPage::ShowSection(int index) {
  if (index < 0) return;
  shownSection_ = index;
  fields_->clear();
  std::vector<ShownField> shown;
  ReadSectionRows(sectionBody(index), rows_, shown);
  for (const ShownField& field : shown)
    new QTreeWidgetItem(fields_, {QString::fromLatin1(field.name.c_str()), QString::fromLatin1(field.value.c_str())});
  // Before the page is shown the viewport has no size yet; the list's own geometry has.
  const int width = fields_->contentsRect().width();
  // Integer arithmetic, so a contents width of 500 pixels gives the first column 200.
  fields_->setColumnWidth(0, width * 40 / 100);
}

void TypedFieldListPage::selectField(int row) {
  if (row < 0 || row >= fields_->topLevelItemCount()) return;
  fields_->setCurrentItem(fields_->topLevelItem(row));
  fields_->scrollToItem(fields_->topLevelItem(row));
}

// The bound check also covers an empty rows_ and a list without a current item (row -1).
void TypedFieldListPage::EditField() {
  const int row = fields_->currentItem() ? fields_->indexOfTopLevelItem(fields_->currentItem()) : -1;
  if (row >= 0 && static_cast<size_t>(row) < rows_.size()) {
    QtFieldEditor editor(this);
    std::optional<std::string> changed =
        EditFieldRow(rows_[static_cast<size_t>(row)], editor, platform::programFolderText(), scheme_);
    if (changed) {
      // rows_ takes the whole row string while the list shows only its ShownValue; the row must be
      // replaced before StoreSectionRows, which writes from rows_.
      rows_[static_cast<size_t>(row)] = *changed;
      fields_->topLevelItem(row)->setText(1, QString::fromLatin1(ShownValue(*changed).c_str()));
      StoreSectionRows();
    }
  }
  if (window()) window()->update();
}

// Selection is kept by position, not by name: with row 4 selected and three new sections, row 2 is
// shown. With nothing selected the first section is taken.
void TypedFieldListPage::refillSections(const std::vector<std::string>& names,
                                        std::string (*toolTip)(const std::string&)) {
  const int section = std::max(0, sections_->currentRow());
  const int field = fields_->currentItem() ? fields_->indexOfTopLevelItem(fields_->currentItem()) : -1;
  // Clearing and refilling would otherwise send currentRowChanged and run ShowSection on
  // half-built lists; it is called once by hand below instead.
  QSignalBlocker block(sections_);
  sections_->clear();
  for (const std::string& name : names) {
    auto* item = new QListWidgetItem(QString::fromLatin1(name.c_str()), sections_);
    if (toolTip) item->setToolTip(QString::fromLatin1(toolTip(name).c_str()));
  }
  if (sections_->count() == 0) {
    fields_->clear();
    rows_.clear();
    return;
  }
  const int shown = std::min(section, sections_->count() - 1);
  sections_->setCurrentRow(shown);
  ShowSection(shown);
  // ShowSection has rebuilt the items, so the field is found again by its row; a row the new
  // section lacks selects nothing.
  selectField(field);
}

bool TypedFieldListPage::OnKeydownSectionList(int key) {
  if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
  const int target = sections_->currentRow() + (key == Qt::Key_Up ? -1 : 1);
  if (target >= 0 && target < sections_->count()) {
    sections_->setCurrentRow(target);  // shows the section
    sections_->scrollToItem(sections_->item(target));
  }
  // The key counts as handled at either end too, so the list doesn't act on it a second time.
  return true;
}

// The cast to QKeyEvent is valid only after the type check.
bool TypedFieldListPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (watched == fields_ && key == Qt::Key_Space) {
    EditField();
    return true;
  }
  if (watched == sections_ && OnKeydownSectionList(key)) return true;
  return QWidget::eventFilter(watched, event);
}
