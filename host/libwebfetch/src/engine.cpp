#include "engine.h"
#include "transfer.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>

#include <algorithm>

namespace vto::http::detail {

Engine::Engine() = default;

Engine::~Engine()
{
	teardown();
}

QNetworkAccessManager &Engine::manager()
{
	// Made here rather than in the constructor: it must belong to the network thread.
	if (!accessManager)
		accessManager = new QNetworkAccessManager(this);
	return *accessManager;
}

void Engine::start(std::shared_ptr<PendingRequest> pending)
{
	auto *transfer = new Transfer(std::move(pending), this);
	running.push_back(transfer);
	connect(transfer, &Transfer::done, this, [this](Transfer *finished) {
		std::erase(running, finished);
		finished->deleteLater();
	});
	transfer->start(manager());
}

void Engine::abortAll(bool includeNotAbortable)
{
	// Aborting finishes a transfer at once, which takes it off the list.
	const std::vector<Transfer *> snapshot = running;
	for (Transfer *transfer : snapshot)
		if (includeNotAbortable || transfer->isAbortable())
			transfer->cancel();
}

void Engine::clearCookies()
{
	if (accessManager)
		accessManager->setCookieJar(new QNetworkCookieJar);
}

void Engine::teardown()
{
	running.clear();
	// Finished ones waiting for deleteLater go too, before the replies they point to.
	for (Transfer *transfer : findChildren<Transfer *>(Qt::FindDirectChildrenOnly)) {
		transfer->drop();
		delete transfer;
	}
	delete accessManager;
	accessManager = nullptr;
}

} // namespace vto::http::detail
