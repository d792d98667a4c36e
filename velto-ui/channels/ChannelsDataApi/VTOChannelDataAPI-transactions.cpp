// The hold counter of running channel operations, the work queued for the
// end of a batch, and the records kept beside the channel map.

#include "VTOChannelDataAPI.h"

#include "ChannelCommands.h"
#include "ChannelExpiry.h"

#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"

#include <libbasekit/basekit.h>

#include <QCoreApplication>
#include <QPointer>

using namespace channel_data;
using namespace channel_transactions_keys;

namespace {

// A task's context travels as a guarded pointer: a context destroyed
// before the batch ends is seen as gone, not as a dangling address.
using ContextRef = vto::QObjectPtr<QObject>;

} // namespace

// Lets the guarded pointer be stored in a QVariant, which is how a task entry carries it.
Q_DECLARE_METATYPE(ContextRef)

void VTOChannelDataAPI::holdLocker()
{
	holdCounter.fetch_add(1);
}

void VTOChannelDataAPI::releaseLocker()
{
	// A release without a hold is the caller's fault: it must neither wait
	// for a permit nor push the count below zero.
	int held = holdCounter.load();
	// A failed exchange reloads held with the current count, so the test for zero is repeated
	// before each new try.
	do {
		if (held <= 0) {
			if (!releaseWithoutHoldLogged.exchange(true))
				log_warn(false, "Channel", __FILE__, __LINE__,
					 "channel locker released without a hold");
			return;
		}
	} while (!holdCounter.compare_exchange_weak(held, held - 1));
	// held is the count before the release: going from 2 to 1 is silent, from 1 to 0 announces
	// that no operation is left.
	if (held == 1)
		emit lockerReleased();
}

// Drops a hold like releaseLocker, but without the warning or the lockerReleased signal; the
// result tells whether there was one to take.
bool VTOChannelDataAPI::tryTakeBackHold()
{
	int held = holdCounter.load();
	do {
		if (held <= 0)
			return false;
	} while (!holdCounter.compare_exchange_weak(held, held - 1));
	return true;
}

// Reads opposite to its name: true means that no hold is left and the store is idle.
bool VTOChannelDataAPI::isLocked() const
{
	return holdCounter.load() == 0;
}

void VTOChannelDataAPI::addTaskToQueue(const QVariantMap &task)
{
	QMutexLocker locker(&transactionsMutex);
	// toList gives a copy, so the extended list has to be put back. The mutex covers both steps,
	// or two threads adding at once could lose a task.
	QVariantList queue = transactions.value(g_taskQueue).toList();
	queue.append(task);
	transactions.insert(g_taskQueue, queue);
}

// Queues a task without parameters or name, so taskCountByName does not find it.
void VTOChannelDataAPI::addTask(const TaskFun &task, QObject *context)
{
	QVariantMap entry;
	entry.insert(g_functions, QVariant::fromValue(task));
	entry.insert(g_context, QVariant::fromValue(ContextRef(context)));
	addTaskToQueue(entry);
}

void VTOChannelDataAPI::addTask(const TaskFun &task, const QVariant &parameters, QObject *context,
				const QString &taskName)
{
	QVariantMap entry;
	entry.insert(g_functions, QVariant::fromValue(task));
	entry.insert(g_context, QVariant::fromValue(ContextRef(context)));
	entry.insert(g_taskParameters, parameters);
	entry.insert(g_taskName, taskName);
	addTaskToQueue(entry);
}

void VTOChannelDataAPI::setTransactionsValue(const QString &key, const QVariant &value)
{
	QMutexLocker locker(&transactionsMutex);
	transactions.insert(key, value);
}

int VTOChannelDataAPI::getTransactionsCMDType() const
{
	QMutexLocker locker(&transactionsMutex);
	return transactions.value(g_CMDType, 0).toInt();
}

QVariant VTOChannelDataAPI::getTransactionsValue(const QString &key) const
{
	QMutexLocker locker(&transactionsMutex);
	return transactions.value(key);
}

int VTOChannelDataAPI::taskCountByName(const QString &taskName) const
{
	QMutexLocker locker(&transactionsMutex);
	int count = 0;
	for (const QVariant &task : transactions.value(g_taskQueue).toList()) {
		const QVariantMap map = task.toMap();
		// The contains test keeps unnamed tasks from matching an empty name.
		if (map.contains(g_taskName) && map.value(g_taskName).toString() == taskName)
			++count;
	}
	return count;
}

// Closes the batch: the queue is taken out and the values are cleared under the mutex, then the
// signal and the tasks run without it. A task may therefore queue new work, which waits for the
// next batch.
void VTOChannelDataAPI::endTransactions()
{
	log_info(false, "Channel", __FILE__, __LINE__, "end transactions");
	QVariantList queue;
	{
		QMutexLocker locker(&transactionsMutex);
		if (transactions.isEmpty()) {
			// Released early so that refreshViewerCount runs without the mutex.
			locker.unlock();
			refreshViewerCount();
			return;
		}
		queue = transactions.value(g_taskQueue).toList();
		transactions.clear();
	}
	// Sent before the tasks run. The values are already cleared, so a directly connected slot
	// reads a command type of 0.
	emit sigOperationChannelDone();
	log_info(false, "Channel", __FILE__, __LINE__, "Operation Channel Done");

	for (const QVariant &value : queue) {
		const QVariantMap task = value.toMap();
		const TaskFun function = task.value(g_functions).value<TaskFun>();
		if (!function)
			continue;
		const QVariant parameters = task.value(g_taskParameters);
		const QVariant contextValue = task.value(g_context);
		const ContextRef context = contextValue.value<ContextRef>();
		// Tells a task queued without a context, which runs here at once, from one whose context
		// has since been destroyed, which is skipped below.
		const bool hadContext = contextValue.isValid() && context.id() != 0;
		if (!hadContext || context.get() == this) {
			function(parameters);
			continue;
		}
		QObject *target = context.get();
		if (!target)
			continue;
		// Checked again on arrival: the context may go while the call waits.
		QMetaObject::invokeMethod(
			target,
			[context, function, parameters]() {
				if (context)
					function(parameters);
			},
			Qt::QueuedConnection);
	}
}

// ---- Side records -------------------------------------------------------------

void VTOChannelDataAPI::backupInfo(const QString &uuid)
{
	QVariantMap record;
	{
		QReadLocker locker(&channelsLock);
		const auto it = channels.constFind(uuid);
		if (it == channels.constEnd())
			return;
		record = it.value();
	}
	QWriteLocker locker(&channelsLock);
	backupChannels.insert(uuid, record);
}

// Puts the whole saved record back, even if the channel has been removed meanwhile. The backup
// stays until removeBackupInfo is called.
void VTOChannelDataAPI::recoverInfo(const QString &uuid)
{
	QWriteLocker locker(&channelsLock);
	const auto it = backupChannels.constFind(uuid);
	if (it == backupChannels.constEnd())
		return;
	channels.insert(uuid, it.value());
}

void VTOChannelDataAPI::removeBackupInfo(const QString &uuid)
{
	QWriteLocker locker(&channelsLock);
	backupChannels.remove(uuid);
}

// Keeps one record per UUID, so a later error replaces the earlier; a record without a UUID is
// ignored.
void VTOChannelDataAPI::addErrorChannel(const QVariantMap &record)
{
	const QString uuid = readValue<QString>(record, g_channelUUID, {});
	if (uuid.isEmpty())
		return;
	QWriteLocker locker(&channelsLock);
	errorChannels.insert(uuid, record);
}

void VTOChannelDataAPI::handleErrorChannels()
{
	QMap<QString, ChannelRecord> errors;
	{
		QWriteLocker locker(&channelsLock);
		// The swap empties the shared map in one step, so the removals below run without the lock
		// and errors arriving meanwhile wait for the next call.
		errors.swap(errorChannels);
	}
	for (const ChannelRecord &record : errors) {
		const QString name = readValue<QString>(record, QStringLiteral("channel_name"), {});
		const VTOErrorHandler::RetData error = record.value(g_errorRetdata).value<VTOErrorHandler::RetData>();
		removeChannelsByPlatform(name, ChannelType, false, false);
		QObject *main = channel_commands_main_window();
		if (!main)
			main = QCoreApplication::instance();
		// Name and error are captured by value, because the relogin may run after this loop has
		// ended.
		if (main)
			vto_async_call(main, [name, error] { reloginChannel(name, true, error); });
	}
}

void VTOChannelDataAPI::addPendingError(const QVariantMap &record)
{
	QWriteLocker locker(&pendingErrorLock);
	pendingErrors.append(record);
}

bool VTOChannelDataAPI::hasPendingErrors() const
{
	QReadLocker locker(&pendingErrorLock);
	return !pendingErrors.isEmpty();
}

// Takes the newest error first: after A and then B were added, B is returned before A. With none
// left the map is empty.
QVariantMap VTOChannelDataAPI::takePendingError()
{
	QWriteLocker locker(&pendingErrorLock);
	if (pendingErrors.isEmpty())
		return {};
	return pendingErrors.takeLast();
}

void VTOChannelDataAPI::clearPendingErrors()
{
	QWriteLocker locker(&pendingErrorLock);
	pendingErrors.clear();
}
