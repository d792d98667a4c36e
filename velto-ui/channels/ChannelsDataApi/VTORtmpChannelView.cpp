#include "VTORtmpChannelView.h"

#include "log/log-wrappers.hpp"

#include <libwidgetkit/ChannelDefines.h>

VTORtmpChannelView::VTORtmpChannelView(const QVariantMap &record, QWidget *parent) : QDialog(parent), m_oldData(record)
{
}

int VTORtmpChannelView::exec()
{
	const QByteArray uuid = m_oldData.value(channel_data::g_channelUUID).toString().toUtf8();
	log_info(false, "VTORtmpChannelView", __FILE__, __LINE__,
		 "RTMP channel editor of %s requested; not available yet", uuid.constData());
	return QDialog::Rejected;
}

QVariantMap VTORtmpChannelView::getChannelData() const
{
	return m_oldData;
}
