#pragma once
// The shopping-live platform against the fake service, without the engine's
// outputs: the platform core and the channel store of the live fixture, one
// signed-in shopping channel in the store, the case's cookies.ini as the
// secret store, the settings pointing the client at the fake, and the alert
// sink answering and keeping what it was asked.

#include "fake-torvushopping-live.h"
#include "live-fixture.hpp"

#include "VTOPlatformApi/torvu-shopping-live/VTOPlatformTorvuShoppingLIVE.h"

#include <host-api/alert-sink.h>

#include <util/util.hpp>

#include <QDialogButtonBox>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace shopping_test {

inline constexpr const char *k_uuid = "{shopping-first}";
inline constexpr const char *k_other_uuid = "{shopping-other}";
inline constexpr const char *k_token = "token-of-the-shop-3f9";

class ShoppingTest : public live_test::LiveTest {
protected:
	void SetUp() override;
	void TearDown() override;

	// The channel's record in the store and its platform, active.
	VTOPlatformTorvuShoppingLIVE *seed(const QString &uuid, const QString &token = QLatin1String(k_token));
	// A shopping schedule object as the service sends it.
	static QJsonObject schedule(const QString &id, const QString &title, const QString &image = {},
				    const QString &releaseLevel = QStringLiteral("REAL"));
	// The alert codes asked for, in order.
	QList<int> alertCodes() const;
	// Every job queued on the main thread before this call has run.
	static bool drainMainThread();

	vto::services::FakeShoppingLive fake;
	QString settingsPath;
	ConfigFile cookies;
	// Every check around login already passed: no terms or notice opens.
	ConfigFile shoppingConfig;
	VTOPlatformTorvuShoppingLIVE *platform = nullptr;
	std::vector<vto::alerts::AlertRequest> shownAlerts;
	int alertAnswer = int(QDialogButtonBox::Ok);
	// Runs inside the alert, as a modal loop would let other work run.
	std::function<void()> duringAlert;
};

} // namespace shopping_test
