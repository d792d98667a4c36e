/*
 * Supplies two fixed tables of control names, grouped by page, and a quick way to turn such a name
 * into the object on a form. A caller walks the pages of both tables, builds one NamedObjects for
 * the form's root and asks it for each name. The tables are built on first use and then shared by
 * all callers as constants, while the name index is a snapshot that goes stale as soon as the form
 * changes. Runs of numbered controls are not written out but generated from a pattern and added to
 * their page.
 */
#pragma once
// The controls whose edits the settings dialog tracks, by the page flag each
// sets, as the form names them.

#include <QHash>
#include <QObject>
#include <QString>

#include <string>
#include <vector>

namespace settings_dialog_test {

// The objects below a root by name, from one walk of the tree, as findChild
// finds them: a findChild per control walks the whole form each time. A name
// used twice is left to findChild. Made again for each look at the form,
// since an edit can replace a control.
class NamedObjects {
public:
	// Indexes all descendants, not just direct children; the root itself is not among them.
	// Objects without a name are left out, since they could not be asked for.
	explicit NamedObjects(QObject *root) : root(root)
	{
		for (QObject *object : root->findChildren<QObject *>()) {
			const QString name = object->objectName();
			if (name.isEmpty())
				continue;
			// The first object with a name is stored, and a second one turns the entry into null.
			// A third finds the entry present and leaves it null, so a null value means "used more
			// than once" and not "absent".
			auto it = byName.find(name);
			if (it == byName.end())
				byName.insert(name, object);
			else
				it.value() = nullptr;
		}
	}

	// An unknown name gives null without a search of the tree. A name used twice goes to
	// findChild, so the result is the one a direct call would give.
	QObject *find(const std::string &name) const
	{
		const QString key = QString::fromStdString(name);
		const auto it = byName.constFind(key);
		if (it == byName.cend())
			return nullptr;
		return it.value() ? it.value() : root->findChild<QObject *>(key);
	}

private:
	// Neither the root nor the objects are owned. They must outlive this index, and a pointer kept
	// here dangles once its control is deleted.
	QObject *root;
	QHash<QString, QObject *> byName;
};

// The page name is a label for the group; the controls are object names and must match the form
// letter for letter.
struct TrackedPage {
	const char *page;
	std::vector<std::string> controls;
};

// Counts from 1 up to and including last: "advOutTrack#_2" with 6 gives advOutTrack1_2 to
// advOutTrack6_2. A last below 1 gives an empty list.
inline std::vector<std::string> tracked_numbered(const std::string &pattern, int last)
{
	std::vector<std::string> names;
	for (int i = 1; i <= last; ++i) {
		std::string name = pattern;
		// Only the first '#' is replaced. A pattern without one makes find return npos, and
		// replace then throws std::out_of_range.
		name.replace(name.find('#'), 1, std::to_string(i));
		names.push_back(name);
	}
	return names;
}

// The General, Audio, Accessibility and Advanced pages.
inline const std::vector<TrackedPage> &tracked_edit_pages()
{
	// The lambda runs once, at the first call, and the returned reference stays valid until the
	// program ends.
	static const std::vector<TrackedPage> pages = [] {
		std::vector<TrackedPage> all = {
			{"general",
			 {"language",
			  "updateChannelBox",
			  "multiviewLayout",
			  "enableAutoUpdates",
			  "openStatsOnStartup",
			  "warnBeforeStreamStart",
			  "warnBeforeStreamStop",
			  "warnBeforeRecordStop",
			  "hideProjectorCursor",
			  "projectorAlwaysOnTop",
			  "recordWhenStreaming",
			  "keepRecordStreamStops",
			  "replayWhileStreaming",
			  "keepReplayStreamStops",
			  "systemTrayEnabled",
			  "systemTrayWhenStarted",
			  "systemTrayAlways",
			  "saveProjectors",
			  "closeProjectors",
			  "snappingEnabled",
			  "screenSnapping",
			  "centerSnapping",
			  "sourceSnapping",
			  "overflowHide",
			  "overflowAlwaysVisible",
			  "overflowSelectionHide",
			  "previewSafeAreas",
			  "automaticSearch",
			  "previewSpacingHelpers",
			  "doubleClickSwitch",
			  "studioPortraitLayout",
			  "prevProgLabelToggle",
			  "multiviewMouseSwitch",
			  "multiviewDrawNames",
			  "multiviewDrawAreas",
			  "watermarkCheckBox",
			  "snapDistance"}},
			{"audio",
			 {"channelSetup", "sampleRate", "meterDecayRate", "peakMeterType", "desktopAudioDevice1",
			  "desktopAudioDevice2"}},
			{"a11y", {"colorCheckBox", "colorPreset"}},
			{"advanced",
			 {"renderer",          "browserHWAccel",      "colorFormat",          "colorSpace",
			  "colorRange",        "monitoringDevice",    "processPriority",      "bindToIP",
			  "ipFamily",          "hotkeyFocusType",     "sdrWhiteLevel",        "hdrNominalPeakLevel",
			  "streamDelaySec",    "reconnectRetryDelay", "reconnectMaxRetries",  "disableAudioDucking",
			  "overwriteIfExists", "streamDelayEnable",   "streamDelayPreserve",  "reconnectEnable",
			  "confirmOnExit",     "enableNewSocketLoop", "enableLowLatencyMode", "autoRemux",
			  "dynBitrate",        "filenameFormatting",  "simpleRBPrefix",       "simpleRBSuffix"}},
		};
		// The index 1 is the place of "audio" in the list above, so a page put in before it would
		// receive auxAudioDevice1 to auxAudioDevice4 instead.
		for (const std::string &name : tracked_numbered("auxAudioDevice#", 4))
			all[1].controls.push_back(name);
		return all;
	}();
	return pages;
}

// The Stream, Output and Video pages.
inline const std::vector<TrackedPage> &tracked_other_pages()
{
	static const std::vector<TrackedPage> pages = [] {
		std::vector<TrackedPage> all = {
			{"stream",
			 {"service", "server", "twitchAddonDropdown", "customServer", "serviceCustomServer", "key",
			  "authUsername", "authPw", "bandwidthTestEnable", "useAuth", "ignoreRecommended",
			  "enableMultitrackVideo", "multitrackVideoMaximumAggregateBitrateAuto",
			  "multitrackVideoMaximumVideoTracksAuto", "multitrackVideoStreamDumpEnable",
			  "multitrackVideoConfigOverrideEnable", "multitrackVideoMaximumAggregateBitrate",
			  "multitrackVideoMaximumVideoTracks", "multitrackVideoConfigOverride"}},
			{"outputs", {"outputMode",
				     "simpleOutRecFormat",
				     "simpleOutStrEncoder",
				     "simpleOutStrAEncoder",
				     "simpleOutputABitrate",
				     "simpleOutPreset",
				     "simpleOutRecQuality",
				     "simpleOutRecEncoder",
				     "simpleOutRecAEncoder",
				     "advOutEncoder",
				     "advOutAEncoder",
				     "advOutRescaleFilter",
				     "advOutRecType",
				     "advOutRecFormat",
				     "advOutRecEncoder",
				     "advOutRecAEncoder",
				     "advOutRecRescaleFilter",
				     "advOutSplitFileType",
				     "advOutFFType",
				     "advOutFFFormat",
				     "advOutFFVEncoder",
				     "advOutFFAEncoder",
				     "simpleOutputPath",
				     "simpleOutCustom",
				     "simpleOutMuxCustom",
				     "advOutRecPath",
				     "advOutMuxCustom",
				     "advOutFFRecPath",
				     "advOutFFURL",
				     "advOutFFMCfg",
				     "advOutFFVCfg",
				     "advOutFFACfg",
				     "simpleNoSpace",
				     "simpleOutAdvanced",
				     "advOutNoSpace",
				     "advOutSplitFile",
				     "advOutFFNoSpace",
				     "advOutFFUseRescale",
				     "advOutFFIgnoreCompat",
				     "advReplayBuf",
				     "simpleOutputVBitrate",
				     "simpleRBSecMax",
				     "simpleRBMegsMax",
				     "advOutSplitFileTime",
				     "advOutSplitFileSize",
				     "advOutFFVBitrate",
				     "advOutFFVGOPSize",
				     "advOutFFABitrate",
				     "advRBSecMax",
				     "advRBMegsMax",
				     "simpleReplayBuf",
				     "advOutRescale",
				     "advOutRecRescale",
				     "advOutFFRescale"}},
			{"video",
			 {"baseResolution", "outputResolution", "downscaleFilter", "fpsType", "fpsCommon", "fpsInteger",
			  "fpsNumerator", "fpsDenominator", "baseResolution_2", "outputResolution_2"}},
		};
		// Nine patterns with six numbers each add 54 names to "outputs", which is again found by
		// its place in the list. The last argument has to match the number of tracks on the form,
		// since a name without a control finds nothing.
		for (const char *pattern :
		     {"advOutTrack#Bitrate", "advOutTrack#Name", "simpleOutRecTrack#", "advOutMultiTrack#",
		      "advOutRecTrack#", "advOutFFTrack#", "advOutTrack#", "advOutTrack#_2", "flvTrack#"})
			for (const std::string &name : tracked_numbered(pattern, 6))
				all[1].controls.push_back(name);
		return all;
	}();
	return pages;
}

} // namespace settings_dialog_test
