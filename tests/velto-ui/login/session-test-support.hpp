#pragma once
// The session tests' fixture: the login environment with the user cache in
// the test's data folder, an empty session, the alerts answered and kept,
// and the gateway stub beside the fake back end.

#include "login-test-support.hpp"
#include "session-gateway-stub.hpp"

#include "velto-login/VTOLoginDataHandler.h"

#include <host-api/alert-sink.h>

#include <QJsonObject>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QVariant>

#include <memory>

// Reaches the handler's private parts for the tests.
struct VTOLoginDataHandlerTestAccess {
	// A handler built as the accessor builds its one.
	static std::unique_ptr<VTOLoginDataHandler> make();
	// requestPrivacy and a wait for the loop it ends (bounded).
	static bool requestPrivacy(VTOLoginDataHandler *handler, const QString &url, const QByteArray &body,
				   const QVariant &cookies);
};

namespace login_test {

// The user cache below the test's data folder.
QString userCachePath();
QJsonObject userCacheOnDisk();
int fileMode(const QString &path);
// Writes the user cache and has the store read it.
void storeSession(const QJsonObject &record);
QVariant cookieList(std::initializer_list<std::pair<const char *, const char *>> cookies);
// The whole journal of the test as text.
std::string journalText();
// An info record with this message.
void logMarker(const char *message);

class SessionTest : public LoginTest {
protected:
	void SetUp() override;
	void TearDown() override;

	// The gateway is the stub (signed with the back end's test key).
	void useStub(int timeoutMs = 5000);
	// The gateway is the fake back end.
	void useBackend(int timeoutMs = 5000);

	VTOLoginDataHandler *handler() const { return VTOLoginDataHandler::instance(); }

	std::unique_ptr<GatewayStub> stub;
	QList<vto::alerts::AlertRequest> alerts;
};

} // namespace login_test
