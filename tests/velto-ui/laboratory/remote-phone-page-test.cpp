// The phone's side of the remote control for real: the Remote control
// panel's QR code, read by zbarimg, is the page's http:// address; Qt
// WebEngine opens it as a phone's browser does, and the studio's page pairs,
// lists the scenes and switches to the one tapped.
#include "browser-test-app.hpp"
#include "remote-control-client.hpp"

#include "laboratory/VTORemoteControlConfigView.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/frontend-callbacks.h>
#include <host-api/remote-control.h>
#include <libbasekit/network-hosts.h>
#include <libwidgetkit/VTOSwitchButton.h>

#include <obs.hpp>

#include <QLabel>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace remote_control_test {
namespace {

// The main window's scene list and current scene, as the front-end API
// reaches them.
class SceneTable : public vto_frontend_callbacks {
public:
	std::vector<obs_source_t *> obs_frontend_get_scenes() override { return scenes; }
	obs_source_t *obs_frontend_get_current_scene() override { return obs_source_get_ref(current); }
	void obs_frontend_set_current_scene(obs_source_t *scene) override { current = scene; }

	std::vector<obs_source_t *> scenes;
	obs_source_t *current = nullptr;
};

// What the page's script gives back, once it has run.
QVariant evaluate(QWebEnginePage &page, const QString &script)
{
	QVariant result;
	bool done = false;
	page.runJavaScript(script, [&](const QVariant &value) {
		result = value;
		done = true;
	});
	vto::test::waitUntil([&] { return done; }, 5s);
	return result;
}

class RemotePhonePage : public testing::Test {
protected:
	void SetUp() override
	{
		browser_test::prepare();
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		vto_frontend_set_callbacks_internal(&table);
		vto_set_valid_hosts_for_testing({QStringLiteral("127.0.0.2")});
	}
	void TearDown() override
	{
		delete panel;
		vto_clear_valid_hosts_for_testing();
		vto_frontend_set_callbacks_internal(nullptr);
		first = nullptr;
		second = nullptr;
		vto::test::shutdownEngine();
	}

	SceneTable table;
	VTORemoteControlConfigView *panel = nullptr;
	OBSSceneAutoRelease first, second;
};

TEST_F(RemotePhonePage, TheCodeOpensThePageWhichPairsAndSwitchesTheScene)
{
	first = obs_scene_create("Phone first");
	second = obs_scene_create("Phone second");
	table.scenes = {obs_scene_get_source(first), obs_scene_get_source(second)};
	table.current = obs_scene_get_source(first);

	panel = new VTORemoteControlConfigView;
	panel->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return panel->isVisible(); }, 5s));
	panel->findChild<VTOSwitchButton *>(QStringLiteral("serverSwitch"))->click();
	ASSERT_TRUE(vto_remote_control_server_running());
	QString code;
	vto::test::waitUntil(
		[&] {
			code = decode_qr(panel->findChild<QLabel *>(QStringLiteral("qrImageLabel")));
			return !code.isEmpty();
		},
		10s);
	quint16 port = 0;
	vto_get_remote_control_server_info(port);
	ASSERT_TRUE(code.startsWith(QStringLiteral("http://127.0.0.2:%1/?token=").arg(port))) << code.toStdString();

	QWebEnginePage page;
	bool loaded = false;
	QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
	page.load(QUrl(code));
	ASSERT_TRUE(vto::test::waitUntil([&] { return loaded; }, 30s)) << "the page did not load";
	EXPECT_EQ(evaluate(page, "document.title").toString(), "VeltoCast Remote");

	// Paired: the studio's scenes as buttons, the current one marked.
	const QString scenes = QStringLiteral("[...document.querySelectorAll('#scenes button')]");
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return evaluate(page, scenes + ".map(b => b.textContent).join('|')") ==
			       "Phone first|Phone second";
		},
		10s))
		<< evaluate(page, "document.getElementById('state').textContent").toString().toStdString();
	EXPECT_EQ(evaluate(page, "document.getElementById('state').textContent").toString(), "Connected to the studio");
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			QString name;
			bool connected = false;
			vto_get_remote_control_client_info(name, connected);
			return connected;
		},
		5s))
		<< "the studio does not know the phone";

	evaluate(page, scenes + ".find(b => b.textContent === 'Phone second').click()");
	EXPECT_TRUE(vto::test::waitUntil([&] { return table.current == obs_scene_get_source(second); }, 10s))
		<< "the tap did not switch the scene";
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			return evaluate(page, "document.querySelector('#scenes button.current').textContent") ==
			       "Phone second";
		},
		10s))
		<< "the page does not show the new scene";
	page.triggerAction(QWebEnginePage::Stop);
}

} // namespace
} // namespace remote_control_test
