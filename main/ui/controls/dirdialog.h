#pragma once
#include <QString>

class QWidget;

// The folder chooser: an optional root folder (only it and what lies below can be chosen), an
// initially selected folder and a prompt ("Open" when empty).
class CDirDialog {
 public:
  CDirDialog();
  virtual ~CDirDialog();

  QString m_path;            // result: the full path of the chosen folder
  QString m_rootFolder;      // when not empty, only this folder and what lies below it
  QString m_selectedFolder;  // when not empty, selected when the chooser opens
  QString m_prompt;          // shown as the chooser's title
  int m_imageIndex;          // result: the index of the chosen folder's icon
  // The owner's window stays usable while the chooser is open (a run's chooser: Stop can be
  // pressed); the chooser opens centred on it.
  bool m_ownerStaysUsable = false;

  // Shows the chooser; true when a folder was chosen. A root folder that does not exist gives false
  // at once; the chosen path is left unchanged when nothing is chosen.
  bool DoBrowse(QWidget* owner);
};
