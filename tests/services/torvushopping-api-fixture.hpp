#pragma once
// The live-commerce client against the fake service: the settings pointing
// the service's host at the fake with its own signing key and routing key,
// a platform whose token, cookie and device id the requests carry and which
// records what the client hands back, the alert sink and the journal.

#include "fake-torvushopping.h"

#include "VTOPlatformApi/torvu-shopping-live/VTOPlatformTorvuShoppingLIVE.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEAPI.h"

#include <host-api/alert-sink.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// The client's request frame, for the cases that drive it directly.
struct TorvuShoppingFrameAccess {
	using API = VTOTorvuShoppingLIVEAPI;
	static void get(API::Platform *platform, const QString &path, bool useToken, const API::OkCallback &ok,
			const API::FailCallback &fail, const QObject *receiver,
			const API::ApiProperties &properties = {},
			API::VTOAPITorvuShoppingUrlType type = API::VTOGetLivingInfo)
	{
		API::getJson(platform, API::Url{QUrl(API::getServiceUrl(path)), QString()}, type, ok, fail, receiver,
			     {}, {}, {}, useToken, properties, false);
	}
	static void remove(API::Platform *platform, const QString &path, const API::OkCallback &ok,
			   const API::FailCallback &fail, const QObject *receiver)
	{
		API::deleteJson(platform, API::Url{QUrl(API::getServiceUrl(path)), QString()}, API::VTONone, ok, fail,
				receiver, {}, {});
	}
};

namespace torvushopping_test {

inline const QByteArray k_key = "shop-gateway-key-2718";
inline const QByteArray k_routing_key = "rk-shop-3141";
inline const QString k_token = QStringLiteral("tok-of-the-broadcaster-a91c");
inline const QString k_cookie = QStringLiteral("KVID_SES=ses-of-the-account-55d0");

struct HandledError {
	VTOErrorHandler::RetData data;
	VTOAPITorvuShoppingType kind;
	VTOTorvuShoppingLIVEAPI::VTOAPITorvuShoppingUrlType urlType;
	VTOTorvuShoppingApiProperties properties;
};

// Records the token rotations and the error handler's calls, each also in
// the fixture's order of events.
class RecordingPlatform : public VTOPlatformTorvuShoppingLIVE {
public:
	RecordingPlatform(QVariantMap channel, std::vector<std::string> *events)
		: VTOPlatformTorvuShoppingLIVE(std::move(channel)), events(events)
	{
	}
	void onTokenRefreshed(const QString &token) override
	{
		refreshed << token;
		channelInfo.insert(QStringLiteral("access_token"), token);
	}
	void handleRequestError(const VTOErrorHandler::RetData &data, VTOAPITorvuShoppingType kind,
				VTOTorvuShoppingLIVEAPI::VTOAPITorvuShoppingUrlType urlType,
				const VTOTorvuShoppingApiProperties &properties) override
	{
		handled.push_back({data, kind, urlType, properties});
		events->push_back("handler");
	}
	void setLivingId(const QString &id) { m_livingInfo.id = id; }
	void setServiceId(const QString &id) { m_userInfo.serviceId = id; }

	QStringList refreshed;
	std::vector<HandledError> handled;
	std::vector<std::string> *events;
};

// What a frame call answered.
struct FrameOutcome {
	int oks = 0;
	int fails = 0;
	VTOAPITorvuShoppingType kind = VTOSuccess;
	QByteArray body;
	QJsonDocument document;
	bool done() const { return oks + fails > 0; }
};

class TorvuShoppingApiTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// A platform with the token and cookie given (empty: none).
	std::unique_ptr<RecordingPlatform> makePlatform(const QString &token = k_token,
							const QString &cookie = k_cookie);
	// ok and fail that fill the outcome and note "ok" or "fail" in events.
	VTOTorvuShoppingLIVEAPI::OkCallback okInto(const std::shared_ptr<FrameOutcome> &outcome);
	VTOTorvuShoppingLIVEAPI::FailCallback failInto(const std::shared_ptr<FrameOutcome> &outcome);
	static bool waitFor(const std::function<bool()> &done,
			    std::chrono::milliseconds timeout = std::chrono::seconds(10));
	// Every job queued on the main thread before this call has run.
	static bool drainMainThread();
	vto::services::TorvuShoppingSeenRequest lastRequest() const;
	QString url(const QString &path) const { return fake.baseUrl() + path; }

	vto::services::FakeTorvuShopping fake{k_key};
	QObject receiver;
	std::vector<std::string> events;
	std::vector<vto::alerts::AlertRequest> alerts;
	std::unique_ptr<RecordingPlatform> platform;
};

} // namespace torvushopping_test
