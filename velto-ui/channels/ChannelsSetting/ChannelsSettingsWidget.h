#pragma once
// The dialog in which the user picks the channels the strip displays.

#include <libwidgetkit/VTODialogView.h>

#include <QMap>
#include <QString>
#include <QVariantMap>

// TODO(ChannelsSettingsWidget): the tiles, the filter and the guide page; until then it closes at once.
class ChannelsSettingsWidget : public VTODialogView {
	Q_OBJECT
public:
	explicit ChannelsSettingsWidget(QWidget *parent = nullptr);
	~ChannelsSettingsWidget() override;

	void setChannelsInfo(const QMap<QString, QVariantMap> &records, int filterIndex);
	void setChannelsInfo(const QMap<QString, QVariantMap> &records, const QString &platformName);
	int exec() override;
};
