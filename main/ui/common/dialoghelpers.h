#pragma once
#include <QString>

class QAbstractItemView;
class QDialog;
class QWidget;

// File and folder pickers and list helpers of the windows. Filters are given in the dialog
// framework's form: pairs of a description and a pattern, each part closed by '|', the whole closed
// by a second '|' ("Phone Configuration File ( *.pcf ) |*.pcf||").

// The framework's filter text in Qt's form: "desc (patterns);;..."; patterns separated by ';'
// become blank-separated. A pair without its pattern is dropped.
QString qtFileFilter(const QString& mfcFilter);

// The file-open picker with the caller's filter followed by "All Files (*.*) |*.*||" (so the
// caller's filter ends after the bar of its last pair). startFolder is used when not empty. The
// picker's answer is not examined: after Cancel the result is startFile and fileTitle is empty;
// otherwise the result is the chosen path and fileTitle its name with extension.
QString BrowseOpenFile(const QString& title, const QString& startFile, const QString& defaultExtension,
                       const QString& filter, QString& fileTitle, const QString& startFolder);

// The file-save picker with the filter as given; it asks no overwrite question of its own (the
// caller asks). Cancel gives an empty result. A name chosen without
// an extension gets the default extension. When the name typed (or chosen) equals the default extension
// exactly (case-sensitive), the picker is shown again. After OK fileName receives the chosen name
// with extension and the result is the full path.
QString BrowseSaveFile(const QString& title, const QString& startFile, const QString& defaultExtension,
                       const QString& filter, QString& fileName, const QString& startFolder);

// The folder chooser; empty when none was chosen.
QString BrowseForFolder(QWidget* parent, const QString& title, const QString& startFolder);

// The header text of column 0 of a list (at most 510 characters); empty when the column cannot be
// read.
QString GetFirstColumnTitle(const QAbstractItemView* list);

// Lets a dialog that is about to run modally leave its owner's window usable: the dialog gets no
// owner (a window-modal dialog without one blocks no other window) and stays above the other
// windows. A run's dialogs that the run waits in use it, so the main window's Stop can be pressed
// while they are open.
void ReleaseFromOwner(QDialog& dialog);
// Moves the dialog, at its present size, to the centre of the window.
void CentreOnWindow(QDialog& dialog, const QWidget* window);
