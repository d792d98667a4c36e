/*
 * Shows a channel's name and, beside it, an image for the side it streams to. The side arrives in
 * two ways: setUUID reads it from the channel store, and the store's signal brings later changes.
 * Both end in setDualOutput, which writes the "dualModel" property and shows or hides the image.
 */
#include "VTOLiveInfoDualWidget.h"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOStyle.h>

#include <QHBoxLayout>
#include <QLabel>

using namespace channel_data;

VTOLiveInfoDualWidget::VTOLiveInfoDualWidget(QWidget *parent) : QFrame(parent)
{
	auto *layout = new QHBoxLayout(this);
	layout->setAlignment(Qt::AlignLeft);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(5);
	m_imageLabel = new QLabel(this);
	m_imageLabel->setObjectName(QStringLiteral("dualImageLabel"));
	m_titleLabel = new QLabel(this);
	m_titleLabel->setObjectName(QStringLiteral("dualTitleLabel"));
	layout->addWidget(m_imageLabel);
	layout->addWidget(m_titleLabel);
	m_imageLabel->hide();
	connect(VTOChannelDataAPI::instance(), &VTOChannelDataAPI::sigSetChannelDualOutput, this,
		&VTOLiveInfoDualWidget::onPlatformDualChanged, Qt::QueuedConnection);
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
	// NoSet goes in as the fallback value, and setDualOutput answers it with "no" and a hidden
	// image.
	const int side = VTOChannelDataAPI::instance()->getChannelInfoValue<int>(uuid, g_channelDualOutput, NoSet);
	setDualOutput(static_cast<ChannelDualOutput>(side));
	return this;
}

void VTOLiveInfoDualWidget::onPlatformDualChanged(const QString &uuid, ChannelDualOutput outputType)
{
	// The signal is queued, so the application may have begun to exit between the change and this
	// call.
	if (vto_get_app_exiting())
		return;
	if (uuid == m_uuid)
		setDualOutput(outputType);
}

void VTOLiveInfoDualWidget::setDualOutput(ChannelDualOutput side)
{
	// With dual output off the given side does not count: even HorizontalOutput ends as "no".
	if (!vto_is_dual_output_on() || side == NoSet) {
		vto_flush_style(this, "dualModel", QStringLiteral("no"));
		m_imageLabel->hide();
		return;
	}
	if (side == HorizontalOutput) {
		vto_flush_style(this, "dualModel", QStringLiteral("h"));
		m_imageLabel->show();
	} else if (side == VerticalOutput) {
		vto_flush_style(this, "dualModel", QStringLiteral("v"));
		m_imageLabel->show();
	} else {
		// A side this badge has no picture for.
		m_imageLabel->hide();
	}
	// The property sits on the frame, not on the label, so the label is restyled separately once
	// the frame's value is set.
	vto_flush_style(m_imageLabel);
}
