#include "source-type-names.hpp"

#include <obs.h>

QString source_icon_type_name(const char *sourceId)
{
	if (!sourceId)
		return QStringLiteral("unknown");
	const QString id = QString::fromUtf8(sourceId);
	if (id == QLatin1String("scene") || id == QLatin1String("group"))
		return id;
	switch (static_cast<long long>(obs_source_get_icon_type(sourceId))) {
	case 1:
		return QStringLiteral("image");
	case 2:
		return QStringLiteral("colorPanel");
	case 3:
		return QStringLiteral("imageSlide");
	case 4:
		return QStringLiteral("audioCaptureDevice");
	case 5:
		return QStringLiteral("audioOutputCaptureDevice");
	case 6:
		return QStringLiteral("monitorWhole");
	case 7:
		return QStringLiteral("window");
	case 8:
		return QStringLiteral("game");
	case 9:
		return QStringLiteral("videoCaptureDevice");
	case 10:
		return QStringLiteral("text");
	case 11:
		return QStringLiteral("video");
	case 12:
		return QStringLiteral("web");
	case 950992897:
		return QStringLiteral("bgm");
	case 950992898:
		return QString::fromUtf8("NDI\u2122 Source");
	case 950992899:
		return QStringLiteral("Text Template");
	case 950992900:
		return QStringLiteral("VELTO Chat");
	case 950992901:
		return QStringLiteral("monitorPart");
	case 950992903:
		return QStringLiteral("Audio Visualizer");
	case 950992904:
		return QStringLiteral("Background Template");
	case 950992905:
		return QStringLiteral("veltoMobile");
	case 950992907:
		return QStringLiteral("timer");
	case 950992910:
		return QStringLiteral("Viewer Count");
	case 950992911:
		return QStringLiteral("Decklink Input");
	case 950992912:
		return QStringLiteral("veltoLens");
	case 950992914:
		return QStringLiteral("chatv2");
	case 950992915:
		return QStringLiteral("veltoZibboSponsor");
	default:
		return id;
	}
}
