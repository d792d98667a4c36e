// What the main window reads from the global configuration when it is made.

#include "install-tree.hpp"
#include "main/VTOBasic.h"
#include "obs-app.hpp"
#include "window-basic-preview.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

using obsui_test::obsApp;

namespace {

// The using declarations make these members of OBSBasic public, so the test can read them without
// the window offering getters.
class ProbeWindow : public VTOBasic {
public:
	using OBSBasic::showSafeAreas;
	using OBSBasic::spacingHelpersEnabled;
};

class MainwinSettingsTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(obsApp().MakeUserDirs());
		ASSERT_TRUE(obsApp().InitGlobalConfig());
		config = obsApp().GlobalConfig();
		ASSERT_NE(config, nullptr);
	}

	// Borrowed from the application; the fixture never closes it.
	config_t *config = nullptr;
};

TEST_F(MainwinSettingsTest, PreviewOverlaysFollowTheBasicWindowKeys)
{
	struct Case {
		bool set; // false: the keys have no user value
		bool value;
		bool safeAreas, spacing, overflow;
	};
	// Unset: safe areas and overflow off, spacing helpers on by default.
	const Case cases[] = {
		{false, false, false, true, false}, {true, true, true, true, true}, {true, false, false, false, false}};
	// The five keys get the same value within a case, so one expected flag covers the three
	// overflow settings.
	const char *keys[] = {"ShowSafeAreas", "SpacingHelpersEnabled", "OverflowHidden", "OverflowSelectionHidden",
			      "OverflowAlwaysVisible"};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.set) + std::to_string(c.value));
		for (const char *key : keys) {
			// Removing a key is not the same as writing false: without a user value the default
			// applies, which is true for SpacingHelpersEnabled.
			if (c.set)
				config_set_bool(config, "BasicWindow", key, c.value);
			else
				config_remove_value(config, "BasicWindow", key);
		}
		// Made only after the keys are in place, and anew for each case, since the window reads
		// them while it is constructed.
		ProbeWindow window;
		EXPECT_EQ(window.showSafeAreas, c.safeAreas);
		EXPECT_EQ(window.spacingHelpersEnabled, c.spacing);
		auto *preview = window.findChild<OBSBasicPreview *>("preview");
		ASSERT_NE(preview, nullptr);
		EXPECT_EQ(preview->overflowHidden, c.overflow);
		EXPECT_EQ(preview->overflowSelectionHidden, c.overflow);
		EXPECT_EQ(preview->overflowAlwaysVisible, c.overflow);
	}
}

TEST_F(MainwinSettingsTest, TitleNamesTheProfileAndTheCollectionOnceKnown)
{
	const std::string version = "VeltoCast " + OBSApp::VersionString();
	config_remove_value(config, "Basic", "Profile");
	config_remove_value(config, "Basic", "SceneCollection");
	{
		// The scope destroys this window before the names are set and the next one is made.
		VTOBasic window;
		EXPECT_EQ(window.windowTitle().toStdString(), version);
	}
	config_set_string(config, "Basic", "Profile", "Night");
	config_set_string(config, "Basic", "SceneCollection", "Show");
	VTOBasic window;
	// The expected title holds the lookup keys themselves, as this test loads no translated texts.
	EXPECT_EQ(window.windowTitle().toStdString(), version + " - TitleBar.Profile: Night - TitleBar.Scenes: Show");
}

} // namespace
