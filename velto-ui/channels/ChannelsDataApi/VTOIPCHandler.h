#pragma once
// The process-wide registry of sub-process event handlers, keyed by the
// sub-process event value. The launcher's channel messages reach the channel
// commands through libmsgbus directly; this registry keeps the handlers the
// channels' start-up names for an event, for a reader still to come.

#include <QList>
#include <QMultiMap>
#include <QMutex>
#include <QObject>
#include <QVariantHash>

#include <functional>

class VTOIPCHandler : public QObject {
	Q_OBJECT
public:
	// (sub-process, event, parameter hash)
	using Handler = std::function<void(int subprocess, int event, const QVariantHash &parameters)>;

	// Made on the first call, from any thread.
	static VTOIPCHandler *instance();

	void addHandler(int event, const Handler &handler);
	// In the order added.
	QList<Handler> handlers(int event) const;

private:
	VTOIPCHandler() = default;

	mutable QMutex mutex;
	QMultiMap<int, Handler> registry;
};
