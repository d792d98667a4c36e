/*
 * Lets a file drag in when HasSupportedAudioFile approves its URLs, then on the drop checks each
 * file by itself and emits the paths that remain.
 */
#include "VTOBgmDropFrame.h"

#include "music/VTOBgmSharedStore.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

VTOBgmDropFrame::VTOBgmDropFrame(QWidget *parent) : QFrame(parent)
{
	setAcceptDrops(true);
}

void VTOBgmDropFrame::dragEnterEvent(QDragEnterEvent *event)
{
	if (event->mimeData()->hasUrls() && HasSupportedAudioFile(event->mimeData()->urls()))
		event->acceptProposedAction();
	else
		event->ignore();
}

void VTOBgmDropFrame::dropEvent(QDropEvent *event)
{
	QStringList paths;
	for (const QUrl &url : event->mimeData()->urls()) {
		// Empty for a URL that is not a local file, which is then left out.
		const QString path = url.toLocalFile();
		if (!path.isEmpty() && QFileInfo::exists(path) && IsSupportedAudioFile(path))
			paths.append(path);
	}
	emit AudioFileDraggedIn(paths);
}
