// Broadcasts and schedules: read, start, edit, end, list; notices and pushes.

#include "VTOTorvuShoppingLIVEAPI.h"

#include "VTOPlatformTorvuShoppingLIVE.h"
#include "VTOTorvuShoppingLIVEAPI-common.h"

#include "log/log-wrappers.hpp"

#include <host-api/net-url-values.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/webfetch.h>

#include <QJsonArray>

using namespace torvushopping;
using API = VTOTorvuShoppingLIVEAPI;

namespace {

using vto::service::pathSegment;

API::Url pathUrl(const QString &path)
{
	// The second member stays empty here. The product lookup by numbers is the one that fills it,
	// with a masked form of its address.
	return API::Url{serviceUrl(path), QString()};
}

API::ApiProperties silentMap()
{
	// The VTOAllTypes key makes the setting cover every kind of failure, where
	// sendPushNotification silences VTOFailed alone. Token expiry is not mentioned, so its
	// handling stays at the default.
	return {{VTOAllTypes, QVariantMap{{QLatin1String(ApiPropertyShowAlert), false}}}};
}

API::ApiProperties fullySilentMap()
{
	// Besides the alert, this map also turns off the handling of an expired token, so a background
	// call that uses it leaves both to its caller.
	return {{VTOAllTypes, QVariantMap{{QLatin1String(ApiPropertyShowAlert), false},
					  {QLatin1String(ApiPropertyHandleTokenExpire), false}}}};
}

const QObject *receiverOrPlatform(const QObject *receiver, const API::Platform *platform)
{
	// With no receiver given, the platform takes its place, so the callbacks are tied to the
	// platform's lifetime. The result is null only if both are null.
	return receiver ? receiver : static_cast<const QObject *>(platform);
}

// A reply read as an Info, handed on with the kind and body of a failure.
template<class Info, class Callback> auto answered_with(const Callback &callback)
{
	// The callback is captured by copy because the reply arrives after the calling method has
	// returned. A document that is not a JSON object reads as an empty one, so Info is then built
	// from no keys and still reported as VTOSuccess.
	return [callback](const QJsonDocument &document) {
		if (callback)
			callback(VTOSuccess, Info(document.object()), QByteArray());
	};
}

template<class Info, class Callback> auto failed_with(const Callback &callback)
{
	// The caller gets a default Info with the failure's kind and the untouched reply body, from
	// which getErrorCodeMessage can read the service's code and message.
	return [callback](VTOAPITorvuShoppingType kind, const QByteArray &reply) {
		if (callback)
			callback(kind, Info(), reply);
	};
}

QString livingId(const API::Platform *platform)
{
	// A null platform gives an empty id. The callers do not stop on that; they build their path
	// with an empty segment.
	return platform ? platform->livingInfo().id : QString();
}

} // namespace

void VTOTorvuShoppingLIVEAPI::getLivingInfo(Platform *platform, const QString &id, bool silentFailure,
					    const LivingInfoCallback &callback, const QObject *receiver,
					    const ReceiverCheck &receiverCheck)
{
	// The id passes through pathSegment before it fills the marker. The width 0 and the blank fill
	// character mean that no padding is added.
	const QString path = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_GET_LIVING_INFO_ACT().arg(pathSegment(id), 0,
												    QLatin1Char(' '));
	getJson(
		platform, pathUrl(path), VTOGetLivingInfo,
		[callback](const QJsonDocument &document) {
			if (callback)
				callback(VTOSuccess, TorvuShoppingLivingInfo(document.object()));
		},
		[callback](VTOAPITorvuShoppingType kind, const QByteArray &) {
			// This callback has no parameter for the reply body, so a failure hands on only its
			// kind.
			if (callback)
				callback(kind, TorvuShoppingLivingInfo());
		},
		receiverOrPlatform(receiver, platform), receiverCheck, {}, {}, true,
		silentFailure ? silentMap() : ApiProperties(), false);
}

void VTOTorvuShoppingLIVEAPI::getLivingInfo(Platform *platform, bool silentFailure, const LivingInfoCallback &callback,
					    const QObject *receiver, const ReceiverCheck &receiverCheck)
{
	// The id is read from the platform now, so a broadcast change after this call does not alter
	// the request already made.
	getLivingInfo(platform, livingId(platform), silentFailure, callback, receiver, receiverCheck);
}

void VTOTorvuShoppingLIVEAPI::createNowLiving(Platform *platform, const QJsonObject &body,
					      const CreateLivingCallback &callback, const QObject *receiver,
					      const ReceiverCheck &receiverCheck)
{
	// The receiver is passed on as given, without the fall back to the platform that getLivingInfo
	// uses. A caller that wants its callbacks tied to an object has to name one.
	postJson(platform, pathUrl(VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_CREATE_NOW_LIVING_ACT()), body,
		 VTOCreateNowLiving, answered_with<TorvuShoppingLivingInfo>(callback),
		 failed_with<TorvuShoppingLivingInfo>(callback), receiver, receiverCheck, {}, {});
}

void VTOTorvuShoppingLIVEAPI::createScheduleLiving(Platform *platform, const QString &scheduleId,
						   const CreateLivingCallback &callback, const QObject *receiver,
						   const ReceiverCheck &receiverCheck)
{
	const QString path = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_CREATE_SCHEDULE_LIVING_ACT().arg(
		pathSegment(scheduleId), 0, QLatin1Char(' '));
	// The path alone says which schedule to start; there is no body argument as in
	// createNowLiving. The reply is read as the same TorvuShoppingLivingInfo, so a caller can
	// treat both ways of starting alike.
	customJson(platform, pathUrl(path), VTOCreateScheduleLiving, answered_with<TorvuShoppingLivingInfo>(callback),
		   failed_with<TorvuShoppingLivingInfo>(callback), receiver, receiverCheck, {}, false);
}

void VTOTorvuShoppingLIVEAPI::updateNowLiving(Platform *platform, const QString &id, const QJsonObject &body,
					      const UpdateLivingCallback &callback, const QObject *receiver,
					      const ReceiverCheck &receiverCheck)
{
	// updateScheduleInfo uses this same path constant. The two differ in the request type and in
	// what they take from the reply.
	const QString path = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_UPDATE_LIVING_ACT().arg(pathSegment(id), 0,
												  QLatin1Char(' '));
	putJson(
		platform, pathUrl(path), body, VTOUpdateNowLiving,
		[callback](const QJsonDocument &) {
			// The content of a successful reply is ignored and an empty body handed on, so a
			// caller that needs the new state must read it again with getLivingInfo.
			if (callback)
				callback(VTOSuccess, QByteArray());
		},
		[callback](VTOAPITorvuShoppingType kind, const QByteArray &reply) {
			if (callback)
				callback(kind, reply);
		},
		receiver, receiverCheck, {}, {});
}

void VTOTorvuShoppingLIVEAPI::updateScheduleInfo(Platform *platform, const QString &scheduleId, const QJsonObject &body,
						 const UpdateScheduleCallback &callback, const QObject *receiver,
						 const ReceiverCheck &receiverCheck)
{
	const QString path = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_UPDATE_LIVING_ACT().arg(
		pathSegment(scheduleId), 0, QLatin1Char(' '));
	// Unlike updateNowLiving, the reply is read here, and the caller gets the schedule as the
	// service returned it.
	putJson(platform, pathUrl(path), body, VTOUpdateScheduleLiving, answered_with<ScheduleInfo>(callback),
		failed_with<ScheduleInfo>(callback), receiver, receiverCheck, {}, {});
}

void VTOTorvuShoppingLIVEAPI::stopLiving(const Platform *platform, bool isReal,
					 const std::function<void(bool)> &callback, const QObject *receiver,
					 const ReceiverCheck &receiverCheck)
{
	// Each arg call fills the lowest-numbered marker still open, so the id must come before the
	// flag. For id 123 and isReal true, 123 fills the first marker and 1 the second.
	const QString path = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_STOP_LIVING_ACT()
				     .arg(pathSegment(livingId(platform)), 0, QLatin1Char(' '))
				     .arg(QString::number(isReal ? 1 : 0), 0, QLatin1Char(' '));
	// This request is put together by hand instead of through the JSON helpers. Because the
	// default headers are excluded, the token, device, routing and user agent headers all have to
	// be added below.
	vto::http::Request request(vto::http::Request::ExcludeDefaultHeaders);
	request.method(QByteArrayLiteral("PATCH"));
	request.id(QString::fromLatin1(k_request_id));
	signUrl(request, serviceUrl(path));
	// A null platform gives an empty token and device id, and the request is still sent; the
	// service's answer then decides the result.
	addTokenHeaders(request, platform ? platform->getAccessToken() : QString(),
			platform ? platform->getDeviceId() : QString());
	addRoutingHeader(request);
	setUserAgent(request);
	request.withLog(QString());
	// The outcome shrinks to one bool, and the failure's status and body are dropped. frameCall
	// runs neither lambda once the receiver is gone or refused, so a caller must not count on the
	// callback always arriving.
	vto::service::send(request, frameCall(
					    receiver, receiverCheck,
					    [callback](const vto::http::Reply &) {
						    log_info(false, k_log_module, __FILE__, __LINE__,
							     "Torvu Shopping Live stop torvushopping living success");
						    if (callback)
							    callback(true);
					    },
					    [callback](int, const QByteArray &, QNetworkReply::NetworkError) {
						    log_info(false, k_log_module, __FILE__, __LINE__,
							     "Torvu Shopping Live stop torvushopping living failed");
						    if (callback)
							    callback(false);
					    },
					    vto::http::standardTimeout()));
}

void VTOTorvuShoppingLIVEAPI::getScheduleList(Platform *platform, int page, bool silentFailure,
					      const ScheduleListCallback &callback, const QObject *receiver,
					      const ReceiverCheck &receiverCheck)
{
	// The page size is fixed at 20 and only the page number varies.
	const QVariantMap params{{QStringLiteral("pageNum"), page}, {QStringLiteral("pageSize"), 20}};
	getJson(
		platform, pathUrl(VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_SCHEDULE_LIST_ACT()),
		silentFailure ? VTOGetScheduleListFilter : VTOGetScheduleList,
		[callback](const QJsonDocument &document) {
			// A reply without a "list" array gives an empty list and still counts as a success.
			const QJsonObject object = document.object();
			const QJsonArray list = object.value(QStringLiteral("list")).toArray();
			QList<ScheduleInfo> schedules;
			for (const QJsonValue &element : list) {
				const QJsonObject entry = element.toObject();
				// Entries whose presetting flag is missing or false are dropped, so a page of 20
				// can yield fewer schedules or none. An empty list therefore does not mean that
				// the last page was reached.
				if (json_bool_value(entry, QStringLiteral("presetting"), false))
					schedules.append(ScheduleInfo(entry));
			}
			// The page and totalCount are the service's own and count the entries before the
			// filter above, so they need not match the size of schedules.
			if (callback)
				callback(VTOSuccess, schedules, object.value(QStringLiteral("page")).toInt(0),
					 object.value(QStringLiteral("totalCount")).toInt(0), QByteArray());
		},
		[callback](VTOAPITorvuShoppingType kind, const QByteArray &reply) {
			// A failure reports page 0 and total 0, not the page asked for.
			if (callback)
				callback(kind, {}, 0, 0, reply);
		},
		receiverOrPlatform(receiver, platform), receiverCheck, {}, params, true,
		silentFailure ? fullySilentMap() : ApiProperties(), false);
}

void VTOTorvuShoppingLIVEAPI::sendNoticeRequest(Platform *platform, const QJsonObject &body, const QObject *receiver,
						const OkCallback &ok, const FailCallback &fail,
						const ReceiverCheck &receiverCheck)
{
	// The ok and fail callbacks go on unwrapped, so the caller reads the document and the failure
	// itself. With the fully silent map it also has to tell the user about a failure.
	postJson(platform, pathUrl(VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_SEND_NOTICE_ACT()), body,
		 VTOSendNoticeRequest, ok, fail, receiverOrPlatform(receiver, platform), receiverCheck, {},
		 fullySilentMap());
}

void VTOTorvuShoppingLIVEAPI::sendPushNotification(Platform *platform, const QObject *receiver, const OkCallback &ok,
						   const FailCallback &fail, const ReceiverCheck &receiverCheck)
{
	// The push is for the broadcast the platform holds at the moment of the call.
	const QString path = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_PSUH_NOTIFICATION_ACT().arg(
		pathSegment(livingId(platform)), 0, QLatin1Char(' '));
	// The caller offers its own Retry for a failed push; the frame's alert
	// would come first and leave the caller a failure already handled.
	const ApiProperties ownAlert{{VTOFailed, {{QLatin1String(ApiPropertyShowAlert), false}}}};
	getJson(platform, pathUrl(path), VTOSendPushNotification, ok, fail, receiverOrPlatform(receiver, platform),
		receiverCheck, {}, {{QStringLiteral("categoryType"), QStringLiteral("LIVE_ONAIR")}}, true, ownAlert,
		true);
}
