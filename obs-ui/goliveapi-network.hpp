#pragma once
// The configuration request of a multitrack stream: where to ask, what to
// post, and the checked answer. Blocking; called from a worker thread.

#include "goliveapi-postdata.hpp"
#include "multitrack-video-error.hpp"

#include <obs.h>

#include <QString>
#include <QStringList>

#include <optional>

class QObject;

// The URL after the first "--config-url" that has one after it.
std::optional<QString> config_url_override(const QStringList &arguments);
// The command line's override (read once per process), else the service's
// "multitrack_video_configuration_url".
QString go_live_config_url(obs_service_t *service);

std::vector<std::string> supported_video_codecs();
GoLivePostData build_go_live_post_data(const QString &streamKey, std::optional<uint64_t> maximumAggregateBitrate,
				       std::optional<uint32_t> maximumVideoTracks, bool vodTrackAudio);

// Throws MultitrackVideoError; questions are asked on the parent's thread.
GoLiveConfig download_go_live_config(QObject *parent, const QString &url, const GoLivePostData &postData,
				     const QString &multitrackVideoName);
