#include "ChannelsSettingsWidget.h"

#include "log/log-wrappers.hpp"

ChannelsSettingsWidget::ChannelsSettingsWidget(QWidget *parent) : VTODialogView(parent)
{
	setObjectName(QStringLiteral("ChannelsSettingsWidget"));
}

ChannelsSettingsWidget::~ChannelsSettingsWidget() = default;

void ChannelsSettingsWidget::setChannelsInfo(const QMap<QString, QVariantMap> &, int) {}

void ChannelsSettingsWidget::setChannelsInfo(const QMap<QString, QVariantMap> &, const QString &) {}

int ChannelsSettingsWidget::exec()
{
	log_info(false, "Channels", __FILE__, __LINE__, "channel settings dialog requested; not available yet");
	return QDialog::Rejected;
}
