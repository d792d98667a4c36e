#pragma once
// A request handed from the sending thread to the network thread.

#include "delivery.h"

#include "libwebfetch/reply.h"
#include "libwebfetch/request.h"

#include <QNetworkRequest>

#include <functional>
#include <memory>

namespace vto::http::detail {

struct PendingRequest {
	Request request;
	// Built on the sending thread, where the default headers factory is called.
	QNetworkRequest network;
	QString logText;
	std::unique_ptr<Delivery> delivery;
	// Runs on the network thread after the request's own callbacks were handed on.
	std::function<void(const Reply &)> afterDelivery;
};

} // namespace vto::http::detail
