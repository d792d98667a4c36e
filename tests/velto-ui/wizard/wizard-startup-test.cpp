// The wizard in the studio's start-up: the main window makes it hidden, the
// guide step shows it unless the user asked not to, the main frame's close
// hides it, and the front-end table hands out the same window; the channel
// store's resolution tip reaches the main view.

#include "startup-fixture.hpp"

#include "GuideTips/GuideRegisterManager.h"
#include "GuideTips/ResolutionTips/ResolutionTipFrame.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/RUZOriravAPI.h"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "main/outside-node.hpp"
#include "velto-login/VTOLoginMainView.h"
#include "widzardView/VTOLaunchWizardView.h"

#include <harness/test-env.h>

#include <util/config-file.h>

#include <QPointer>

using namespace std::chrono_literals;

namespace wizard_test {
namespace {

class WizardStartupTest : public startup_test::StartupTest {
protected:
	void SetUp() override
	{
		StartupTest::SetUp();
		VTOLaunchWizardView::setTimeScale(0.01);
	}
	void TearDown() override
	{
		VTOLaunchWizardView::setTimeScale(1.0);
		StartupTest::TearDown();
	}

	bool start()
	{
		VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
		const bool initialized = app->OBSInit();
		VTOLoginMainView::setAnswerForTesting(std::nullopt);
		return initialized;
	}
};

TEST_F(WizardStartupTest, MadeHiddenShownByTheGuideStepAndHiddenWhenTheFrameCloses)
{
	initApp();
	ASSERT_TRUE(start());
	QPointer<VTOLaunchWizardView> wizard = VTOLaunchWizardView::existing();
	ASSERT_NE(wizard, nullptr) << "made during the start-up";
	EXPECT_FALSE(wizard->isVisible());
	EXPECT_FALSE(wizard->hasShown());
	auto *studio = qobject_cast<VTOBasic *>(window());
	ASSERT_NE(studio, nullptr);
	EXPECT_EQ(studio->getApi()->vto_get_launch_wizard_view(), wizard.data());

	GuideRegisterManager::instance()->scheduleShowAll();
	ASSERT_TRUE(vto::test::waitUntil([&] { return wizard && wizard->isVisible(); }, 5s));
	EXPECT_TRUE(wizard->hasShown());

	VTOMainView *frame = qobject_cast<VTOMainView *>(app->GetMainFrame());
	ASSERT_NE(frame, nullptr);
	// The channel store's resolution tip reaches the main view from the store's side.
	VTOChannelDataAPI::instance()->showResolutionTips("Custom RTMP");
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return frame->findChild<ResolutionTipFrame *>("ResolutionTipsLabel") != nullptr; }, 5s));

	frame->close();
	EXPECT_TRUE(!wizard || !wizard->isVisible());
}

// The controller's start makes the process's one outside node, and the
// platform API with it; asked again, it keeps that node.
TEST_F(WizardStartupTest, TheStartMakesTheOneOutsideNode)
{
	initApp();
	ASSERT_TRUE(start());
	const OutsideNode *node = OutsideNode::instance();
	ASSERT_NE(node, nullptr);
	EXPECT_EQ(node->parent(), nullptr);
	OutsideNode::createOnce();
	EXPECT_EQ(OutsideNode::instance(), node);
}

TEST_F(WizardStartupTest, DontShowKeepsItHidden)
{
	initApp();
	config_set_bool(app->GlobalConfig(), "LauncherConfig", "DontShow", true);
	ASSERT_TRUE(start());
	QPointer<VTOLaunchWizardView> wizard = VTOLaunchWizardView::existing();
	ASSERT_NE(wizard, nullptr);
	GuideRegisterManager::instance()->scheduleShowAll();
	EXPECT_FALSE(vto::test::waitUntil([&] { return wizard && wizard->isVisible(); }, 1500ms));
	EXPECT_FALSE(wizard && wizard->hasShown());
}

} // namespace
} // namespace wizard_test
