#include "ResolutionGuidePage.h"

#include "log/log-wrappers.hpp"

namespace {

constexpr const char *k_module = "ResolutionGuide";
// Enough for a test to read; a long session does not pile them up.
constexpr int k_kept_requests = 64;

QList<ResolutionGuidePage::Request> &kept()
{
	static QList<ResolutionGuidePage::Request> list;
	return list;
}

void keep(ResolutionGuidePage::Request request)
{
	QList<ResolutionGuidePage::Request> &list = kept();
	if (list.size() >= k_kept_requests)
		list.removeFirst();
	list.append(std::move(request));
}

} // namespace

void ResolutionGuidePage::showResolutionGuideCloseAfterChange(QWidget *widget)
{
	const QByteArray controls =
		(widget ? widget->objectName() : QString()).toUtf8() + QByteArrayLiteral(" Resolution button ");
	vto_ui_step(false, k_module, controls.constData(), "Clicked", __FILE__, __LINE__);
	keep({QStringLiteral("showResolutionGuideCloseAfterChange"), widget, {}, {}, 0, false});
	log_info(false, k_module, __FILE__, __LINE__, "resolution guide requested; not available yet");
}

void ResolutionGuidePage::checkResolutionForChannel(QWidget *parent, const QString &uuid)
{
	keep({QStringLiteral("checkResolutionForChannel"), parent, uuid, {}, 0, false});
	log_info(false, k_module, __FILE__, __LINE__, "resolution check of a channel requested; not available yet");
}

void ResolutionGuidePage::checkResolutionForPlatform(QWidget *parent, const QString &platform, int dataType,
						     bool vertical)
{
	keep({QStringLiteral("checkResolutionForPlatform"), parent, {}, platform, dataType, vertical});
	log_info(false, k_module, __FILE__, __LINE__, "resolution check of %s requested; not available yet",
		 platform.toUtf8().constData());
}

QList<ResolutionGuidePage::Request> ResolutionGuidePage::requests()
{
	return kept();
}

void ResolutionGuidePage::clearRequests()
{
	kept().clear();
}
