#pragma once
// The network thread's side: its access manager and the transfers running.

#include "pending-request.h"

#include <QObject>

#include <memory>
#include <vector>

class QNetworkAccessManager;

namespace vto::http::detail {

class Transfer;

class Engine : public QObject {
	Q_OBJECT

public:
	Engine();
	~Engine() override;

	void start(std::shared_ptr<PendingRequest> pending);
	void abortAll(bool includeNotAbortable);
	// Ends every transfer without callbacks and frees the access manager.
	void teardown();
	// Forgets the cookies the access manager kept from earlier replies.
	void clearCookies();

private:
	QNetworkAccessManager &manager();

	QNetworkAccessManager *accessManager = nullptr;
	std::vector<Transfer *> running;
};

} // namespace vto::http::detail
