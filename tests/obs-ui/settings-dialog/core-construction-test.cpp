// The settings dialog built over the main window and closed without edits.

#include "settings-dialog-fixture.hpp"

#include <QPushButton>

namespace {

using settings_dialog_test::SettingsDialogTest;

class SettingsConstructionTest : public SettingsDialogTest {};

TEST_F(SettingsConstructionTest, BuiltWithoutEditsLeavesEverythingClean)
{
	auto dialog = makeDialog();
	EXPECT_FALSE(dialog->AnyChanged());
	EXPECT_FALSE(dialog->isLoading());
	ASSERT_NE(dialog->applyButton(), nullptr);
	EXPECT_FALSE(dialog->applyButton()->isEnabled());
	EXPECT_EQ(window->disableOutputsRef, 1);
	dialog.reset();
	EXPECT_EQ(window->disableOutputsRef, 0);
}

} // namespace
