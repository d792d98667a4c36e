// The questions asked before an output starts, with real sources and the
// stream services of Debian's modules.

#include "frame-engine.hpp"

#include "ui-validation.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <obs.hpp>

#include <functional>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Answers each alert with the current value of reply and keeps the request in alerts, so a test
// sees both what was asked and what the answer led to.
class UIValidationTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(frame_engine::engineReady());
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			// Read when the alert arrives, so a test can change reply between two calls without
			// installing another handler.
			return int(reply);
		});
		// The question about missing sources is asked only over a visible parent, so the tests
		// start with it shown.
		parent.show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return parent.isVisible(); }, 5s));
	}
	void TearDown() override { vto::alerts::clearHandler(); }

	// The caller owns the only reference taken here, so the source goes away with the variable
	// that holds it.
	static OBSSourceAutoRelease makeSource(const char *id, const char *name)
	{
		return OBSSourceAutoRelease(obs_source_create(id, name, nullptr, nullptr));
	}

	QWidget parent;
	std::vector<vto::alerts::AlertRequest> alerts;
	QDialogButtonBox::StandardButton reply = QDialogButtonBox::No;
};

TEST_F(UIValidationTest, OnlyAudioSourcesAskEveryTimeWhileTheParentIsShown)
{
	OBSSourceAutoRelease microphone = makeSource(frame_engine::k_audio_only_source, "microphone");
	// A video source left over from elsewhere would suppress the question, so the test stops here
	// if there is one.
	ASSERT_EQ(count_video_sources(), 0);

	reply = QDialogButtonBox::No;
	EXPECT_FALSE(UIValidation::NoSourcesConfirmation(&parent));
	reply = QDialogButtonBox::Yes;
	EXPECT_TRUE(UIValidation::NoSourcesConfirmation(&parent));
	ASSERT_EQ(alerts.size(), 2u) << "asked again: no answer is remembered";
	EXPECT_EQ(alerts[0].kind, "question");
	EXPECT_EQ(alerts[0].title, "Confirm");
	EXPECT_EQ(alerts[0].message, "NoSources.Text\n\nNoSources.Text.AddSource");
	// The buttons arrive as one combined number: Yes 0x4000 and No 0x10000 give 0x14000.
	EXPECT_EQ(alerts[0].buttons, int(QDialogButtonBox::Yes | QDialogButtonBox::No));
	EXPECT_EQ(alerts[0].defaultButton, int(QDialogButtonBox::NoButton));

	parent.hide();
	// With No as the answer, a true result can only mean that nothing was asked; the count of
	// alerts staying at 2 confirms it.
	reply = QDialogButtonBox::No;
	EXPECT_TRUE(UIValidation::NoSourcesConfirmation(&parent)) << "nobody to ask: go on";
	EXPECT_TRUE(UIValidation::NoSourcesConfirmation(nullptr));
	EXPECT_EQ(alerts.size(), 2u);
}

TEST_F(UIValidationTest, AnyVideoSourceGoesOnWithoutAsking)
{
	for (const char *id : {"color_source", "image_source"}) {
		SCOPED_TRACE(id);
		// Not in any scene: every source counts.
		OBSSourceAutoRelease picture = makeSource(id, "picture");
		OBSSourceAutoRelease microphone = makeSource(frame_engine::k_audio_only_source, "microphone");
		// The microphone exists too but is not counted. Both sources are released at the end of
		// each pass, so the second pass counts 1 again, not 2.
		EXPECT_EQ(count_video_sources(), 1);
		reply = QDialogButtonBox::No;
		EXPECT_TRUE(UIValidation::NoSourcesConfirmation(&parent));
		EXPECT_TRUE(alerts.empty());
	}
}

OBSServiceAutoRelease make_service(const char *id, const char *server, const char *key)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "server", server);
	obs_data_set_string(settings, "key", key);
	// Only this type gets a service name; a custom server is described by its address and key
	// alone.
	if (std::string(id) == "rtmp_common")
		obs_data_set_string(settings, "service", "Twitch");
	return OBSServiceAutoRelease(obs_service_create(id, "checked", settings, nullptr));
}

TEST_F(UIValidationTest, MissingSettingsNameWhatIsMissingAndTheAnswerDecides)
{
	// A custom server needs only its address, so an empty key raises no question there. The common
	// type needs both, and the message tells apart a missing key from both missing.
	const struct {
		const char *id;
		const char *server;
		const char *key;
		const char *missing; // null: nothing asked
	} services[] = {
		{"rtmp_custom", "", "", "Basic.Settings.Stream.MissingUrl"},
		{"rtmp_custom", "", "key", "Basic.Settings.Stream.MissingUrl"},
		{"rtmp_custom", "rtmp://127.0.0.1/live", "", nullptr},
		{"rtmp_common", "", "", "Basic.Settings.Stream.MissingUrlAndApiKey"},
		{"rtmp_common", "rtmp://127.0.0.1/app", "", "Basic.Settings.Stream.MissingStreamKey"},
		{"rtmp_common", "rtmp://127.0.0.1/app", "key", nullptr},
	};
	const struct {
		QDialogButtonBox::StandardButton pressed;
		StreamSettingsChoice choice;
	} answers[] = {
		{QDialogButtonBox::Open, StreamSettingsChoice::ShowSettings},
		{QDialogButtonBox::Cancel, StreamSettingsChoice::CancelStart},
		// Closed some other way.
		{QDialogButtonBox::NoButton, StreamSettingsChoice::Proceed},
	};
	for (const auto &s : services) {
		OBSServiceAutoRelease service = make_service(s.id, s.server, s.key);
		ASSERT_NE(service.Get(), nullptr) << s.id;
		// The same service is checked with all three answers. Where nothing is missing, the result
		// must be Proceed whichever answer is set.
		for (const auto &a : answers) {
			SCOPED_TRACE(std::string(s.id) + " server '" + s.server + "' key '" + s.key + "' answer " +
				     std::to_string(a.pressed));
			alerts.clear();
			reply = a.pressed;
			// OBSService holds a reference of its own for the call, while service keeps the one
			// from make_service; the name check after the loop relies on that.
			const StreamSettingsChoice choice =
				UIValidation::CheckStreamSettings(&parent, OBSService(service));
			if (!s.missing) {
				EXPECT_EQ(choice, StreamSettingsChoice::Proceed);
				EXPECT_TRUE(alerts.empty());
				continue;
			}
			EXPECT_EQ(choice, a.choice);
			ASSERT_EQ(alerts.size(), 1u);
			EXPECT_EQ(alerts[0].kind, "warning");
			EXPECT_EQ(alerts[0].title, "Basic.Settings.Stream.MissingSettingAlert");
			EXPECT_EQ(alerts[0].message, s.missing);
			EXPECT_EQ(alerts[0].defaultButton, int(QDialogButtonBox::Open));
			EXPECT_EQ(alerts[0].buttonLabels.value(QDialogButtonBox::Open),
				  "Basic.Settings.Stream.StreamSettingsWarning");
			EXPECT_EQ(alerts[0].buttonLabels.value(QDialogButtonBox::Cancel), "Cancel");
		}
		// Only the function's own reference was dropped.
		EXPECT_STREQ(obs_service_get_name(service), "checked");
	}
}

TEST_F(UIValidationTest, TheShownBoxOffersSettingsByDefaultAndEscapeCancels)
{
	// Without the handler a real message box opens, so its buttons, icon and keys can be tried.
	vto::alerts::clearHandler();
	OBSServiceAutoRelease service = make_service("rtmp_common", "", "");

	using Action = std::function<void(QMessageBox *)>;
	// Index 1 is the second button, Cancel, in the order that the labels check below also expects.
	const struct {
		const char *name;
		Action act;
		StreamSettingsChoice choice;
	} cases[] = {
		{"Escape", [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); },
		 StreamSettingsChoice::CancelStart},
		{"Enter", [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); },
		 StreamSettingsChoice::ShowSettings},
		{"cancel button", [](QMessageBox *box) { box->buttons().at(1)->click(); },
		 StreamSettingsChoice::CancelStart},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		QString title;
		QString text;
		QMessageBox::Icon icon = QMessageBox::NoIcon;
		QStringList labels;
		QString defaultLabel;
		bool allNoRole = true;
		QTimer presser;
		presser.setInterval(20);
		// CheckStreamSettings does not return while the box is open, so the box is handled from a
		// timer that runs in its event loop. Each tick looks for the active modal box and does
		// nothing until there is one.
		QObject::connect(&presser, &QTimer::timeout, [&] {
			auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
			if (!box)
				return;
			// Stopped before acting, so that the box is handled just once.
			presser.stop();
			title = box->windowTitle();
			text = box->text();
			icon = box->icon();
			for (QAbstractButton *button : box->buttons()) {
				labels << button->text();
				// Qt chooses no Escape button by itself when two buttons both have NoRole, so the
				// Escape case depends on one being set explicitly.
				allNoRole = allNoRole && box->buttonRole(button) == QMessageBox::NoRole;
			}
			defaultLabel = box->defaultButton() ? box->defaultButton()->text() : QString();
			// This closes the box and lets the call below return, so everything to be compared is
			// copied out first.
			c.act(box);
		});
		presser.start();
		EXPECT_EQ(UIValidation::CheckStreamSettings(&parent, OBSService(service)), c.choice);
		EXPECT_EQ(title, "Basic.Settings.Stream.MissingSettingAlert");
		EXPECT_EQ(text, "Basic.Settings.Stream.MissingUrlAndApiKey");
		EXPECT_EQ(icon, QMessageBox::Warning);
		EXPECT_EQ(labels, QStringList({"Basic.Settings.Stream.StreamSettingsWarning", "Cancel"}));
		EXPECT_TRUE(allNoRole);
		EXPECT_EQ(defaultLabel, "Basic.Settings.Stream.StreamSettingsWarning");
	}
}

} // namespace
