#include "libbasekit/network-state.h"

#include <QCoreApplication>
#include <QHostAddress>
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
	const QString host = url.host();
	if (host.isEmpty())
		return false;
	if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
		return true;
	const QHostAddress address(host);
	return !address.isNull() && address.isLoopback();
}

void NetworkState::reportAvailability(bool now)
{
	if (available.exchange(now) != now)
		emit stateChanged(now);
}

} // namespace vto
