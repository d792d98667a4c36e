#pragma once
// The badge of a channel's platform name and, in dual-output mode, of the
// canvas it streams from; the style sheet picks the image from the
// "dualModel" property ("h", "v" or "no").

#include <libwidgetkit/ChannelDefines.h>

#include <QFrame>
#include <QString>

class QLabel;

class VTOLiveInfoDualWidget : public QFrame {
	Q_OBJECT

public:
	explicit VTOLiveInfoDualWidget(QWidget *parent = nullptr);
	~VTOLiveInfoDualWidget() override;

	VTOLiveInfoDualWidget *setText(const QString &text);
	// Shows the side the channel store holds for the channel.
	VTOLiveInfoDualWidget *setUUID(const QString &uuid);
	void setDualOutput(channel_data::ChannelDualOutput side);

	QString text() const;
	QString uuid() const { return m_uuid; }

public slots:
	void onPlatformDualChanged(const QString &uuid, channel_data::ChannelDualOutput outputType);

private:
	QLabel *m_imageLabel = nullptr;
	QLabel *m_titleLabel = nullptr;
	QString m_uuid;
};
