#pragma once
// Encoder types and texts of the Output page tests' own: an HEVC stream encoder, a
// deprecated H.264 one, and AAC encoders with short bit-rate lists. They
// are never created; the page only reads their ids, codecs, capabilities
// and properties. Register them before the dialog reads the bit-rate lists,
// which are probed once a process.

#include "obs-app.hpp"
#include "settings-dialog-fixture.hpp"

#include <harness/test-env.h>
#include <libbasekit/basekit.h>

#include <obs.h>

#include <QDir>

#include <string>
#include <vector>

namespace output_test_encoders {

inline const char *kHevc = "output_test_hevc";
inline const char *kDeprecated = "output_test_deprecated";
// Bit rates 128, 160, 192.
inline const char *kShortAac = "output_test_aac_short";
// Bit rates 128, 192, 320, 448, 640.
inline const char *kWideAac = "output_test_aac_wide";

inline void *create(obs_data_t *, obs_encoder_t *)
{
	return nullptr;
}
inline void destroy(void *) {}
inline bool encode(void *, encoder_frame *, encoder_packet *, bool *received)
{
	*received = false;
	return false;
}

inline obs_properties_t *bitrateList(const std::vector<int> &rates)
{
	obs_properties_t *props = obs_properties_create();
	obs_property_t *list =
		obs_properties_add_list(props, "bitrate", "Bitrate", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_INT);
	for (int rate : rates)
		obs_property_list_add_int(list, std::to_string(rate).c_str(), rate);
	return props;
}

inline void registerAll()
{
	static bool done = false;
	if (done)
		return;
	done = true;

	obs_encoder_info hevc = {};
	hevc.id = kHevc;
	hevc.type = OBS_ENCODER_VIDEO;
	hevc.codec = "hevc";
	hevc.get_name = [](void *) { return "Output Test HEVC"; };
	hevc.create = create;
	hevc.destroy = destroy;
	hevc.encode = encode;
	obs_register_encoder(&hevc);

	obs_encoder_info old = hevc;
	old.id = kDeprecated;
	old.codec = "h264";
	old.get_name = [](void *) { return "Output Test Old H264"; };
	old.caps = OBS_ENCODER_CAP_DEPRECATED;
	obs_register_encoder(&old);

	obs_encoder_info shortAac = {};
	shortAac.id = kShortAac;
	shortAac.type = OBS_ENCODER_AUDIO;
	shortAac.codec = "aac";
	shortAac.get_name = [](void *) { return "Output Test AAC Short"; };
	shortAac.create = create;
	shortAac.destroy = destroy;
	shortAac.encode = encode;
	shortAac.get_frame_size = [](void *) -> size_t { return 1024; };
	shortAac.get_properties = [](void *) { return bitrateList({128, 160, 192}); };
	obs_register_encoder(&shortAac);

	obs_encoder_info wideAac = shortAac;
	wideAac.id = kWideAac;
	wideAac.get_name = [](void *) { return "Output Test AAC Wide"; };
	wideAac.get_properties = [](void *) { return bitrateList({128, 192, 320, 448, 640}); };
	obs_register_encoder(&wideAac);
}

// The page's texts with their numbers, from a locale file of the test's own.
inline void loadOutputTestTexts()
{
	OBSApp &app = settings_dialog_test::settingsApp();
	const QString root = vto::test::makeTempDir("output_texts");
	QDir().mkpath(root + "/bin/64bit");
	QDir().mkpath(root + "/data/velto-studio/locale");
	vto::test::writeFile(root + "/data/velto-studio/locale/en-US.ini",
			     "Basic.Settings.Output.ReplayBuffer.Estimate=\"Estimate %1 MB\"\n"
			     "Basic.Settings.Output.ReplayBuffer.EstimateTooLarge=\"Too large %1 MB over %2 MB\"\n"
			     "Basic.Settings.Output.ReplayBuffer.EstimateUnknown=\"Unknown size\"\n"
			     "Basic.Settings.Output.Adv.Recording.UseStreamEncoder=\"(Use stream encoder)\"\n"
			     "CodecCompat.Incompatible=\"(not for %1)\"\n"
			     "Basic.Settings.Output.Format.FLV=\"FLV file\"\n");
	vto_set_app_dir_override(root + "/bin/64bit");
	app.InitLocale();
	vto_set_app_dir_override(QString());
}

} // namespace output_test_encoders
