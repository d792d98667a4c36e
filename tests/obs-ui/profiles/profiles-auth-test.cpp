// The stream-service account registry: empty, so every lookup answers none,
// and the profile's stale account key is removed, saved only when there.
#include "profiles-fixture.hpp"

#include "velto-login/auth-base.hpp"

#include <libbasekit/basekit.h>

#include <QSignalSpy>

namespace profiles_test {
namespace {

TEST(AccountRegistry, EveryServiceNameHasNoAccountType)
{
	for (const char *service : {"Twitch", "YouTube - RTMPS", "Facebook Live", "Custom", ""}) {
		// Adds the service name to any failure message from this round of the loop.
		SCOPED_TRACE(service);
		EXPECT_EQ(Auth::TypeForService(service), 0);
		EXPECT_FALSE(Auth::IsExternalForService(service));
		EXPECT_EQ(Auth::CreateForService(service), nullptr);
		EXPECT_EQ(OAuth::StartLoginForService(nullptr, service), nullptr);
	}
}

class AccountProfileTest : public ProfilesTest {};

TEST_F(AccountProfileTest, TheStaleAccountKeyIsRemovedAndSavedOnlyWhenPresent)
{
	// The part before the slash is the INI section, the part after it the key.
	writeProfile("main", "Main", {{"Auth/Type", "Twitch"}});
	setCurrent("Main", "main");
	openWindow();
	config_t *profile = window->ProfileConfig();

	// An unsaved change shows whether the file is written.
	config_set_string(profile, "Test", "Unsaved", "1");
	// With the exiting flag set, neither the file nor the loaded config may change.
	vto_set_app_exiting(true);
	Auth::SaveToProfile(window.get());
	EXPECT_EQ(onDisk("main", "Auth", "Type"), "Twitch") << "nothing while exiting";
	EXPECT_TRUE(config_has_user_value(profile, "Auth", "Type"));
	vto_set_app_exiting(false);

	// Removing the key saves the whole config, which carries Unsaved=1 to disk with it.
	Auth::SaveToProfile(window.get());
	EXPECT_EQ(onDisk("main", "Auth", "Type"), "<none>");
	EXPECT_EQ(onDisk("main", "Test", "Unsaved"), "1");

	// The key is gone by now, so the 2 must stay in memory while the file keeps its 1.
	config_set_string(profile, "Test", "Unsaved", "2");
	Auth::SaveToProfile(window.get());
	EXPECT_EQ(onDisk("main", "Test", "Unsaved"), "1") << "no key, no write";
}

TEST_F(AccountProfileTest, EachLoadLeavesNoAccountAndTurnsTheBroadcastFlowOff)
{
	writeProfile("main", "Main", {{"Auth/Type", "YouTube - RTMPS"}});
	setCurrent("Main", "main");
	openWindow();
	QSignalSpy flow(window.get(), &OBSBasic::BroadcastFlowEnabled);
	// Two rounds show that the signal comes with each load, not only when the state changes.
	for (int load = 0; load < 2; ++load) {
		// An account is set first, so a null afterwards proves that the load removed it.
		window->SetAuth(std::make_shared<Auth>(AccountDefinition{"Twitch", 1, false, true}));
		Auth::LoadFromProfile(window.get());
		EXPECT_EQ(window->GetAuth(), nullptr);
	}
	ASSERT_EQ(flow.size(), 2);
	for (const QList<QVariant> &arguments : flow)
		EXPECT_FALSE(arguments.at(0).toBool());
}

} // namespace
} // namespace profiles_test
