#include "source-icon-keys.hpp"

#include <obs.h>

#include <array>

QString source_icon_key_for_type(int type)
{
	if (type >= k_extended_icon_type_base)
		return extended_icon_key_for_type(type);
	switch (type) {
	case OBS_ICON_TYPE_IMAGE:
		return QStringLiteral("image");
	case OBS_ICON_TYPE_COLOR:
		return QStringLiteral("color");
	case OBS_ICON_TYPE_SLIDESHOW:
		return QStringLiteral("slideshow");
	case OBS_ICON_TYPE_AUDIO_INPUT:
		return QStringLiteral("audioinput");
	case OBS_ICON_TYPE_AUDIO_OUTPUT:
		return QStringLiteral("audiooutput");
	case OBS_ICON_TYPE_DESKTOP_CAPTURE:
		return QStringLiteral("monitor");
	case OBS_ICON_TYPE_WINDOW_CAPTURE:
		return QStringLiteral("window");
	case OBS_ICON_TYPE_GAME_CAPTURE:
		return QStringLiteral("game");
	case OBS_ICON_TYPE_CAMERA:
		return QStringLiteral("camera");
	case OBS_ICON_TYPE_TEXT:
		return QStringLiteral("text");
	case OBS_ICON_TYPE_MEDIA:
		return QStringLiteral("media");
	case OBS_ICON_TYPE_BROWSER:
		return QStringLiteral("browser");
	case OBS_ICON_TYPE_PROCESS_AUDIO_OUTPUT:
		return QStringLiteral("appAudio");
	default:
		return QStringLiteral("plugin");
	}
}

QString extended_icon_key_for_type(int type)
{
	// In type order from k_extended_icon_type_base.
	static constexpr std::array<const char *, 20> keys{
		"bgm",         "ndi",        "textmotion", "chat",         "monitor",
		"giphy",       "audiov",     "virtualbackground", "veltoMobile", "veltoSticker",
		"timer",       "obscamera",  "appAudio",   "viewercount",  "decklinkinput",
		"veltolens",   "spout2",     "chat",       "zibbosponsor", "capturecard",
	};
	const long long index = static_cast<long long>(type) - k_extended_icon_type_base;
	if (index < 0 || index >= static_cast<long long>(keys.size()))
		return QStringLiteral("plugin");
	return QString::fromLatin1(keys[static_cast<size_t>(index)]);
}
