// Giving up a live whose stream could not start or stopped with an error:
// the abort texts, the failed-live report and the end step.

#include "VTOPlatformApi.h"

#include "log/log-wrappers.hpp"
#include "main/analytics-report.hpp"
#include "velto/VTOPlatformVelto.h"

namespace {

// Turns a numeric kind and a map of details into the texts that say why a live was given up, and
// reports them. Reasons and details have separate numberings: some detail kinds borrow a reason
// text, others are built from the request's URL, status code or JSON. sendLiveAbortAnalog takes
// finished texts, sends the failed-live report and then logs the abort, once for the live and once
// for each active platform that takes part.
constexpr const char *k_module = "PlatformService";

// The cases are libobs's negative OBS_OUTPUT_* codes. Any other value, 0 included, gives a null
// string.
QString abort_error_name(int code)
{
	switch (code) {
	case -1:
		return QStringLiteral("OBS_OUTPUT_BAD_PATH");
	case -2:
		return QStringLiteral("OBS_OUTPUT_CONNECT_FAILED");
	case -3:
		return QStringLiteral("OBS_OUTPUT_INVALID_STREAM");
	case -4:
		return QStringLiteral("OBS_OUTPUT_ERROR");
	case -5:
		return QStringLiteral("OBS_OUTPUT_DISCONNECTED");
	case -6:
		return QStringLiteral("OBS_OUTPUT_UNSUPPORTED");
	case -7:
		return QStringLiteral("OBS_OUTPUT_NO_SPACE");
	case -8:
		return QStringLiteral("OBS_OUTPUT_ENCODE_ERROR");
	case -9:
		return QStringLiteral("OBS_OUTPUT_HDR_DISABLED");
	default:
		return {};
	}
}

} // namespace

// Only kind 6 reads info. An unknown kind gives a null string.
QString VTOPlatformApi::getLiveAbortReason(int kind, const QVariantMap &info) const
{
	switch (kind) {
	case 0:
		return QStringLiteral("live abort because live start call api error");
	case 1:
		return QStringLiteral("live abort because live direct start call api error");
	case 2:
		return QStringLiteral("live abort because duplicated streaming active");
	case 3:
		return QStringLiteral("live abort because disabled output ref");
	case 4:
		return QStringLiteral("live abort because start setup push streaming failed");
	case 5:
		return QStringLiteral("live abort because start prepare push streaming failed");
	case 6:
		// An absent errorCode reads as 0; with -4 the text ends in "code:-4".
		return QStringLiteral("live abort because obs error code:%1").arg(info.value("errorCode").toInt());
	case 7:
		return QStringLiteral("live abort because mqtt LIVE_FINISHED_BY_PLATFORM");
	case 8:
		return QStringLiteral("live abort because mqtt REQUEST_BROADCAST_END");
	case 9:
		return QStringLiteral("live abort because mqtt SIMULCAST_UNSTABLE");
	default:
		return {};
	}
}

// These kinds are not those of getLiveAbortReason: 3 means a JSON answer here, but a disabled
// output there.
QString VTOPlatformApi::getLiveAbortDetail(int kind, const QVariantMap &info) const
{
	// Read for every kind, though only some use them; absent entries become an empty string and 0.
	const QString url = info.value("requestURL").toString();
	const int status = info.value("statusCode").toInt();
	switch (kind) {
	case 0:
		return QStringLiteral("%1 response data is not json object, statusCode is %2").arg(url).arg(status);
	case 1:
		return QStringLiteral("%1 request failed, statusCode is %2, errorCode is %3")
			.arg(url)
			.arg(status)
			.arg(info.value("errorCode").toInt());
	case 2:
		return QStringLiteral("%1 request 15s timeout, statusCode is %2").arg(url).arg(status);
	case 3:
		// Both values go into one arg call, which fills the places in a single pass, so a "%1"
		// inside the JSON is not taken for a place.
		return QStringLiteral("%1 response json is %2")
			.arg(url, QString::fromUtf8(info.value("jsonText").toByteArray()));
	case 4:
	case 5:
	case 6:
	case 7:
		// Detail kinds 4 to 7 map to reasons 2 to 5: kind 5 gives reason 3, "live abort because
		// disabled output ref".
		return getLiveAbortReason(kind - 2, info);
	case 8:
		return getOutputErrorText(info);
	case 9:
	case 10:
		return QStringLiteral("videoSeq is %1 , reason json is %2")
			.arg(QString::fromStdString(VTOPlatformVelto::instance()->getVideoSeqsText()),
			     QString::fromUtf8(info.value("jsonText").toByteArray()));
	case 11:
		// Reason 9 is fixed text, so info has no effect on this kind.
		return QStringLiteral("videoSeq is %1 , %2")
			.arg(QString::fromStdString(VTOPlatformVelto::instance()->getVideoSeqsText()),
			     getLiveAbortReason(9, info));
	default:
		return {};
	}
}

QString VTOPlatformApi::getOutputErrorText(const QVariantMap &info) const
{
	// An unknown code keeps the text, with no name.
	const QString name = abort_error_name(info.value("errorCode").toInt());
	// With code -5 and two platforms A and B: "[A,B] receive obs error code string is
	// OBS_OUTPUT_DISCONNECTED".
	return QStringLiteral("[%1] receive obs error code string is %2").arg(getLivePlatformNames(), name);
}

QString VTOPlatformApi::getLivePlatformNames() const
{
	QStringList names;
	// Active platforms that do not take part are left out; if none does, the result is empty.
	for (const VTOPlatformBase *platform : getActivePlatforms())
		if (platform->takesPart)
			names << platform_display_name(platform->getServiceType());
	return names.join(QLatin1Char(','));
}

void VTOPlatformApi::sendLiveAbortAnalog(const QString &reason, const QString &detail, int code)
{
	// The report gets only detail and code; reason appears in the log entry below.
	sendLiveAnalog(false, detail, code);
	const std::string seqs = VTOPlatformVelto::instance()->getVideoSeqsText();
	// Named locals keep the UTF-8 bytes alive while the log call uses their constData() pointers.
	const QByteArray reasonText = reason.toUtf8();
	const QByteArray detailText = detail.toUtf8();
	log_live_abort(false, VTO_LOG_WARN, k_module, "LiveStatus", seqs.c_str(), reasonText.constData(), __FILE__,
		       __LINE__, "%s", detailText.constData());
	for (const VTOPlatformBase *platform : getActivePlatforms()) {
		// The same filter as in getLivePlatformNames, so both name the same platforms.
		if (!platform->takesPart)
			continue;
		const QByteArray name = platform_display_name(platform->getServiceType()).toUtf8();
		log_ex(false, VTO_LOG_WARN, k_module, __FILE__, __LINE__,
		       {{"liveAbortService", name.constData()}, {"liveAbortType", detailText.constData()}},
		       "%s abort living.", name.constData());
	}
}
