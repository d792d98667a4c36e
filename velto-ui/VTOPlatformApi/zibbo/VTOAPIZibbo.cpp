/*
 * Builds and sends the signed requests for ZIBBO's channels, lives, categories and thumbnails.
 * Each request function first checks that the application is not exiting, then takes a framed
 * request from zibbo_request, sets the method, signs the address, adds a body or parameters and
 * sends. The frame comes from configDefaultRequest, which puts on the headers and hands the
 * callbacks, the time-out and the failure log to the shared service layer. Nothing is stored
 * between calls: ids and tokens are read from the platform or the passed data while the request is
 * built.
 */
#include "VTOAPIZibbo.h"

#include "VTOPlatformZibbo.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-wrappers.hpp"

#include <host-api/net-url-values.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/webfetch.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using namespace channel_data;

namespace {

constexpr const char *k_module = "Platform/Zibbo";
constexpr const char *k_zibbo_json_content_type = "application/json;charset=UTF-8";

using Request = vto::http::Request;
using Reply = vto::http::Reply;

// A header value that would end its line is not sent.
bool zibbo_header_safe(const QString &value)
{
	return !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'));
}

// Shared by create and update, so both send the same full set of fields. The live's id is not part
// of it: an update carries the id in its path, and a create has none yet.
QJsonObject zibbo_live_body(const VTOZibboLiveinfoData &data)
{
	return {{"title", data.title},
		{"liveCategory", data.categoryId},
		{"extraFields", QJsonObject{{"adult", data.adult},
					    {"paidPromotion", data.paidPromotion},
					    {"chatAvailableGroup", data.chatAvailableGroup},
					    {"clipActive", data.clipActive}}}};
}

// A null platform gives an empty id, so the address can still be built without a check in the
// callers.
QString zibbo_channel_id(const VTOPlatformZibbo *platform)
{
	return platform ? platform->getSubChannelId() : QString();
}

// The id of the live info the platform holds now. Update and the thumbnail calls take theirs from
// the data passed in instead.
QString zibbo_committed_live_id(const VTOPlatformZibbo *platform)
{
	return platform ? platform->getLiveInfo().liveId : QString();
}

// Base and path are joined as they are, so a path must begin with its own "/".
QUrl zibbo_url(const char *path)
{
	return QUrl(vto::service::backendApiBase() + QLatin1String(path));
}

// The id fills the path's "%1" only: a "%" in the base stays as it is.
QUrl zibbo_url(const char *pathPattern, const QString &id)
{
	return QUrl(vto::service::backendApiBase() +
		    QString::fromLatin1(pathPattern).arg(vto::service::pathSegment(id)));
}

// The request with its frame: signed address, method, frame settings.
Request zibbo_request(const QObject *receiver, const VTOPlatformZibbo *platform, const VTOAPIZibbo::OkCallback &ok,
		      const VTOAPIZibbo::FailCallback &fail, const char *label, bool json)
{
	// Address and method are still open when this returns; each caller sets them with method() and
	// zibbo_sign() before sending. Note the order below: configDefaultRequest takes the platform
	// before the receiver, the reverse of this function.
	Request request(Request::ExcludeDefaultHeaders);
	VTOAPIZibbo::configDefaultRequest(request, platform, receiver, ok, fail,
					  VTOAPIZibbo::requestName(label).toUtf8(), json);
	return request;
}

// Address and signature get the same url from one call, so the two cannot drift apart.
void zibbo_sign(Request &request, const QUrl &url)
{
	request.url(url).hmacUrl(url, VTONetUrlValues::VTO_PC_HMAC_KEY_ACT());
}

// When this is false the request functions return without calling ok or fail, so a caller must not
// count on an answer to end a waiting state during exit.
bool zibbo_may_send()
{
	return !vto_get_app_exiting();
}

} // namespace

namespace VTOAPIZibbo {

// For example, k_label_search becomes "ZIBBO Get /partner/torvu/service/zibbo/search/categories".
QString requestName(const char *label)
{
	return QStringLiteral("ZIBBO ") + QLatin1String(label);
}

void addCommonHeaders(Request &request, const VTOPlatformZibbo *platform)
{
	// The calling channel's own record: two ZIBBO channels never share a token.
	QVariantMap record;
	// The record is looked up by the channel's UUID; the platform's own copy serves only when that
	// lookup gives nothing.
	if (platform) {
		record = VTOChannelDataAPI::instance()->getChannelInfo(platform->getChannelUUID());
		if (record.isEmpty())
			record = platform->getChannelInfo();
	}
	// Reached with a null platform or when both sources are empty. Returning skips the headers
	// only: configDefaultRequest goes on with the frame.
	if (record.isEmpty()) {
		log_error(false, k_module, __FILE__, __LINE__, "zibbo get cookie failed, the channels info is empty");
		return;
	}
	const QString token = record.value(QStringLiteral("cookie")).toString();
	const QString session = QString::fromUtf8(VTOLoginUserInfo::instance()->getSessionCookie());
	// Both values are given to the log as secrets before the check and the sending, so this comes
	// ahead of any line that could be written about the request.
	vto_log_add_secret(token.toStdString());
	vto_log_add_secret(session.toStdString());
	// A line break in either value drops both, so the service does not get one without the other
	// for this reason.
	if (!zibbo_header_safe(token) || !zibbo_header_safe(session)) {
		log_error(false, k_module, __FILE__, __LINE__,
			  "the channel's token or the session cookie holds a line break; sent without them");
		return;
	}
	if (!session.isEmpty())
		request.cookie(session);
	request.rawHeader("X-velto-access-token", token.toUtf8());
}

void configDefaultRequest(Request &request, const VTOPlatformZibbo *platform, const QObject *receiver,
			  const OkCallback &ok, const FailCallback &fail, const QByteArray &requestName,
			  bool setJsonContentType)
{
	addCommonHeaders(request, platform);
	if (setJsonContentType)
		request.contentType(QString::fromLatin1(k_zibbo_json_content_type));
	vto::service::Call call;
	call.name = QString::fromUtf8(requestName);
	call.receiver = receiver;
	call.mainThread = true;
	call.owner = platform;
	call.ok = ok;
	call.fail = fail;
	// The lambda captures nothing and gets name and reply as arguments, so it can run long after
	// this function has returned.
	call.log = [](const QString &name, const Reply &reply) {
		logRequestFailed(name.toUtf8(), reply.statusCode(), reply.data());
	};
	// The general limit; uploadImage replaces it on the finished frame.
	call.timeoutMs = VELTO_NET_REQUEST_TIMEOUT();
	vto::service::frame(request, call);
}

void requestChannelList(const QObject *receiver, const VTOPlatformZibbo *platform, const OkCallback &ok,
			const FailCallback &fail)
{
	log_info(false, k_module, __FILE__, __LINE__, "requestChannelList start");
	if (!zibbo_may_send())
		return;
	Request request = zibbo_request(receiver, platform, ok, fail, k_label_channel_list, true);
	request.method(Request::Get);
	zibbo_sign(request, zibbo_url("/partner/torvu/service/zibbo/channel/list"));
	request.withLog(QString());
	vto::service::send(request);
}

// isChannel picks both the label and the address; the two choices must stay in step, or failure
// logs would name the wrong request.
void requestChannelOrLiveInfo(const QObject *receiver, bool isChannel, const VTOPlatformZibbo *platform,
			      const OkCallback &ok, const FailCallback &fail)
{
	if (!zibbo_may_send())
		return;
	Request request =
		zibbo_request(receiver, platform, ok, fail, isChannel ? k_label_channel_info : k_label_live_info, true);
	request.method(Request::Get);
	if (isChannel)
		zibbo_sign(request, zibbo_url("/partner/torvu/service/zibbo/channel/%1", zibbo_channel_id(platform)));
	else
		zibbo_sign(request,
			   zibbo_url("/partner/torvu/service/zibbo/live/%1", zibbo_committed_live_id(platform)));
	request.withLog(QString());
	vto::service::send(request);
}

void requestCreateLive(const QObject *receiver, const VTOZibboLiveinfoData &data, const VTOPlatformZibbo *platform,
		       const OkCallback &ok, const FailCallback &fail)
{
	log_info(false, k_module, __FILE__, __LINE__, "requestCreateLive start");
	if (!zibbo_may_send())
		return;
	Request request = zibbo_request(receiver, platform, ok, fail, k_label_create_live, true);
	request.method(Request::Post);
	// The id here is the channel's, since the live does not exist yet; the other live paths carry
	// the id of a live.
	zibbo_sign(request, zibbo_url("/partner/torvu/service/zibbo/%1/live", zibbo_channel_id(platform)));
	VTOAPICommon::maskingUrlKeys(request, {});
	request.body(zibbo_live_body(data));
	vto::service::send(request);
}

void requestUpdateLiveInfo(const QObject *receiver, const VTOZibboLiveinfoData &data, const VTOPlatformZibbo *platform,
			   const OkCallback &ok, const FailCallback &fail)
{
	if (!zibbo_may_send())
		return;
	Request request = zibbo_request(receiver, platform, ok, fail, k_label_update_live, true);
	request.method(Request::Put);
	// The id comes from the data being saved, so the caller must have filled data.liveId.
	zibbo_sign(request, zibbo_url("/partner/torvu/service/zibbo/live/%1", data.liveId));
	VTOAPICommon::maskingUrlKeys(request, {});
	request.body(zibbo_live_body(data));
	vto::service::send(request);
}

void requestSearchCategory(const QObject *receiver, const QString &keyword, const VTOPlatformZibbo *platform,
			   const OkCallback &ok, const FailCallback &fail)
{
	if (!zibbo_may_send())
		return;
	Request request = zibbo_request(receiver, platform, ok, fail, k_label_search, true);
	request.method(Request::Get);
	// The signature is made when the request goes, over the keyword too.
	zibbo_sign(request, zibbo_url("/partner/torvu/service/zibbo/search/categories"));
	request.urlParams({{QStringLiteral("keyword"), keyword}});
	request.withLog(QString());
	vto::service::send(request);
}

void uploadImage(const QObject *receiver, const VTOZibboLiveinfoData &data, const QString &imagePath,
		 const VTOPlatformZibbo *platform, const OkCallback &ok, const FailCallback &fail)
{
	log_info(false, k_module, __FILE__, __LINE__, "zibbo uploadImage start");
	if (!zibbo_may_send())
		return;
	// No JSON content type here: the body is a multipart form, whose content type has to name the
	// form's boundary.
	Request request = zibbo_request(receiver, platform, ok, fail, k_label_upload_image, false);
	request.method(Request::Post);
	zibbo_sign(request, zibbo_url("/partner/torvu/service/zibbo/live/%1/thumbnail", data.liveId));
	// Must follow zibbo_request, whose frame has already been given the general time-out; set
	// earlier, the longer-running upload would not keep its own value.
	request.timeout(VELTO_NET_DOWNLOAD_TIMEOUT());
	request.form(QStringLiteral("thumbnailFile"), imagePath, true);
	vto::service::send(request);
}

void deleteImage(const QObject *receiver, const VTOZibboLiveinfoData &data, const VTOPlatformZibbo *platform,
		 const OkCallback &ok, const FailCallback &fail)
{
	log_info(false, k_module, __FILE__, __LINE__, "zibbo delete start");
	if (!zibbo_may_send())
		return;
	// Nothing is sent as a body, so no content type is asked for.
	Request request = zibbo_request(receiver, platform, ok, fail, k_label_delete_image, false);
	request.method(Request::Delete);
	zibbo_sign(request, zibbo_url("/partner/torvu/service/zibbo/live/%1/thumbnail", data.liveId));
	vto::service::send(request);
}

// Serves as the log step of every frame built here. An empty name logs nothing, and a body that
// parseErrorBody cannot read gives the shorter line. The toUtf8() temporaries last until the end
// of the full call, which keeps their constData() pointers valid while the line is written.
void logRequestFailed(const QByteArray &requestName, int statusCode, const QByteArray &body)
{
	if (requestName.isEmpty())
		return;
	ErrorBody error;
	if (parseErrorBody(body, error))
		log_error(false, k_module, __FILE__, __LINE__,
			  "%s failed. statusCode:%i exception:%s \tmsg:%s \t subCode:%i", requestName.constData(),
			  statusCode, error.exception.toUtf8().constData(), error.message.toUtf8().constData(),
			  error.subCode);
	else
		log_error(false, k_module, __FILE__, __LINE__, "%s failed. with not object data.",
			  requestName.constData());
}

} // namespace VTOAPIZibbo
