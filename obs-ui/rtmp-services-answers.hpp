#pragma once
// Answers of the engine's "rtmp_common" service list that depend on nothing
// but the list and the question. Each question made the service module parse
// the whole list file again (a tenth of opening the settings dialog); an
// answer is kept while the list's files stay as they were, so a list the
// module updates is read again.

#include <QString>

#include <utility>

struct obs_service;
typedef struct obs_service obs_service_t;

namespace rtmp_services {

// Whether the list gives the named service a multitrack video configuration.
bool offers_multitrack_video(const QString &service);

// The video and audio bitrates left of those asked once the service's
// recommendations are applied (obs_service_apply_encoder_settings).
std::pair<int, int> capped_bitrates(obs_service_t *service, int video, int audio);

} // namespace rtmp_services
