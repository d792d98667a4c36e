// The channel cache file between runs: the whole channel map as a Qt data
// stream of version 18 (Qt 5.12's layout), written whole after every change
// and read once at start-up. The records hold stream keys: the file is
// written like every secret (0600, a 0700 folder, replaced atomically) and
// nothing of its content reaches the log.

#include "VTOChannelDataAPI.h"

#include "ChannelCacheStream.h"
#include "ChannelCommonFunctions.h"

#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>
#include <libbasekit/secret-file.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

using namespace channel_data;

namespace {
constexpr const char *k_module = "Channels";
} // namespace

QByteArray VTOChannelDataAPI::encodeChannelCache(const QMap<QString, QVariantMap> &channels)
{
	return channel_cache::encode(channels);
}

bool VTOChannelDataAPI::decodeChannelCache(const QByteArray &bytes, QMap<QString, QVariantMap> &channels)
{
	return channel_cache::decode(bytes, channels);
}

void VTOChannelDataAPI::saveData()
{
	if (!initialized)
		return;
	QReadLocker channelsLocker(&channelsLock);
	QWriteLocker locker(&saveLock);
	// A damaged file may still be read by hand or by a later build: it is
	// replaced only by a store that has channels, or one that changed.
	if (keepDamagedCache && channels.isEmpty()) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "the unreadable channel cache is kept until there is a channel to save");
		return;
	}
	const QString path = getChannelCacheFilePath();
	if (path.isEmpty())
		return;
	const QByteArray bytes = encodeChannelCache(channels);
	if (bytes.isEmpty()) {
		log_error(false, k_module, __FILE__, __LINE__, "channel cache could not be encoded; the file is kept");
		return;
	}
	if (!vto_write_secret_file(path, bytes)) {
		log_warn(false, k_module, __FILE__, __LINE__, "channel cache could not be written; the file is kept");
		return;
	}
	keepDamagedCache = false;
	log_info(false, k_module, __FILE__, __LINE__, "channel cache written with %d channels",
		 static_cast<int>(channels.size()));
}

void VTOChannelDataAPI::delaySave()
{
	// Bursts of changes end in one write. The timer belongs to the store's
	// thread: a call from elsewhere is handed there.
	if (!initialized || exiting)
		return;
	if (QThread::currentThread() != thread()) {
		vto_async_call(this, [this]() { delaySave(); });
		return;
	}
	// A change: what the store holds now is what the user has.
	keepDamagedCache = false;
	saveTimer->start();
}

void VTOChannelDataAPI::loadData()
{
	const QString path = getChannelCacheFilePath();
	if (path.isEmpty() || !QFile::exists(path))
		return;

	QMap<QString, QVariantMap> loaded;
	QFile file(path);
	const bool read = file.open(QIODevice::ReadOnly) && decodeChannelCache(file.readAll(), loaded);
	if (!read) {
		log_warn(false, k_module, __FILE__, __LINE__,
			 "channel cache %s cannot be read; starting without cached channels",
			 QFileInfo(path).fileName().toUtf8().constData());
		keepDamagedCache = true;
	}
	if (loaded.isEmpty()) {
		emit channelRemovedForZibbo();
		return;
	}

	{
		QWriteLocker locker(&channelsLock);
		channels = loaded;
	}
	const QStringList defaults = getDefaultPlatforms();
	bool zibbo = false;
	for (auto it = loaded.cbegin(); it != loaded.cend(); ++it) {
		const QString &uuid = it.key();
		{
			QWriteLocker locker(&channelsLock);
			auto stored = channels.find(uuid);
			if (stored == channels.end())
				continue;
			if (readValue<int>(stored.value(), g_channelStatus, 0) != Valid)
				stored.value().insert(g_channelStatus, static_cast<int>(Valid));
			stored.value().remove(g_shareUrlTemp);
		}
		if (readValue<int>(it.value(), g_data_type, NoType) != ChannelType)
			continue;
		const QString name = readValue<QString>(it.value(), QStringLiteral("channel_name"), {});
		QWriteLocker locker(&channelsLock);
		if (defaults.contains(name)) {
			const QString platform = getPlatformNameOfService(name);
			channels[uuid].insert(QStringLiteral("fix_platform_name"), platform);
			zibbo = zibbo || platform == QLatin1String("ZIBBO");
		} else {
			// Its service is no longer offered.
			channels.remove(uuid);
		}
	}
	log_info(false, k_module, __FILE__, __LINE__, "channel cache loaded with %d channels", channelCount());
	if (!zibbo)
		emit channelRemovedForZibbo();
}
