#include "VTOBackgroundMusicView.h"

#include "log/log-wrappers.hpp"

#include <host-api/window-config.h>

VTOBackgroundMusicView::VTOBackgroundMusicView(QWidget *parent)
	: VTOSideBarDialogView(DialogInfo{298, 817, 5, WindowConfigEnum::BgmConfig}, parent)
{
	setObjectName(QStringLiteral("bgmView"));
}

void VTOBackgroundMusicView::OnMediaStateChanged(const QString &sourceName, obs_media_state state)
{
	log_info(false, "main/bgm", __FILE__, __LINE__, "media state of '%s' is %d; no play list to follow yet",
		 sourceName.toUtf8().constData(), int(state));
}

void VTOBackgroundMusicView::OnLoopStateChanged(const QString &sourceName)
{
	log_info(false, "main/bgm", __FILE__, __LINE__, "loop state of '%s' changed; no play list to follow yet",
		 sourceName.toUtf8().constData());
}

void VTOBackgroundMusicView::OnModeStateChanged(const QString &sourceName)
{
	log_info(false, "main/bgm", __FILE__, __LINE__, "play mode of '%s' changed; no play list to follow yet",
		 sourceName.toUtf8().constData());
}
