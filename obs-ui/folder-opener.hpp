#pragma once
// Folders the menus show (settings, recordings, the remote control's log)
// open in the desktop's file manager, through one opener that tests replace.
// Where the desktop has none, the user is told where the folder is.

#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <libbasekit/network-hosts.h>
#include <libwidgetkit/VTOAlertView.h>

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <functional>
#include <utility>

class QWidget;

namespace vto {

// Answers whether the folder (or the file within it) was shown.
using FolderOpener = std::function<bool(const QString &path)>;

inline FolderOpener &folderOpener()
{
	static FolderOpener current;
	return current;
}

// An empty opener puts the desktop's file manager back.
inline void setFolderOpener(FolderOpener opener)
{
	folderOpener() = std::move(opener);
}

// Shows folder, or file selected in its folder; when nothing could show it,
// an alert over parent names the folder, and false is returned.
inline bool showFolder(QWidget *parent, const QString &path)
{
	const QFileInfo info(path);
	const bool shown = folderOpener() ? folderOpener()(path)
					  : (info.isDir() ? vto_open_folder(path) : vto_show_file_in_folder(path));
	if (shown)
		return true;
	const QString folder = QDir::toNativeSeparators(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
	log_info(false, "common/folder-opener", __FILE__, __LINE__,
		 "no file manager showed the folder; its place is told");
	VTOAlertView::information(parent, lookup_text("Alert.Title"),
				  lookup_text(info.exists() ? "Folder.NotOpened" : "Folder.Missing").arg(folder));
	return false;
}

} // namespace vto
