/*
 * Answers questions about streaming services and remembers the answers for as long as the service
 * list's files look unchanged. Both public functions go through one process-wide Answers object,
 * whose get() compares a stamp of the files, looks the key up and computes only on a miss. A
 * changed stamp empties both maps at once, since both kinds of answer come from the same list.
 */
#include "rtmp-services-answers.hpp"

#include <obs.hpp>

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace rtmp_services {

namespace {

constexpr const char *k_common = "rtmp_common";

// A change of device, inode, size or modification time gives a new stamp. A missing file reads as
// "-", so a file that appears or vanishes changes the stamp too.
std::string file_stamp(const char *path)
{
	struct stat info {};
	if (!path || ::stat(path, &info) != 0)
		return "-";
	return std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':' + std::to_string(info.st_size) +
	       ':' + std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec);
}

// The module reads the user's copy of the list, else the one it ships.
std::string list_stamp()
{
	obs_module_t *module = obs_get_module("rtmp-services");
	if (!module)
		return {};
	char *config = obs_module_get_config_path(module, "services.json");
	char *shipped = obs_find_module_file(module, "services.json");
	std::string stamp = file_stamp(config) + '|' + file_stamp(shipped);
	bfree(config);
	bfree(shipped);
	return stamp;
}

class Answers {
public:
	// The lock is not held while computing, so a slow answer does not block other threads. Two
	// threads may then compute the same key; emplace keeps the first result. The map passed in
	// must be one of this object's own, as the mutex guards only those.
	template<typename Key, typename Value, typename Compute>
	Value get(std::map<Key, Value> &answers, const Key &key, Compute compute)
	{
		const std::string stamp = list_stamp();
		{
			std::lock_guard lock(mutex);
			if (stamp != listStamp) {
				multitrack.clear();
				bitrates.clear();
				listStamp = stamp;
			}
			if (const auto it = answers.find(key); it != answers.end())
				return it->second;
		}
		const Value value = compute();
		// An empty stamp: no module to tell a changed list by.
		if (!stamp.empty()) {
			// Another thread may have seen a newer list during the computation and cleared the
			// maps. The stamp is compared again so that an answer begun under the old list is not
			// filed under the new one.
			std::lock_guard lock(mutex);
			if (stamp == listStamp)
				answers.emplace(key, value);
		}
		return value;
	}

	std::mutex mutex;
	std::string listStamp;
	std::map<std::string, bool> multitrack;
	std::map<std::tuple<std::string, int, int>, std::pair<int, int>> bitrates;
};

Answers &answers()
{
	// Never deleted, so it stays usable while other static objects are destroyed at exit.
	static Answers *const instance = new Answers;
	return *instance;
}

// The service edits the two settings objects in place; what is read back is the request after its
// limits.
std::pair<int, int> apply_encoder_settings(obs_service_t *service, int video, int audio)
{
	OBSDataAutoRelease videoSettings = obs_data_create();
	OBSDataAutoRelease audioSettings = obs_data_create();
	obs_data_set_int(videoSettings, "bitrate", video);
	obs_data_set_int(audioSettings, "bitrate", audio);
	obs_service_apply_encoder_settings(service, videoSettings, audioSettings);
	return {int(obs_data_get_int(videoSettings, "bitrate")), int(obs_data_get_int(audioSettings, "bitrate"))};
}

} // namespace

bool offers_multitrack_video(const QString &service)
{
	const QByteArray name = service.toUtf8();
	Answers &all = answers();
	return all.get(all.multitrack, name.toStdString(), [&name] {
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "service", name.constData());
		OBSServiceAutoRelease query =
			obs_service_create_private(k_common, "auto config query service", settings);
		OBSDataAutoRelease applied = query ? obs_service_get_settings(query) : nullptr;
		return applied && obs_data_has_user_value(applied, "multitrack_video_configuration_url");
	});
}

std::pair<int, int> capped_bitrates(obs_service_t *service, int video, int audio)
{
	const char *id = obs_service_get_id(service);
	// Other kinds of service answer from more than the list.
	if (!id || std::string(id) != k_common)
		return apply_encoder_settings(service, video, audio);
	OBSDataAutoRelease settings = obs_service_get_settings(service);
	const char *json = settings ? obs_data_get_json(settings) : nullptr;
	Answers &all = answers();
	// The key holds the full settings and both bitrates, so asking for 6000 and then 8000 video on
	// one service makes two entries.
	return all.get(all.bitrates, std::make_tuple(std::string(json ? json : ""), video, audio),
		       [&] { return apply_encoder_settings(service, video, audio); });
}

} // namespace rtmp_services
