#pragma once
// The login tests' environment: a data folder of their own, the service
// settings written per test, the journal, and the local back end.

#include "journal-records.hpp"

#include <velto-backend/backend.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <string>

namespace login_test {

// Settings lines ("[backend]\nbase_url=..."), written and loaded.
void useSettings(const QByteArray &text);
// The UI language of global.ini (vto_velto_get_locale).
void setLanguage(const QString &locale);
// The per-user data folder of this test.
QString dataRoot();
int countMessages(const std::string &text);
bool hasMessage(const std::string &text);

class LoginTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;
	// Starts the back end; settings sign the gateway with gatewayKey and the
	// back end's own requests with pcKey.
	void startBackend(const QByteArray &gatewayKey, const QByteArray &pcKey, int timeoutMs = 15000);

	vto::backend::Backend backend;
};

} // namespace login_test
