#pragma once
// A batch of requests run together, with one callback once all have finished.

#include "libwebfetch/reply.h"
#include "libwebfetch/request.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace vto::http {

class Requests {
public:
	using ResultsCallback = std::function<void(const Replies &)>;

	Requests &add(const Request &request);
	int count() const;
	const QList<Request> &list() const;
	// Where results runs, as Request::receiver and Request::workInMainThread.
	Requests &receiver(QObject *receiver);
	Requests &workInMainThread();
	// The replies in the order the requests were added.
	Requests &results(ResultsCallback callback);

private:
	friend struct detail::RequestAccess;
	QList<Request> all;
	bool hasReceiver = false;
	QPointer<QObject> target;
	bool mainThread = false;
	ResultsCallback callback;
};

} // namespace vto::http
