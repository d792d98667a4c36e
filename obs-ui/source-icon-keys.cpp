/*
 * Maps a numeric source type to the name of its picture. Numbers below the extended base go
 * through a switch over the libobs types, the others to a table indexed by their distance from the
 * base. Both lookups answer "plugin" for a number they do not know.
 */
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

// Position alone ties a number to its key: 950992901 is index 4, "monitor". An entry inserted in
// the middle would shift the keys of all later types, and the array size has to grow with the
// list.
QString extended_icon_key_for_type(int type)
{
	// In type order from k_extended_icon_type_base.
	static constexpr std::array<const char *, 20> keys{
		"bgm",               // 950992897
		"ndi",               // 950992898
		"textmotion",        // 950992899
		"chat",              // 950992900
		"monitor",           // 950992901
		"giphy",             // 950992902
		"audiov",            // 950992903
		"virtualbackground", // 950992904
		"veltoMobile",       // 950992905
		"veltoSticker",      // 950992906
		"timer",             // 950992907
		"obscamera",         // 950992908
		"appAudio",          // 950992909
		"viewercount",       // 950992910
		"decklinkinput",     // 950992911
		"veltolens",         // 950992912
		"spout2",            // 950992913
		"chat",              // 950992914
		"zibbosponsor",      // 950992915
		"capturecard",       // 950992916
	};
	// Widened first, because subtracting the base from a very negative int would overflow. The
	// last entry is index 19, so 950992917 gives 20 and falls back to "plugin".
	const long long index = static_cast<long long>(type) - k_extended_icon_type_base;
	if (index < 0 || index >= static_cast<long long>(keys.size()))
		return QStringLiteral("plugin");
	return QString::fromLatin1(keys[static_cast<size_t>(index)]);
}
