#pragma once
// The back end's banner list for the launch window: its address from the
// settings and the request signed with the banner key, so that the window
// only shows what it is handed.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class VTOLaunchBannerService {
public:
	using ListCallback = std::function<void(bool ok, const QByteArray &body)>;

	// The banner back end's address for the current environment; empty
	// when neither a banner host nor the gateway is configured.
	static QString requestUrl();
	// Asks for the list. done runs once: at once with ok false when no
	// address or key is configured, else on the main thread with the
	// answer, and not at all once receiver is gone.
	static void requestList(const QObject *receiver, const ListCallback &done);
};
