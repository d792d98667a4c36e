/*
 * Builds the decoded paths under which the stub files answers and requests, and runs the sign-in
 * chain on the shared login handler until one of its callbacks fires.
 */
#include "b2b-test-support.hpp"

#include <harness/test-env.h>

#include <memory>

namespace b2b_test {

using namespace std::chrono_literals;

const QString k_join_path = "/velto_pc/velto-auth-api/auth/zorp/v1/joinLogin";

QString serviceIdPath(const QString &name)
{
	return "/velto_pc/velto-zorp-api/v1/services/names/" + name + "/id";
}

QString authUrlPath(const QString &serviceId)
{
	return "/velto_pc/velto-zorp-api/v1/services/" + serviceId + "/oauth";
}

QString configPath(const QString &serviceId)
{
	return "/velto_pc/velto-zorp-api/v1/services/" + serviceId + "/config";
}

ChainOutcome runChain(const QString &serviceName)
{
	// Shared with both callbacks, so one that runs after the wait has timed out still finds the
	// outcome alive.
	auto outcome = std::make_shared<ChainOutcome>();
	VTOLoginDataHandler::instance()->getZORPServiceId(
		serviceName,
		[outcome](const QString &url) {
			outcome->authUrl = url;
			++outcome->calls;
		},
		[outcome](int status, int subCode) {
			outcome->failure = std::make_pair(status, subCode);
			++outcome->calls;
		});
	EXPECT_TRUE(vto::test::waitUntil([outcome] { return outcome->calls > 0; }, 10s));
	return *outcome;
}

} // namespace b2b_test
