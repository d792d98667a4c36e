#pragma once
// The virtual backgrounds of the scene collection.

#include <QString>
#include <QStringList>

// TODO(VTOVirtualBgManager): clearMotionOnSources by source name, with the main window's notifications.
class VTOVirtualBgManager {
public:
	// Sources showing a motion background (private "background_select_type"
	// 3) whose "ui_motion_id" is listed, or named sourceName, go back to
	// type 1 without a motion.
	static void resetInvalidMotion(const QStringList &motionIds, const QString &sourceName);
	// Removed backgrounds (itemId and itemIds) leave every source that
	// shows one; nothing happens before the main window exists.
	static void motionResourcesRemoved(const QString &itemId, const QStringList &itemIds);
	// isSourceUsed becomes true when a background template source shows
	// itemId; isVbUsed is never written.
	static void checkResourceUsed(const QString &itemId, bool &isVbUsed, bool &isSourceUsed);
};
