/*
 * Feeds argument lists to scan_switches and compares its outcome, and the complete set of globals
 * it leaves behind, with what each case expects. The results live in process-wide variables, so
 * the fixture puts them in a known state before each case and Switches::current() copies them into
 * one comparable value. The table cases share a single parameterised test. Two further tests check
 * that the portable switch reaches is_portable_mode() and that the help text keeps its layout.
 */
#include "launch-switches.hpp"
#include "portable-mode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every switch-set value, for comparing a whole state at once.
struct Switches {
	// current() fills these members by position, so their order here has to match its braces. Two
	// swapped bools would still compile and would compare the wrong switches.
	bool portable = false, safe = false, bundled_only = false, no_shutdown_check = false, on_top = false;
	bool streaming = false, recording = false, replay = false, virtual_camera = false;
	std::string collection, profile, scene;
	bool tray = false, studio = false, opengl = false, no_updater = false, no_missing_files = false, steam = false;

	// The defaulted comparison takes in each member, so a case also fails when the scan changes a
	// switch the case never mentions.
	bool operator==(const Switches &) const = default;

	static Switches current()
	{
		using namespace launch_switches;
		// The last value is qualified because a plain steam would find the member of Switches
		// before the variable of the namespace.
		return {portable_mode,
			safe_mode,
			first_party_plugins_only,
			disable_shutdown_check,
			always_on_top,
			start_streaming,
			start_recording,
			start_replay_buffer,
			start_virtual_camera,
			starting_collection,
			starting_profile,
			starting_scene,
			minimize_to_tray,
			studio_mode,
			allow_opengl,
			disable_updater,
			disable_missing_files_check,
			launch_switches::steam};
	}
};

// GoogleTest finds this by argument-dependent lookup and prints both sides with it when a
// comparison fails. It shows a selection of the members.
void PrintTo(const Switches &s, std::ostream *os)
{
	*os << "{portable=" << s.portable << " safe=" << s.safe << " bundled=" << s.bundled_only
	    << " noShutdown=" << s.no_shutdown_check << " collection='" << s.collection << "' profile='" << s.profile
	    << "' scene='" << s.scene << "' streaming=" << s.streaming << "}";
}

// One row of the table. args leaves out the program name, which the test puts in front, and name
// becomes the test's suffix, so it has to be unique and made of letters, digits and underscores.
struct ScanCase {
	const char *name;
	std::vector<std::string> args;
	switch_scan_outcome outcome;
	Switches expected;
};

void PrintTo(const ScanCase &c, std::ostream *os)
{
	*os << c.name;
}

// Starts from the all-false, empty state and lets set change it. The parameter is a plain function
// pointer, so the lambdas passed in can't capture anything.
Switches with(void (*set)(Switches &))
{
	Switches s;
	set(s);
	return s;
}

class SwitchScanTest : public testing::TestWithParam<ScanCase> {
protected:
	void SetUp() override
	{
		// The globals outlive a single test; without this a switch turned on by one case would
		// still be on in the next.
		launch_switches::reset();
		set_portable_mode(false);
		// Shows that the safe-mode switches store false rather than leave a value.
		launch_switches::safe_mode = true;
		launch_switches::first_party_plugins_only = true;
	}
};

TEST_P(SwitchScanTest, AppliesExactSwitchesOnly)
{
	// A copy, because the parameter is const and the scan takes writable char pointers.
	std::vector<std::string> args = GetParam().args;
	// The program name goes in before any pointer is taken, since inserting later could move the
	// strings and leave argv dangling.
	args.insert(args.begin(), "VeltoCast");
	std::vector<char *> argv;
	for (std::string &arg : args)
		argv.push_back(arg.data());

	EXPECT_EQ(scan_switches(static_cast<int>(argv.size()), argv.data()), GetParam().outcome);
	Switches expected = GetParam().expected;
	EXPECT_EQ(Switches::current(), expected);
}

// The state after a scan that recognised nothing. SetUp stored true in both flags, so true here
// means the scan left them alone.
const Switches untouched = with([](Switches &s) { s.safe = s.bundled_only = true; });

// Help and version end the scan where they stand: in help_after_portable the --portable before
// --help is applied and the --steam after it is not. With --version and --help both given, the
// first one decides the outcome.
INSTANTIATE_TEST_SUITE_P(
	Arguments, SwitchScanTest,
	testing::Values(
		ScanCase{"none", {}, switch_scan_outcome::proceed, untouched},
		ScanCase{"safe_mode_stores_false",
			 {"--safe-mode", "--only-bundled-plugins"},
			 switch_scan_outcome::proceed,
			 Switches{}},
		ScanCase{"portable_long", {"--portable"}, switch_scan_outcome::proceed, with([](Switches &s) {
				 s.safe = s.bundled_only = s.portable = true;
			 })},
		ScanCase{"portable_short", {"-p"}, switch_scan_outcome::proceed, with([](Switches &s) {
				 s.safe = s.bundled_only = s.portable = true;
			 })},
		ScanCase{"multi_disables_shutdown_check",
			 {"--multi"},
			 switch_scan_outcome::proceed,
			 with([](Switches &s) { s.safe = s.bundled_only = s.no_shutdown_check = true; })},
		ScanCase{"multi_short", {"-m"}, switch_scan_outcome::proceed, with([](Switches &s) {
				 s.safe = s.bundled_only = s.no_shutdown_check = true;
			 })},
		ScanCase{"flags",
			 {"--disable-shutdown-check", "--always-on-top", "--startstreaming", "--startrecording",
			  "--startreplaybuffer", "--startvirtualcam", "--minimize-to-tray", "--studio-mode",
			  "--allow-opengl", "--disable-updater", "--disable-missing-files-check", "--steam",
			  "--verbose", "--unfiltered_log"},
			 switch_scan_outcome::proceed,
			 with([](Switches &s) {
				 // --verbose and --unfiltered_log have no member in Switches; the case shows that
				 // they leave the recorded state alone and don't stop the scan.
				 s.safe = s.bundled_only = true;
				 s.no_shutdown_check = s.on_top = s.streaming = s.recording = s.replay = true;
				 s.virtual_camera = s.tray = s.studio = s.opengl = s.no_updater = true;
				 s.no_missing_files = s.steam = true;
			 })},
		ScanCase{"values",
			 {"--collection", "Evening", "--profile", "Main", "--scene", "Intro"},
			 switch_scan_outcome::proceed,
			 with([](Switches &s) {
				 s.safe = s.bundled_only = true;
				 s.collection = "Evening";
				 s.profile = "Main";
				 s.scene = "Intro";
			 })},
		ScanCase{"value_switch_at_the_end", {"--collection"}, switch_scan_outcome::proceed, untouched},
		ScanCase{"value_consumes_the_next_switch",
			 {"--profile", "--portable"},
			 switch_scan_outcome::proceed,
			 with([](Switches &s) {
				 s.safe = s.bundled_only = true;
				 // A switch that takes a value takes the next argument whatever it looks like, so
				 // --portable becomes the profile's name and portable stays false.
				 s.profile = "--portable";
			 })},
		ScanCase{"near_misses_are_ignored",
			 {"--Portable", "-P", "--portable2", "--portable=1", "--collection=Evening", "--MULTI",
			  "portable", "--steam ", "--running-path=x.psc"},
			 switch_scan_outcome::proceed,
			 untouched},
		ScanCase{"help_after_portable",
			 {"--portable", "--help", "--steam"},
			 switch_scan_outcome::exit_help,
			 with([](Switches &s) { s.safe = s.bundled_only = s.portable = true; })},
		ScanCase{"help_short", {"-h"}, switch_scan_outcome::exit_help, untouched},
		ScanCase{"version_then_help", {"--version", "--help"}, switch_scan_outcome::exit_version, untouched},
		ScanCase{"version_short",
			 {"--studio-mode", "-V", "--portable"},
			 switch_scan_outcome::exit_version,
			 with([](Switches &s) { s.safe = s.bundled_only = s.studio = true; })},
		ScanCase{"help_as_a_value", {"--scene", "--help"}, switch_scan_outcome::proceed, with([](Switches &s) {
				 s.safe = s.bundled_only = true;
				 // By the same rule --help is the scene's name here, and the scan proceeds instead
				 // of ending with the help outcome.
				 s.scene = "--help";
			 })}),
	[](const testing::TestParamInfo<ScanCase> &info) { return std::string(info.param.name); });

TEST(SwitchScan, PortableSwitchTurnsPortablePathsOn)
{
	launch_switches::reset();
	set_portable_mode(false);
	// Arrays rather than string literals, because argv holds pointers to non-const char.
	char program[] = "VeltoCast";
	char portable[] = "-p";
	char *argv[] = {program, portable};
	ASSERT_EQ(scan_switches(2, argv), switch_scan_outcome::proceed);
	EXPECT_TRUE(is_portable_mode());
}

TEST(HelpText, ListsTheSwitchesLineByLine)
{
	const std::string text = help_text();
	// rfind with position 0 can only match at the very start, so a result of 0 means the text
	// begins with this.
	EXPECT_EQ(text.rfind("--help, -h: Get list of available commands.\n\n--startstreaming:", 0), 0u);
	for (const char *line :
	     {"\n--collection <string>: Use specific scene collection.\n", "\n--portable, -p: Use portable mode.\n",
	      "\n--multi, -m: Don't warn when launching multiple instances.\n",
	      "\n--safe-mode: Run in Safe Mode (disables third-party plugins, scripting, and WebSockets).\n",
	      "\n--only-bundled-plugins: Only load included (first-party) plugins\n",
	      "\n--always-on-top: Start in 'always on top' mode.\n",
	      "\n\n--disable-updater: Disable built-in updater (Windows/Mac only)\n\n"})
		EXPECT_NE(text.find(line), std::string::npos) << line;
	const std::string last = "--disable-missing-files-check: Disable the missing files dialog which can appear on "
				 "startup.\n\n";
	// Stops the test when the text is too short; the subtraction below would otherwise wrap around
	// and substr would throw.
	ASSERT_GE(text.size(), last.size());
	EXPECT_EQ(text.substr(text.size() - last.size()), last);
	// The total catches a line added or removed between the ones checked above.
	EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 28);
}

} // namespace
