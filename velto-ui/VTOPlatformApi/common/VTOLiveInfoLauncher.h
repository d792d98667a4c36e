#pragma once
// Opens a channel's live-information dialog: by the record's platform
// display name, for one dialog type, or for a platform object the caller
// already has. Each dialog runs modally on the launcher's stack.

#include "VTOPlatformApi/VTOPlatformBase.h"

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <type_traits>

// The dialog for the record's "fix_platform_name" (exact case): its exec
// result, 0 when no dialog was shown.
int execLiveInfoDialog(const QVariantMap &record, QWidget *parent);
// The Twitch and the AfreecaTV dialog of a channel: its exec result, 0 when
// the channel has no platform object.
int execLiveInfoTwitch(const QString &uuid, const QVariantMap &record, QWidget *parent);
int execLiveInfoAfreecaTV(const QString &uuid, const QVariantMap &record, QWidget *parent);
// The launcher's Facebook row.
int execLiveInfoFacebook(const QString &uuid, const QVariantMap &record, QWidget *parent);

namespace vto::liveinfo {
// The channel's platform object (built or refreshed from the record);
// null when the platform core cannot build one.
VTOPlatformBase *platformForRecord(const QString &uuid, const QVariantMap &record);
// The main window when parent is null.
QWidget *parentOrMainWindow(QWidget *parent);
using DialogRunner = std::function<int(const QString &uuid, const QVariantMap &record, QWidget *parent)>;
// Tests: runs instead of the named row's dialog (exact name); empty restores it.
void setDialogRunnerForTesting(const QString &name, DialogRunner runner);
} // namespace vto::liveinfo

// Runs a dialog built from the platform, the platform's record when the
// dialog takes one, and the parent.
template<class Dialog> int execLiveInfoDialogOfPlatform(VTOPlatformBase *platform, QWidget *parent)
{
	if (!platform)
		return 0;
	if constexpr (std::is_constructible_v<Dialog, VTOPlatformBase *, const QVariantMap &, QWidget *>) {
		Dialog dialog(platform, platform->syncChannelInfo(), parent);
		return dialog.exec();
	} else {
		Dialog dialog(platform, parent);
		return dialog.exec();
	}
}

// One row of the launcher: the platform of the channel, then its dialog;
// 0 without a dialog when there is no platform.
template<class Dialog> int execLiveInfoDialogOfRow(const QString &uuid, const QVariantMap &record, QWidget *parent)
{
	VTOPlatformBase *platform = vto::liveinfo::platformForRecord(uuid, record);
	if (!platform)
		return 0;
	if constexpr (std::is_constructible_v<Dialog, VTOPlatformBase *, const QVariantMap &, QWidget *>) {
		Dialog dialog(platform, record, parent);
		return dialog.exec();
	} else {
		Dialog dialog(platform, parent);
		return dialog.exec();
	}
}
