#include "platform-viewer-count.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>

#include <QJsonDocument>
#include <QJsonObject>

void updatePlatformViewerCount()
{
	vto_async_call(VTOPlatformApi::instance(), []() {
		QJsonObject counts;
		const QMap<QString, QVariantMap> channels = VTOChannelDataAPI::instance()->getAllChannelInfo();
		for (auto it = channels.cbegin(); it != channels.cend(); ++it) {
			const QVariant viewers = it.value().value(channel_data::g_viewers);
			if (viewers.isValid())
				counts.insert(it.key(), viewers.toString());
		}
		const QByteArray text = QJsonDocument(counts).toJson(QJsonDocument::Compact);
		log_info(false, "PlatformService", __FILE__, __LINE__, "viewerCountEvent: %s", text.constData());
		// TODO(viewer-count source): push the counts to every viewer-count source.
	});
}
