#include "VTOShareSourceItem.h"

#include "log/log-wrappers.hpp"

#include <libwidgetkit/ChannelDefines.h>

VTOShareSourceItem::VTOShareSourceItem(QWidget *parent) : QDialog(parent) {}

void VTOShareSourceItem::initInfo(const QVariantMap &record)
{
	m_record = record;
	const QByteArray uuid = record.value(channel_data::g_channelUUID).toString().toUtf8();
	log_info(false, "VTOShareSourceItem", __FILE__, __LINE__, "share view of %s requested; not available yet",
		 uuid.constData());
	close();
}
