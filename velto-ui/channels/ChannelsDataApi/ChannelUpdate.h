#pragma once
// Channels brought up to date with what their services report: a service
// channel's records asked from its handler and merged into the store, each
// merged record judged by its status; address channels reviewed locally.

#include <host-api/host-api.h>

#include <QList>
#include <QString>
#include <QVariantMap>

bool updateChannelTypeFromNet(const QString &uuid, bool refresh);
bool tryUpdateChannel(const QString &uuid);
bool syncRtmpChannel(const QString &uuid);
void refreshAllChannels();
void refreshChannel(const QString &uuid);
void reviewChannelStatus(const QString &uuid);
void reviewAllChannelsStatus();
void mergeNetChannels(QList<QVariantMap> &records);
bool mergeNetChannel(const QList<QVariantMap> &stored, const QString &platform, int index, QList<QVariantMap> &records,
		     QList<QVariantMap> &merged, int cmdType, bool multi);
void removeStaleSubChannels(const QList<QVariantMap> &stored, const QList<QVariantMap> &merged);
void sortChannelsByKey(QList<QVariantMap> &records, const QString &key);
bool handleChannelStatus(const QVariantMap &record);
void addErrorInfo(const QVariantMap &record);
void addErrorInfo(const VTOErrorHandler::RetData &retData);
void setShowSettingTransation(const QString &platformName);
void queueShowSettingsIfNeeded(int count, int cmdType, const QString &platformName);
