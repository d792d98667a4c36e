#pragma once
// A stream whose encoder ladder comes from the service's go-live
// configuration. libobs 29 has no encoder groups and one video slot an
// output, so the first configured track is streamed alone; everything else
// (request, checks, service, dump, incompatible settings) is as a later
// engine will need it.

#include "goliveapi-postdata.hpp"
#include "multitrack-video-error.hpp"

#include <obs.hpp>

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QWidget;

// The video encoders of the tracks; the stream and its dump share them.
struct MultitrackEncoderGroup {
	std::vector<OBSEncoder> encoders;
};

struct MultitrackOutputSet {
	MultitrackOutputSet() = default;
	MultitrackOutputSet(MultitrackOutputSet &&) = default;
	MultitrackOutputSet &operator=(MultitrackOutputSet &&) = default;
	~MultitrackOutputSet();

	OBSOutput output;
	std::shared_ptr<MultitrackEncoderGroup> group;
	std::vector<OBSEncoder> audioEncoders;
	OBSService service;
	OBSSignal start, stop, deactivate;
};

bool is_multitrack_video_dev_mode();

// Built from the configuration; the stream output is null when the video
// encoders could not be made.
struct MultitrackOutputs {
	OBSOutput stream;
	OBSOutput dump;
};
MultitrackOutputs setup_multitrack_outputs(QWidget *parent, const QString &name, obs_data_t *dumpSettings,
					   const GoLiveConfig &config, std::vector<OBSEncoder> &audioEncoders,
					   std::shared_ptr<MultitrackEncoderGroup> &group, const char *audioEncoderId,
					   size_t mainMixer, std::optional<size_t> vodMixer);
OBSService create_multitrack_service(const GoLiveConfig &config, const std::optional<std::string> &customUrl,
				     const std::string &streamKey);

class MultitrackVideoOutput {
public:
	MultitrackVideoOutput() = default;
	~MultitrackVideoOutput();
	MultitrackVideoOutput(const MultitrackVideoOutput &) = delete;
	MultitrackVideoOutput &operator=(const MultitrackVideoOutput &) = delete;

	void Prepare(QWidget *parent, const QString &serviceName, obs_service_t *service,
		     const std::optional<std::string> &customUrl, const std::string &streamKey,
		     const char *audioEncoderId, std::optional<uint32_t> maximumAggregateBitrate,
		     std::optional<uint32_t> maximumVideoTracks, std::optional<std::string> customConfig,
		     obs_data_t *dumpSettings, size_t mainMixer, std::optional<size_t> vodMixer);
	bool ResolveIncompatibleSettings(QWidget *parent, config_t *config, obs_service_t *service, bool &useDelay,
					 bool &enableNewSocketLoop, bool &enableDynBitrate);
	void StartStreamDump();
	void StopOutputs();
	// Stops the dump alone, as the stream's stop does.
	void StopDumpOnly();
	signal_handler_t *StreamSignals();
	obs_output_t *StreamOutput();

	std::optional<MultitrackOutputSet> TakeStream();
	std::optional<MultitrackOutputSet> TakeStreamDump();
	static void ReleaseOnUiThread(std::optional<MultitrackOutputSet> set);

private:
	std::mutex streamMutex;
	std::optional<MultitrackOutputSet> stream;
	std::mutex dumpMutex;
	std::optional<MultitrackOutputSet> dump;
};
