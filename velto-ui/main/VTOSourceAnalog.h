#pragma once
// What the user chose for the studio's chat, text-motion and timer sources,
// reported when their properties dialog closes through OK (or Save/Discard).

#include <obs.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>
#include <vector>

struct SourceAnalogRule {
	int kind = 0; // 1 string, 2 integer, 3 bool, 4 double
	QString path; // object keys and the value's key, "/" between
	QString key;  // the report's field; empty: path's last part
	std::function<QVariant(const QVariant &)> converter;
};

const std::map<QString, std::vector<SourceAnalogRule>> &source_analog_rules();

// Takes its own references of both settings.
void send_source_settings_analog(const char *sourceId, obs_data_t *oldSettings, obs_data_t *newSettings);

QVariant read_setting_by_path(obs_data_t *settings, const QStringList &parts, int kind, bool logIfMissing,
			      int index = 0);
QVariant read_setting_value(obs_data_t *settings, const QString &key, int kind);
bool setting_values_equal(const QVariant &a, const QVariant &b, int kind);
std::optional<QJsonObject> chat_motion_analog_detail(const char *sourceId, obs_data_t *oldSettings,
						     obs_data_t *newSettings);
