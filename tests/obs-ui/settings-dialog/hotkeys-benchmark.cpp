// The cost of building the settings dialog's Hotkeys page for 2,000 hotkeys
// (the rows made, laid out and first shown) against enumerating those
// hotkeys and their bindings through libobs (the floor), and of filtering
// the shown rows by one letter against setting the same rows' visibility
// directly (the floor), in the same run:
//   obsui-settings-hotkeys-benchmark [rounds] [hotkeys]
// Needs an X server (DISPLAY): libobs starts on it without video. Half the
// hotkeys are the front end's, half belong to 100 sources; each has one
// binding, and one in ten is half of a pair. Half the names hold an "i".

#include "engine-x11-connection.hpp"
#include "hotkey-edit.hpp"
#include "main/VTOBasic.h"
#include "obs-app.hpp"
#include "ui_OBSBasicSettings.h"
#include "window-basic-settings.hpp"

#include <libobs-vto/vto-obs.h>

#include <obs-nix-platform.h>
#include <obs.hpp>
#include <util/config-file.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGuiApplication>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Measures two costs of the Hotkeys page against a floor taken in the same run, and prints medians
// and ratios. main starts libobs over X11 in a temporary home, registers the hotkeys, and opens
// the dialog on a minimal main window that serves a profile from that home. Each round times the
// floor and then the page, after one unmeasured pass of both. The filter is first checked for
// showing the right rows, then timed against direct visibility calls on the same widgets. A page
// with too few hotkeys or a wrong filter result turns the exit code to 1.
class HkbWindow : public VTOBasic {
public:
	// The profile pointer is borrowed: its owner has to outlive the window, which main ensures by
	// declaring the ConfigFile first.
	HkbWindow(config_t *profile, QString folder) : profile(profile), folder(std::move(folder)) {}
	config_t *ProfileConfig() const override { return profile; }
	int ProfileFilePath(char *path, size_t size, const char *file) const override
	{
		const QByteArray full = (folder + "/" + file).toUtf8();
		// Returns the length the full path needs, as snprintf does, so a result of at least size
		// tells the caller that the path was cut.
		return std::snprintf(path, size, "%s", full.constData());
	}

private:
	config_t *profile;
	QString folder;
};

// What the page reads of each hotkey, read the way the page reads it.
struct HkbRead {
	std::string name;
	std::string description;
	obs_hotkey_registerer_t type;
	obs_hotkey_id partner;
	OBSSource source;
};

// Builds the two collections the page needs and nothing visible. The sum handed out through seen,
// hotkeys plus hotkeys that have a binding, gives the collected data a use beyond the timing.
qint64 hkb_time_floor(size_t &seen)
{
	QElapsedTimer timer;
	timer.start();
	std::unordered_map<obs_hotkey_id, std::vector<obs_key_combination_t>> bindings;
	obs_enum_hotkey_bindings(
		[](void *data, size_t, obs_hotkey_binding_t *binding) {
			// A lambda without captures converts to the C callback libobs takes, so the map
			// travels through the data pointer.
			auto *map =
				static_cast<std::unordered_map<obs_hotkey_id, std::vector<obs_key_combination_t>> *>(
					data);
			(*map)[obs_hotkey_binding_get_hotkey_id(binding)].push_back(
				obs_hotkey_binding_get_key_combination(binding));
			// Returning true keeps the enumeration going; false would end it after this binding.
			return true;
		},
		&bindings);
	std::vector<HkbRead> hotkeys;
	obs_enum_hotkeys(
		[](void *data, obs_hotkey_id, obs_hotkey_t *key) {
			HkbRead read{obs_hotkey_get_name(key), obs_hotkey_get_description(key),
				     obs_hotkey_get_registerer_type(key), obs_hotkey_get_pair_partner_id(key), nullptr};
			// For a source hotkey the registerer is a weak reference. Taking a strong one is part
			// of the measured work, while releasing them is not: the time is read before the
			// vector is destroyed.
			if (read.type == OBS_HOTKEY_REGISTERER_SOURCE)
				read.source = OBSGetStrongRef(
					static_cast<obs_weak_source_t *>(obs_hotkey_get_registerer(key)));
			static_cast<std::vector<HkbRead> *>(data)->push_back(std::move(read));
			return true;
		},
		&hotkeys);
	seen = hotkeys.size() + bindings.size();
	return timer.nsecsElapsed();
}

// The time to the page's first show, and to its last row made.
std::pair<qint64, qint64> hkb_time_page(OBSBasicSettings &dialog)
{
	QElapsedTimer timer;
	timer.start();
	dialog.LoadHotkeySettings();
	// Setting HKB_PHASES adds partial times on stderr, which keeps them apart from the report on
	// stdout.
	if (qEnvironmentVariableIsSet("HKB_PHASES"))
		std::fprintf(stderr, "rows built in %.1f ms\n", timer.nsecsElapsed() / 1e6);
	// The rows show once the event loop ran.
	while (!dialog.hotkeysContainer || !dialog.hotkeysContainer->isVisible())
		QCoreApplication::processEvents();
	if (qEnvironmentVariableIsSet("HKB_PHASES"))
		std::fprintf(stderr, "visible at %.1f ms\n", timer.nsecsElapsed() / 1e6);
	// One more turn after the container became visible, so that events waiting at that moment
	// count towards the shown time.
	QCoreApplication::processEvents();
	const qint64 shown = timer.nsecsElapsed();
	if (qEnvironmentVariableIsSet("HKB_PHASES"))
		std::fprintf(stderr, "shown at %.1f ms\n", shown / 1e6);
	// The rows out of view follow in later turns of the event loop.
	while (dialog.HotkeyRowsPending())
		QCoreApplication::processEvents();
	QCoreApplication::processEvents();
	// Both times run from the same start, so the second includes the first.
	return {shown, timer.nsecsElapsed()};
}

// The page's rows, in its one form (no dual output here).
struct HkbRow {
	QWidget *label;
	QWidget *field;
	bool matches;
};

std::vector<HkbRow> hkb_rows(OBSBasicSettings &dialog, const QString &letter)
{
	std::vector<HkbRow> rows;
	QFormLayout *form = dialog.hotkeysForm;
	// A null form ends the loop before its first pass and leaves the list empty.
	for (int row = 0; form && row < form->rowCount(); ++row) {
		QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole);
		QLayoutItem *field = form->itemAt(row, QFormLayout::FieldRole);
		auto *hotkeyLabel = label ? qobject_cast<OBSHotkeyLabel *>(label->widget()) : nullptr;
		// Group headers span both columns and have no hotkey label, so they are passed over.
		if (!hotkeyLabel || !field || !field->widget())
			continue;
		// The name is lower-cased but the letter is not, so the caller has to pass it in lower
		// case.
		rows.push_back({hotkeyLabel, field->widget(),
				hotkeyLabel->property("fullName").toString().toLower().contains(letter)});
	}
	return rows;
}

// Delivers what the last change posted, such as layout requests, and then handles the remaining
// events, so that a timing covers the resulting layout and not just the calls.
void hkb_settle()
{
	QCoreApplication::sendPostedEvents();
	QCoreApplication::processEvents();
}

qint64 hkb_time_filter(OBSBasicSettings &dialog, const QString &letter)
{
	QElapsedTimer timer;
	timer.start();
	// The filter runs from the box's text change. Clearing the text again happens after the time
	// is read, so each round starts with the rows shown and the reset is not counted.
	dialog.form()->hotkeyFilterSearch->setText(letter);
	const qint64 pass = timer.nsecsElapsed();
	hkb_settle();
	const qint64 elapsed = timer.nsecsElapsed();
	if (qEnvironmentVariableIsSet("HKB_PHASES"))
		std::fprintf(stderr, "filter pass %.1f ms, then events %.1f ms\n", pass / 1e6, (elapsed - pass) / 1e6);
	dialog.form()->hotkeyFilterSearch->setText(QString());
	hkb_settle();
	return elapsed;
}

// Uses matches computed beforehand, so neither the name search nor the key comparison is in this
// time, just the visibility calls and the events they cause.
qint64 hkb_time_direct(const std::vector<HkbRow> &rows)
{
	QElapsedTimer timer;
	timer.start();
	for (const HkbRow &row : rows) {
		row.label->setVisible(row.matches);
		row.field->setVisible(row.matches);
	}
	const qint64 pass = timer.nsecsElapsed();
	hkb_settle();
	const qint64 elapsed = timer.nsecsElapsed();
	if (qEnvironmentVariableIsSet("HKB_PHASES"))
		std::fprintf(stderr, "direct pass %.1f ms, then events %.1f ms\n", pass / 1e6, (elapsed - pass) / 1e6);
	for (const HkbRow &row : rows) {
		row.label->setVisible(true);
		row.field->setVisible(true);
	}
	hkb_settle();
	return elapsed;
}

size_t hkb_shown(const std::vector<HkbRow> &rows)
{
	size_t shown = 0;
	// isHidden looks at the widget's own state, not at its ancestors', so the count does not
	// depend on the window being on screen.
	for (const HkbRow &row : rows)
		shown += !row.label->isHidden() && !row.field->isHidden();
	return shown;
}

// Takes a copy, since sorting must not disturb the caller's samples. With 9 samples it picks index
// 4, the middle; with 4 it picks index 2, the upper of the two middle ones. An empty vector is not
// allowed, and main's minimum of one round rules it out.
double hkb_median_ms(std::vector<qint64> samples)
{
	std::sort(samples.begin(), samples.end());
	return samples[samples.size() / 2] / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
	// Both variables have to be set before the application object is built: Qt picks its platform
	// plugin there, and the configuration paths must already lead into the temporary home.
	qputenv("QT_QPA_PLATFORM", "xcb");
	QTemporaryDir home;
	qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
	OBSApp app(argc, argv, nullptr);
	app.MakeUserDirs();
	app.InitGlobalConfig();
	// atoi gives 0 for text that is no number, so such an argument ends up as the minimum, 1 round
	// or 2 hotkeys.
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
	const int count = argc > 2 ? std::max(2, std::atoi(argv[2])) : 2000;

	auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
	if (!x11) {
		std::fprintf(stderr, "needs an X server\n");
		return 1;
	}
	// libobs reads the platform and its display while starting, so both are set before
	// obs_startup.
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// Static, so the connection outlives everything in main, including the shutdown of libobs.
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	if (!obs_startup("en-US", home.filePath("obs").toUtf8().constData(), nullptr)) {
		std::fprintf(stderr, "libobs did not start\n");
		return 1;
	}
	obs_post_load_modules();

	std::vector<OBSSourceAutoRelease> sources;
	for (int i = 0; i < 100; ++i)
		sources.emplace_back(
			obs_source_create("color_source", ("source " + std::to_string(i)).c_str(), nullptr, nullptr));
	auto noop = [](void *, obs_hotkey_id, obs_hotkey_t *, bool) {};
	auto noopPair = [](void *, obs_hotkey_pair_id, obs_hotkey_t *, bool) { return false; };
	int made = 0;
	// The index i names the hotkeys while made counts them, and a pair counts twice: i = 0 brings
	// made to 2, i = 1 to 3, and after i = 9 it is 11.
	for (int i = 0; made < count; ++i) {
		const std::string name = "bench." + std::to_string(i);
		// "right" holds the letter the filter looks for and "left" does not, so the parity of i
		// decides whether a row matches.
		const std::string description = "Benchmark hotkey " + std::to_string(i) + (i % 2 ? " right" : " left");
		// With a single hotkey left to make, the pair is skipped and one plain hotkey is
		// registered, so the total meets count exactly.
		if (i % 10 == 0 && made + 2 <= count) {
			obs_hotkey_pair_register_frontend((name + ".on").c_str(), (description + " on").c_str(),
							  (name + ".off").c_str(), (description + " off").c_str(),
							  noopPair, noopPair, nullptr, nullptr);
			made += 2;
			continue;
		}
		obs_hotkey_id id = OBS_INVALID_HOTKEY_ID;
		if (made % 2 == 0)
			id = obs_hotkey_register_frontend(name.c_str(), description.c_str(), noop, nullptr);
		else
			id = obs_hotkey_register_source(sources[i % sources.size()], name.c_str(), description.c_str(),
							noop, nullptr);
		// i % 4 gives no modifier, Shift, Control, or both, and i % 26 a letter from A to Z. The
		// combination repeats every 52 indexes, so a long list contains conflicts for the page to
		// mark.
		obs_key_combination_t combo = {static_cast<uint32_t>(i % 4) * INTERACT_SHIFT_KEY,
					       static_cast<obs_key_t>(OBS_KEY_A + i % 26)};
		obs_hotkey_load_bindings(id, &combo, 1);
		++made;
	}

	// The inner block ends the dialog, the window and the profile, in that order, before the
	// sources are released and libobs shuts down.
	int code = 0;
	{
		ConfigFile profile;
		const QString folder = home.filePath("profile");
		QDir().mkpath(folder);
		if (profile.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_ALWAYS) != CONFIG_SUCCESS) {
			std::fprintf(stderr, "the profile could not be made\n");
			return 1;
		}
		config_set_string(profile, "Output", "Mode", "Simple");
		HkbWindow window(profile, folder);
		OBSBasicSettings dialog(&window);
		dialog.show();
		// The page shows while it is rebuilt, as after a hotkey came or went.
		dialog.form()->settingsPages->setCurrentIndex(OBSBasicSettings::HotkeysRow);
		QCoreApplication::processEvents();

		size_t seen = 0;
		// One unmeasured pass of each, so first-time costs do not enter the samples.
		hkb_time_floor(seen);
		hkb_time_page(dialog);
		std::vector<qint64> floor, page, complete;
		for (int i = 0; i < rounds; ++i) {
			floor.push_back(hkb_time_floor(seen));
			const auto [shown, all] = hkb_time_page(dialog);
			page.push_back(shown);
			complete.push_back(all);
		}
		const double f = hkb_median_ms(floor);
		const double p = hkb_median_ms(page);
		std::printf("Hotkeys page for %zu hotkeys (median of %d):\n", dialog.hotkeys.size(), rounds);
		std::printf("  libobs enumeration of hotkeys and bindings (floor): %9.3f ms\n", f);
		std::printf("  page built and first shown:                         %9.3f ms\n", p);
		std::printf("  ratio:                                              %9.1f\n", p / f);
		std::printf("  every row made (the page usable meanwhile):         %9.3f ms\n",
			    hkb_median_ms(complete));
		// More than count is accepted, since libobs may have hotkeys of its own; fewer means the
		// page lost some.
		if (dialog.hotkeys.size() < static_cast<size_t>(count)) {
			std::fprintf(stderr, "the page lists %zu of %d hotkeys\n", dialog.hotkeys.size(), count);
			code = 1;
		}

		// The rows shown by now; every round starts with all of them shown.
		hkb_settle();
		const QString letter = QStringLiteral("i");
		// Holds plain widget pointers, so the rows must not be rebuilt from here on; filtering
		// just hides and shows them.
		const std::vector<HkbRow> rows = hkb_rows(dialog, letter);
		size_t matching = 0;
		for (const HkbRow &row : rows)
			matching += row.matches;
		// Checked before timing: the ratio means something only when the filter and the direct
		// calls end with the same rows visible.
		dialog.form()->hotkeyFilterSearch->setText(letter);
		hkb_settle();
		if (hkb_shown(rows) != matching) {
			std::fprintf(stderr, "the filter shows %zu rows, %zu match\n", hkb_shown(rows), matching);
			code = 1;
		}
		dialog.form()->hotkeyFilterSearch->setText(QString());
		hkb_settle();
		hkb_time_direct(rows);
		hkb_time_filter(dialog, letter);
		std::vector<qint64> direct, filter;
		for (int i = 0; i < rounds; ++i) {
			direct.push_back(hkb_time_direct(rows));
			filter.push_back(hkb_time_filter(dialog, letter));
		}
		const double d = hkb_median_ms(direct);
		const double fl = hkb_median_ms(filter);
		std::printf("Filtering %zu rows by \"%s\", %zu shown after (median of %d):\n", rows.size(),
			    letter.toUtf8().constData(), matching, rounds);
		std::printf("  visibility set directly (floor):                    %9.3f ms\n", d);
		std::printf("  page filter:                                        %9.3f ms\n", fl);
		std::printf("  ratio:                                              %9.1f\n", fl / d);
	}
	sources.clear();
	// Shutting down under the destroy thread frees what it still uses.
	vto_drain_destroy_queue();
	obs_shutdown();
	return code;
}
