/*
 * Supplies the pictures that stand for source types, by two separate routes. One goes from a
 * source id, through the engine's icon type, to a QIcon held as a member, which the setters fill
 * and the getters hand back. The other builds a resource path from the id and renders an SVG at
 * the requested size, so icons set through the members don't affect it.
 */
#include "window-basic-main.hpp"

#include "pixmap-load.hpp"
#include "source-icon-keys.hpp"

#include <libwidgetkit/VTOSvg.h>

#include <obs.h>

namespace {

// The %1 is filled by QString::arg with the icon key. For "scene", not selected, the path becomes
// ":/resource/images/add-source-view/icon-source-scene-normal.svg".
constexpr const char *k_picture_normal = ":/resource/images/add-source-view/icon-source-%1-normal.svg";
constexpr const char *k_picture_selected = ":/resource/images/add-source-view/icon-source-%1-select.svg";

} // namespace

QIcon OBSBasic::IconForSourceType(const char *id) const
{
	// Kept as an unsigned number so that values outside the cases below can still be passed on to
	// GetExtraSourceIcon.
	const uint32_t type = static_cast<uint32_t>(obs_source_get_icon_type(id));
	switch (type) {
	case OBS_ICON_TYPE_IMAGE:
		return imageIcon;
	case OBS_ICON_TYPE_COLOR:
		return colorIcon;
	case OBS_ICON_TYPE_SLIDESHOW:
		return slideshowIcon;
	case OBS_ICON_TYPE_AUDIO_INPUT:
		return audioInputIcon;
	case OBS_ICON_TYPE_AUDIO_OUTPUT:
		return audioOutputIcon;
	case OBS_ICON_TYPE_DESKTOP_CAPTURE:
		return desktopCapIcon;
	case OBS_ICON_TYPE_WINDOW_CAPTURE:
		return windowCapIcon;
	case OBS_ICON_TYPE_GAME_CAPTURE:
		return gameCapIcon;
	case OBS_ICON_TYPE_CAMERA:
		return cameraIcon;
	case OBS_ICON_TYPE_TEXT:
		return textIcon;
	case OBS_ICON_TYPE_MEDIA:
		return mediaIcon;
	case OBS_ICON_TYPE_BROWSER:
		return browserIcon;
	case OBS_ICON_TYPE_PROCESS_AUDIO_OUTPUT:
		return audioProcessOutputIcon;
	case OBS_ICON_TYPE_CUSTOM:
		return defaultIcon;
	default:
		break;
	}
	// Reached only by types without a case above. The hook's icon counts only when it returns
	// true; otherwise the default icon is used, the same one custom sources get.
	QIcon extra;
	if (GetExtraSourceIcon(extra, type))
		return extra;
	return defaultIcon;
}

// Knows no extra types: it leaves the icon untouched and returns false, which sends
// IconForSourceType to its default icon.
bool OBSBasic::GetExtraSourceIcon(QIcon &, uint32_t) const
{
	return false;
}

QPixmap OBSBasic::source_type_pixmap(const QString &id, bool selected, const QSize &size) const
{
	QString key;
	// These two ids serve as their own keys, without asking the engine for an icon type. Other ids
	// use the key of their type in lower case, as the resource file names need.
	if (id == QLatin1String("scene") || id == QLatin1String("group"))
		key = id;
	else
		key = source_icon_key_for_type(obs_source_get_icon_type(id.toUtf8().constData())).toLower();
	// The pictures are all SVG.
	QPixmap pixmap = vto_shared_paint_svg(
		QString::fromLatin1(selected ? k_picture_selected : k_picture_normal).arg(key), size);
	return pixmap;
}

QIcon OBSBasic::GetImageIcon() const
{
	return imageIcon;
}

QIcon OBSBasic::GetColorIcon() const
{
	return colorIcon;
}

QIcon OBSBasic::GetSlideshowIcon() const
{
	return slideshowIcon;
}

QIcon OBSBasic::GetAudioInputIcon() const
{
	return audioInputIcon;
}

QIcon OBSBasic::GetAudioOutputIcon() const
{
	return audioOutputIcon;
}

QIcon OBSBasic::GetDesktopCapIcon() const
{
	return desktopCapIcon;
}

QIcon OBSBasic::GetWindowCapIcon() const
{
	return windowCapIcon;
}

QIcon OBSBasic::GetGameCapIcon() const
{
	return gameCapIcon;
}

QIcon OBSBasic::GetCameraIcon() const
{
	return cameraIcon;
}

QIcon OBSBasic::GetTextIcon() const
{
	return textIcon;
}

QIcon OBSBasic::GetMediaIcon() const
{
	return mediaIcon;
}

QIcon OBSBasic::GetBrowserIcon() const
{
	return browserIcon;
}

// Group and scene icons are reached through their own getters; IconForSourceType has no case that
// returns them.
QIcon OBSBasic::GetGroupIcon() const
{
	return groupIcon;
}

QIcon OBSBasic::GetSceneIcon() const
{
	return sceneIcon;
}

QIcon OBSBasic::GetDefaultIcon() const
{
	return defaultIcon;
}

QIcon OBSBasic::GetAudioProcessOutputIcon() const
{
	return audioProcessOutputIcon;
}

// The setters only replace the stored icon. Getters return by value, so a QIcon fetched earlier
// keeps its old picture until the caller asks again.
void OBSBasic::SetImageIcon(const QIcon &icon)
{
	imageIcon = icon;
}

void OBSBasic::SetColorIcon(const QIcon &icon)
{
	colorIcon = icon;
}

void OBSBasic::SetSlideshowIcon(const QIcon &icon)
{
	slideshowIcon = icon;
}

void OBSBasic::SetAudioInputIcon(const QIcon &icon)
{
	audioInputIcon = icon;
}

void OBSBasic::SetAudioOutputIcon(const QIcon &icon)
{
	audioOutputIcon = icon;
}

void OBSBasic::SetDesktopCapIcon(const QIcon &icon)
{
	desktopCapIcon = icon;
}

void OBSBasic::SetWindowCapIcon(const QIcon &icon)
{
	windowCapIcon = icon;
}

void OBSBasic::SetGameCapIcon(const QIcon &icon)
{
	gameCapIcon = icon;
}

void OBSBasic::SetCameraIcon(const QIcon &icon)
{
	cameraIcon = icon;
}

void OBSBasic::SetTextIcon(const QIcon &icon)
{
	textIcon = icon;
}

void OBSBasic::SetMediaIcon(const QIcon &icon)
{
	mediaIcon = icon;
}

void OBSBasic::SetBrowserIcon(const QIcon &icon)
{
	browserIcon = icon;
}

void OBSBasic::SetGroupIcon(const QIcon &icon)
{
	groupIcon = icon;
}

void OBSBasic::SetSceneIcon(const QIcon &icon)
{
	sceneIcon = icon;
}

// This also changes what IconForSourceType returns for custom and unrecognised types.
void OBSBasic::SetDefaultIcon(const QIcon &icon)
{
	defaultIcon = icon;
}

void OBSBasic::SetAudioProcessOutputIcon(const QIcon &icon)
{
	audioProcessOutputIcon = icon;
}
