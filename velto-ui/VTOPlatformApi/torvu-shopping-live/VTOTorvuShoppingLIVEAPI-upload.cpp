// A broadcast's picture upload: an upload session from the live-commerce
// API, then the file posted to the image server the session names.

#include "VTOTorvuShoppingLIVEAPI.h"

#include "VTOPlatformTorvuShoppingLIVE.h"
#include "VTOTorvuShoppingLIVEAPI-common.h"

#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <libbasekit/url-safety.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/webfetch.h>

#include <QJsonObject>
#include <QXmlStreamReader>

using namespace torvushopping;
using Request = vto::http::Request;
using Reply = vto::http::Reply;

namespace {

// The text of the root's first direct child element named "url".
QString uploaded_path(const QByteArray &body)
{
	QXmlStreamReader xml(body);
	if (!xml.readNextStartElement())
		return {};
	while (xml.readNextStartElement()) {
		if (xml.name() == QLatin1String("url"))
			return xml.readElementText(QXmlStreamReader::IncludeChildElements);
		xml.skipCurrentElement();
	}
	return {};
}

} // namespace

void VTOTorvuShoppingLIVEAPI::uploadImage(Platform *platform, const QString &imagePath,
					  const UploadImageCallback &callback, const QObject *receiver,
					  const ReceiverCheck &receiverCheck)
{
	const QString broadcasterId = platform ? platform->userInfo().broadcasterId : QString();
	const QString path = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_GET_SEESION_KEY_ACT();
	const QString encodedId = vto::service::pathSegment(broadcasterId);
	Url url{serviceUrl(path.arg(encodedId, 0, QLatin1Char(' '))), QString()};
	url.logText = serviceUrl(path.arg(vto_masking_person_info(broadcasterId), 0, QLatin1Char(' ')))
			      .toString(QUrl::RemoveQuery);
	const QObject *stepReceiver = receiver ? receiver : static_cast<const QObject *>(platform);
	getJson(
		platform, url, VTOUpdateUserImage,
		[platform, imagePath, callback, receiver, receiverCheck](const QJsonDocument &document) {
			const QJsonObject object = document.object();
			const QString sessionKey = json_string_value(object, QStringLiteral("sessionKey"));
			const QJsonObject kavrin = object.value(QStringLiteral("kavrinInfo")).toObject();
			const QString uploaderDomain = kavrin.value(QStringLiteral("uploaderDomain")).toString();
			const QString deliveryDomain = kavrin.value(QStringLiteral("deliveryDomain")).toString();
			if (sessionKey.isEmpty() || uploaderDomain.isEmpty() || deliveryDomain.isEmpty()) {
				if (callback)
					callback(VTOFailed, QString(), QByteArray());
				return;
			}
			const QString uploadUrl =
				QStringLiteral("%1/%2/simpleUpload/0").arg(uploaderDomain, sessionKey);
			uploadLocalImage(platform, uploadUrl, deliveryDomain, imagePath, callback, receiver,
					 receiverCheck);
		},
		[callback](VTOAPITorvuShoppingType kind, const QByteArray &body) {
			if (callback)
				callback(kind, QString(), body);
		},
		stepReceiver, receiverCheck, {}, {}, true, {}, false);
}

void VTOTorvuShoppingLIVEAPI::uploadLocalImage(const Platform *platform, const QString &uploadUrl,
					       const QString &deliveryUrl, const QString &imagePath,
					       const UploadImageCallback &callback, const QObject *receiver,
					       const ReceiverCheck &receiverCheck)
{
	const QUrl address(uploadUrl, QUrl::StrictMode);
	// The session key is the path's second to last but one segment.
	QStringList parts = address.path().split(QLatin1Char('/'));
	if (parts.size() >= 3)
		parts[parts.size() - 3] = vto_masking_person_info(parts[parts.size() - 3]);
	QUrl masked = address;
	masked.setPath(parts.join(QLatin1Char('/')));
	const QByteArray maskedText = masked.toString(QUrl::RemoveQuery).toUtf8();
	log_info(false, k_log_module, __FILE__, __LINE__,
		 "Torvu Shopping LIVE upload image, uploadUrl: %s,deliveryUrl = %s", maskedText.constData(),
		 deliveryUrl.toUtf8().constData());
	// The address comes from the service's reply and gets the user's picture
	// and the session key: only https leaves the machine.
	if (!vto_is_safe_for_secrets(address)) {
		const QByteArray scheme = address.scheme().toUtf8();
		log_error(false, k_log_module, __FILE__, __LINE__,
			  "Torvu Shopping LIVE upload image refused: the uploader is no https address (scheme \"%s\")",
			  scheme.constData());
		vto::service::Call refused = frameCall(
			receiver, receiverCheck, {},
			[callback](int, const QByteArray &, QNetworkReply::NetworkError) {
				if (callback)
					callback(VTOFailed, QString(), QByteArray());
			},
			0);
		vto::service::failWithoutSending(refused, QNetworkReply::ProtocolUnknownError);
		return;
	}

	Request request;
	request.method(Request::Post);
	request.url(address);
	request.withLog(QString::fromUtf8(maskedText));
	setUserAgent(request);
	request.id(QString::fromLatin1(k_request_id));
	request.form(QStringLiteral("image"), imagePath, true);
	request.form(QStringLiteral("userId"), platform ? platform->userInfo().broadcasterId : QString(), false);
	const auto answered = [callback, deliveryUrl](const Reply &reply) {
		const QByteArray body = reply.data();
		const QString path = uploaded_path(body);
		if (!callback)
			return;
		if (path.isEmpty()) {
			callback(VTOFailed, QString(), body);
			return;
		}
		callback(VTOSuccess, QStringLiteral("%1/%2").arg(deliveryUrl, path), body);
	};
	const auto failed = [callback](int, const QByteArray &body, QNetworkReply::NetworkError) {
		log_error(false, k_log_module, __FILE__, __LINE__, "Torvu Shopping LIVE upload image failed");
		if (callback)
			callback(VTOFailed, QString(), body);
	};
	vto::service::send(request, frameCall(receiver, receiverCheck, answered, failed, vto::http::standardTimeout()));
}
