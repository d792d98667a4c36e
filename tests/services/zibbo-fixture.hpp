#pragma once
// ZIBBO's client and platform against the fake ZIBBO, without the engine:
// the platform core and the channel store of the live fixture, two signed-in
// ZIBBO channels with tokens of their own, the settings pointing the back
// end's API at the fake, the user's login session, and the alert sink.

#include "fake-zibbo.h"
#include "journal-records.hpp"
#include "live-fixture.hpp"

#include "VTOPlatformApi/zibbo/VTOPlatformZibbo.h"

#include <host-api/alert-sink.h>

#include <QDialogButtonBox>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace zibbo_test {

inline constexpr const char *k_first_uuid = "{zibbo-first}";
inline constexpr const char *k_second_uuid = "{zibbo-second}";
inline const QByteArray k_gateway_key = "zibbo-gateway-key-5150";
inline const QByteArray k_session_cookie = "QUIB_SES=ses-of-the-user-77";

vto::services::ZibboChannel first_channel();
vto::services::ZibboChannel second_channel();

class ZibboTest : public live_test::LiveTest {
protected:
	void SetUp() override;
	void TearDown() override;

	// The channel's record in the store and its platform, active.
	VTOPlatformZibbo *seed(const QString &uuid, const vto::services::ZibboChannel &channel);
	// Runs a step and waits for its one answer; empty when none came.
	std::optional<bool> step(const std::function<void(const VTOPlatformZibbo::StepCallback &)> &run);
	QList<QVariantMap> refresh(VTOPlatformZibbo *platform, const QVariantMap &source);
	// Every job queued on the main thread before this call has run.
	static bool drainMainThread();
	vto::services::ZibboSeenRequest last() const;

	vto::services::FakeZibbo zibbo{k_gateway_key, k_session_cookie};
	QString settingsPath;
	VTOPlatformZibbo *first = nullptr;
	VTOPlatformZibbo *second = nullptr;
	std::vector<vto::alerts::AlertRequest> shownAlerts;
	int alertAnswer = int(QDialogButtonBox::Ok);
};

} // namespace zibbo_test
