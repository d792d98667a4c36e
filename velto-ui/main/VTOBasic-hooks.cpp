// Small hooks through which other parts reach the main window: the recordings
// folder, the status bar's encoding text and the
// settings dialog's Output page.

#include "VTOBasic.h"

#include "folder-opener.hpp"

#include "VTOBasicStatusBar.h"
#include "VTOMainView.h"

#include <util/config-file.h>

namespace {

QString profile_text(config_t *profile, const char *section, const char *name)
{
	const char *value = profile ? config_get_string(profile, section, name) : nullptr;
	return QString::fromUtf8(value ? value : "");
}

} // namespace

void VTOBasic::on_actionShowVideosFolder_triggered()
{
	config_t *profile = ProfileConfig();
	QString path;
	// Only the exact mode name is advanced here; anything else is the simple mode's folder.
	if (profile_text(profile, "Output", "Mode") == QLatin1String("Advanced"))
		path = profile_text(profile, "AdvOut",
				    profile_text(profile, "AdvOut", "RecType") == QLatin1String("Standard")
					    ? "RecFilePath"
					    : "FFFilePath");
	else
		path = profile_text(profile, "SimpleOutput", "FilePath");
	vto::showFolder(this, path);
}

void VTOBasic::showEncodingInStatusBar()
{
	VTOMainView *frame = getMainView();
	VTOBasicStatusBar *bar = frame ? frame->bottomStatusBar() : nullptr;
	config_t *profile = ProfileConfig();
	if (!bar || !profile)
		return;
	bar->setEncodingResolution(int(config_get_uint(profile, "Video", "OutputCX")),
				   int(config_get_uint(profile, "Video", "OutputCY")));
	uint32_t num = 0;
	uint32_t den = 0;
	GetConfiguredFPS(num, den);
	// Whole frames, rounded down: 30000/1001 is 29.
	bar->setEncodingText(QStringLiteral("%1fps").arg(den ? num / den : 0));
}

void VTOBasic::showOutputSettings()
{
	onPopupSettingView(QStringLiteral("Output"), QString());
}
