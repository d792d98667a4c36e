#pragma once
// The cloud-B2B tests' shared parts: the gateway paths of the default
// service settings, and the sign-in chain run to one of its callbacks.

#include "session-test-support.hpp"

#include <QString>

#include <optional>
#include <utility>

namespace b2b_test {

// Decoded paths, as the stub files its requests.
QString serviceIdPath(const QString &name);
QString authUrlPath(const QString &serviceId);
QString configPath(const QString &serviceId);
extern const QString k_join_path;

struct ChainOutcome {
	std::optional<QString> authUrl;
	std::optional<std::pair<int, int>> failure;
	int calls = 0;
};

// getZORPServiceId, waited for until a callback ran (bounded).
ChainOutcome runChain(const QString &serviceName);

} // namespace b2b_test
