#pragma once
// Keeps sources consistent with the virtual backgrounds that still exist.

#include <QString>
#include <QStringList>

class VTOVirtualBgManager {
public:
	VTOVirtualBgManager() = delete;

	// Removed backgrounds (itemId and itemIds) leave every source that
	// shows one; nothing happens before the main window exists.
	static void motionResourcesRemoved(const QString &itemId, const QStringList &itemIds);
	// Sources showing a background resource (private "background_select_type"
	// 3) whose "ui_motion_id" is listed, or named sourceName, go back to
	// their own background (type 1, no motion id).
	static void clearMotionOnSources(const QStringList &motionIds, const QString &sourceName);
	// isSourceUsed becomes true when a background template source shows
	// itemId; isVbUsed is never written.
	static void checkResourceUsed(const QString &itemId, bool &isVbUsed, bool &isSourceUsed);
};
