/*
 * Shows which output side a channel is on: the channel's stored side becomes a style property and
 * the styles are flushed, while the title is set independently. The setters return the widget, so
 * calls can be chained.
 */
#include "VTOLiveInfoDualWidget.h"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOStyle.h>

#include <QHBoxLayout>
#include <QLabel>

using namespace channel_data;

VTOLiveInfoDualWidget::VTOLiveInfoDualWidget(QWidget *parent) : QFrame(parent)
{
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(4);
	m_imageLabel = new QLabel(this);
	m_imageLabel->setObjectName(QStringLiteral("DualImageLabel"));
	m_titleLabel = new QLabel(this);
	m_titleLabel->setObjectName(QStringLiteral("DualTitleLabel"));
	layout->addWidget(m_imageLabel);
	layout->addWidget(m_titleLabel);
	m_imageLabel->hide();
}

VTOLiveInfoDualWidget::~VTOLiveInfoDualWidget() = default;

VTOLiveInfoDualWidget *VTOLiveInfoDualWidget::setText(const QString &text)
{
	m_titleLabel->setText(text);
	return this;
}

QString VTOLiveInfoDualWidget::text() const
{
	return m_titleLabel->text();
}

VTOLiveInfoDualWidget *VTOLiveInfoDualWidget::setUUID(const QString &uuid)
{
	m_uuid = uuid;
	QString model;
	// The model stays empty when dual output is off or the side is neither of the two; the image
	// is then hidden. A channel on VerticalOutput gives "v".
	if (vto_is_dual_output_on()) {
		const int side =
			VTOChannelDataAPI::instance()->getChannelInfoValue<int>(uuid, g_channelDualOutput, NoSet);
		if (side == HorizontalOutput)
			model = QStringLiteral("h");
		else if (side == VerticalOutput)
			model = QStringLiteral("v");
	}
	m_imageLabel->setVisible(!model.isEmpty());
	vto_flush_style(this, "dualModel", model);
	vto_flush_style(m_imageLabel);
	return this;
}
