// The laboratory window's detail page for real in Qt WebEngine: the page
// hears the switch's state ("disableButton", then "enableButton") and says
// back what it heard, and its "openRemoteChat" opens the remote chat through
// the front end's callback table.
#include "browser-test-app.hpp"
#include "lab-fixture.hpp"

#include "frontend-api/RUZOriravAPI.h"
#include "laboratory/RemoteChat/VTORemoteChatView.h"
#include "laboratory/VTOLaboratory.h"
#include "laboratory/VTORemoteChatManage.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/frontend-callbacks.h>
#include <libwebview/browser-panel.h>

#include <QDialogButtonBox>
#include <QPointer>
#include <QTest>
#include <QWebEngineView>

#include <chrono>

using namespace std::chrono_literals;

namespace lab_test {
namespace {

// Tells the studio every state it is sent; once switched on, asks for the
// remote chat as the remote chat's own page does.
const char k_lab_echo_page[] = R"(<html><body>lab<script>
window.addEventListener('veltoLab', function(e) {
	var action = JSON.parse(e.detail).data.action;
	sendToCpp('labPage', {page: 'echo', action: 'heard', info: action});
	if (action === 'enableButton')
		sendToCpp('labPage', {page: 'remoteChat', action: 'clickButton', info: 'openRemoteChat'});
});
</script></body></html>)";

// The studio's own table, which also keeps the page's triples.
class LabPageHost : public RUZOriravAPI {
public:
	LabPageHost() : RUZOriravAPI(nullptr) {}
	void vto_laboratory_detail_page_js_event(const QString &page, const QString &action,
						 const QString &value) override
	{
		triples.append({page, action, value});
		RUZOriravAPI::vto_laboratory_detail_page_js_event(page, action, value);
	}
	QList<QStringList> triples;
};

class LabPageTest : public LabTest {
protected:
	void SetUp() override
	{
		browser_test::prepare();
		LabTest::SetUp();
		browser_test::setPanel();
		vto_frontend_set_callbacks_internal(&host);
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.append(request);
			return int(QDialogButtonBox::Ok);
		});
		VTORemoteChatView::setPageFactory([this](const QString &url, QWidget *parent) {
			chatUrl = url;
			return new QWidget(parent);
		});
		VTORemoteChatManage::instance()->setAddressesForTesting({QHostAddress("127.0.0.2")});
	}
	void TearDown() override
	{
		delete dialog;
		VTORemoteChatManage::instance()->closeRemoteChat();
		QCoreApplication::processEvents();
		VTORemoteChatManage::instance()->setAddressesForTesting({});
		VTORemoteChatView::setPageFactory({});
		vto::alerts::clearHandler();
		vto_frontend_set_callbacks_internal(nullptr);
		browser_test::releasePanel();
		LabTest::TearDown();
	}

	bool waitForTriple(const QStringList &triple)
	{
		return vto::test::waitUntil([&] { return host.triples.contains(triple); }, 20s);
	}

	LabPageHost host;
	QList<vto::alerts::AlertRequest> alerts;
	QString chatUrl;
	QPointer<VTOLaboratory> dialog;
};

TEST_F(LabPageTest, TheDetailPageHearsTheSwitchAndOpensTheRemoteChat)
{
	serve("/pkg/remoteChat.zip", makeZip({{"remoteChat/guidePage.html", "<html>guide</html>"},
					      {"remoteChat/index.html", "<html>chat</html>"}}));
	useCatalogue({entry(1096, "ZIPType", "1.0.0", QJsonObject{{"downloadUrl", url("/pkg/remoteChat.zip")}})});
	ASSERT_TRUE(install("1096").ok);
	const QString pagePath = lab()->getDetailPagePath("1096");
	ASSERT_TRUE(pagePath.startsWith(root() + "/DetailPage/"));
	ASSERT_TRUE(vto::test::writeFile(pagePath, k_lab_echo_page));

	dialog = new VTOLaboratory;
	dialog->setAttribute(Qt::WA_DeleteOnClose, false);
	dialog->show();
	ASSERT_NE(dialog->detailPage(), nullptr) << "the window has the studio's web page";
	for (VTOLaboratoryItem *item : dialog->items())
		if (item->labId() == "1096")
			QTest::mouseClick(item, Qt::LeftButton);

	ASSERT_TRUE(waitForTriple({"echo", "heard", "disableButton"})) << "the page heard the switch is off";
	EXPECT_EQ(VTORemoteChatManage::instance()->view(), nullptr);

	// The host reports the lab on, as it does once it has switched it.
	dialog->changeOpenButtonState("1096", true);
	ASSERT_TRUE(waitForTriple({"echo", "heard", "enableButton"}));
	ASSERT_TRUE(waitForTriple({"remoteChat", "clickButton", "openRemoteChat"}));
	ASSERT_TRUE(vto::test::waitUntil([] { return VTORemoteChatManage::instance()->view() != nullptr; }, 5s));
	EXPECT_TRUE(chatUrl.startsWith("http://127.0.0.2:")) << chatUrl.toStdString();
	EXPECT_TRUE(alerts.isEmpty());
}

} // namespace
} // namespace lab_test
