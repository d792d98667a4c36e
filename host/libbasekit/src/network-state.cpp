#include "libbasekit/network-state.h"
#include "libbasekit/url-safety.h"

#include <QCoreApplication>
#include <QNetworkInformation>

namespace vto {

namespace {

bool reachable(QNetworkInformation::Reachability reachability)
{
	// Unknown: the service cannot tell, so nothing is held back.
	return reachability != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

NetworkState *NetworkState::instance()
{
	static NetworkState *const state = [] {
		auto *made = new NetworkState;
		// A worker that asked first may end; the object must not die with it.
		if (QCoreApplication *app = QCoreApplication::instance())
			made->moveToThread(app->thread());
		return made;
	}();
	return state;
}

NetworkState::NetworkState()
{
	if (!QCoreApplication::instance() || !QNetworkInformation::load(QNetworkInformation::Feature::Reachability))
		return;
	QNetworkInformation *information = QNetworkInformation::instance();
	if (!information)
		return;
	available.store(reachable(information->reachability()));
	connect(
		information, &QNetworkInformation::reachabilityChanged, this,
		[this](QNetworkInformation::Reachability reachability) { reportAvailability(reachable(reachability)); },
		Qt::DirectConnection);
}

bool NetworkState::isThisMachine(const QUrl &url)
{
	return vto_is_loopback_host(url.host());
}

void NetworkState::reportAvailability(bool now)
{
	if (available.exchange(now) != now)
		emit stateChanged(now);
}

} // namespace vto
