#pragma once
// What the services' channel handlers share: the platform object of a
// channel found (or made) without writing its channel map from the store's
// thread, the job that hands the record over on the platform's own thread,
// and the record a refresh answers with when there is no platform.

#include "VTOPlatformApi/VTOPlatformBase.h"

#include <host-api/host-api.h>

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace refresh_job {

// The channel's platform object when it is (or may be made as) one of
// serviceType; null for an empty UUID, a record of another service or a
// platform object of another service. Never touches the platform's record.
VTOPlatformBase *platformFor(const QString &uuid, const QVariantMap &record, int serviceType);

// On platform's thread (at once when the caller is on it): the platform's
// channel map becomes record, onChannelInfoUpdated runs, then job. A
// platform destroyed before the job runs drops it.
template<typename Platform> void run(Platform *platform, const QVariantMap &record, std::function<void(Platform *)> job)
{
	const QPointer<Platform> guard(platform);
	QMetaObject::invokeMethod(
		platform,
		[guard, record, job = std::move(job)] {
			if (!guard)
				return;
			guard->setChannelInfo(record);
			guard->onChannelInfoUpdated();
			job(guard.data());
		},
		Qt::AutoConnection);
}

// A copy of record marked failed (status 0); with an alert of the channel
// login failure (10004) under the error keys when platformName is not empty.
QVariantMap failedRecord(const QVariantMap &record, const QString &platformName = {}, const QString &urlText = {});

// A copy of record for a channel list the service refused: why under
// reasonKey, the login expired or failed as result says, and its alert.
QVariantMap channelListRefused(const QVariantMap &record, const QString &reasonKey,
			       const VTOErrorHandler::RetData &result);
// A copy of record for a channel list whose reply gave no channel:
// unauthorised, with why under reasonKey.
QVariantMap channelListUnread(const QVariantMap &record, const QString &reasonKey, const QString &error);

// The store's flag: the user chose a refresh that deletes live information.
bool deletesLiveInfo();

} // namespace refresh_job
