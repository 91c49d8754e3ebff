#include "update/updateinfo.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QTreeWidget>

#include "common/dialogunits.h"

CUpdateInfo::CUpdateInfo(QWidget* parent) : CRunDialog(parent) {
  setWindowTitle(QStringLiteral("Update Info"));
  setFixedSize(dlu::toPixels(265, 218));
  group_ = new QGroupBox(this);
  setControlId(group_, kGroup);
  group_->setGeometry(dlu::toPixels(7, 7, 251, 184));
  list_ = new QTreeWidget(this);
  setControlId(list_, kList);
  list_->setGeometry(dlu::toPixels(14, 20, 237, 164));
  list_->setHeaderHidden(true);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setColumnCount(1);
  list_->setHeaderLabels({QStringLiteral("Info")});
  QPushButton* ok = addButton(QStringLiteral("OK"), 1, dlu::toPixels(104, 197, 50, 14));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CUpdateInfo::OnInitDialog() {
  group_->setTitle(packageName);
  list_->clear();
  auto* version = new QTreeWidgetItem(list_);
  version->setText(0, QStringLiteral("Version         ") + packageVersion);
  if (!packageText.isEmpty()) {
    const QStringList lines = packageText.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
      auto* row = new QTreeWidgetItem(list_);
      row->setText(0, line);
    }
  }
  FitColumn();
}

void CUpdateInfo::FitColumn() {
  if (!list_) return;
  int widest = 0;
  const QFontMetrics metrics(list_->font());
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(list_->topLevelItem(i)->text(0)));
  list_->setColumnWidth(0, std::max(list_->viewport()->width(), widest + 10));
}
