#pragma once
// The cloud B2B client and platform against the fake partner service,
// without the engine: the platform core and the channel store of the live
// fixture, the user's login session and cloud-platform tokens, the settings
// pointing the gateway at the fake, a clock the case sets, and the alert sink.

#include "fake-zrb2b.h"
#include "journal-records.hpp"
#include "live-fixture.hpp"
#include "shipped-texts.hpp"

#include "VTOPlatformApi/zrb2b/VTOPlatformZRB2B.h"

#include <host-api/alert-sink.h>

#include <QDialogButtonBox>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace zrb2b_test {

inline constexpr const char *k_uuid = "{zrb2b-first}";
inline constexpr const char *k_service_id = "svc-acme-7";
inline constexpr const char *k_channel_id = "zch-main-11";
inline const QByteArray k_gateway_key = "zrb2b-gateway-key-6160";
inline const QByteArray k_session_cookie = "QUIB_SES=ses-of-the-b2b-user-88";
// The clock the cases run at.
inline constexpr qint64 k_now = 1'900'000'000;

class Zrb2bTest : public live_test::LiveTest {
protected:
	void SetUp() override;
	void TearDown() override;

	// Tokens as the login left them, expiring secondsLeft after k_now.
	void setTokens(const QString &access, const QString &refresh, qint64 secondsLeft);
	// The channel's record in the store and its platform, active.
	VTOPlatformZRB2B *seed(const QString &uuid, const QString &channelId, const QString &nickName);
	// Runs a step and waits for its one answer; empty when none came.
	std::optional<bool> step(const std::function<void(const VTOPlatformZRB2B::FinishedCallback &)> &run);
	QList<QVariantMap> refresh(VTOPlatformZRB2B *platform, const QVariantMap &source);
	static bool drainMainThread();

	vto::test::ShippedTexts texts;
	vto::services::FakeZrb2b fake{k_gateway_key, k_session_cookie, QString::fromLatin1(k_service_id)};
	QString settingsPath;
	VTOPlatformZRB2B *platform = nullptr;
	std::vector<vto::alerts::AlertRequest> shownAlerts;
	int alertAnswer = int(QDialogButtonBox::Ok);
};

} // namespace zrb2b_test
