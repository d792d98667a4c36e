#pragma once
// The TORVU TV platform against the fake TORVU TV: the settings pointing
// every address at the fake, the case's cookies.ini as the token store, the
// alerts answered and counted, and a platform of the account's channel.

#include "fake-torvutv.h"

#include "VTOPlatformApi/torvutv/VTOPlatformTorvuTV.h"

#include <host-api/alert-sink.h>

#include <util/util.hpp>

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

// The frame is private to the class; the tests reach it here.
struct TorvuTVTestAccess {
	static void getJson(VTOPlatformTorvuTV *platform, const QUrl &url, VTOPlatformTorvuTV::ApiId apiId,
			    bool notifyExpired, bool showAlert, bool useDefaultErrName,
			    const VTOPlatformTorvuTV::JsonCallback &onOk,
			    const VTOPlatformTorvuTV::FailCallback &onFail, QObject *receiver = nullptr);
};

namespace torvutv_test {

// The cookie text of the account's channel record, one pair a line.
QString accountCookieText(const vto::services::FakeTorvuTV &fake);

class TorvuTVTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// A platform of the account's channel record, in the platform core's list.
	VTOPlatformTorvuTV *makePlatform(const QVariantMap &extra = {});
	// getAuth and its one answer.
	QList<QVariantMap> signIn(VTOPlatformTorvuTV *platform, bool clearLiveInfo = false);
	// The token section of cookies.ini as the file holds it now.
	QString savedValue(const char *key) const;
	QString cookiesPath() const;
	void saveToken(const QString &accessToken);

	vto::services::FakeTorvuTV fake;
	ConfigFile cookies;
	QList<vto::alerts::AlertRequest> alerts;
	QVariantMap source;
	QList<VTOPlatformTorvuTV *> platforms;
};

} // namespace torvutv_test
