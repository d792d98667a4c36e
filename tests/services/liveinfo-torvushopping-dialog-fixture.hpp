#pragma once
// The shopping-live live-information dialog on the platform fixture: the
// fake service behind it, the shipped English texts, a thumbnail file, and
// helpers that open the dialog, wait for its requests and read its form.

#include "torvushopping-platform-fixture.hpp"

#include "shipped-texts.hpp"

#include "main/VTOBasic.h"

#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVE.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVEForm.h"

#include <QJsonObject>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace shopping_test {

// The main window's profile as the checks before going live read it.
class ProfileMainWindow : public VTOBasic {
public:
	ProfileMainWindow();
	config_t *ProfileConfig() const override { return profile; }
	int ProfileFilePath(char *, size_t, const char *) const override { return 0; }

private:
	ConfigFile profile;
};

using Dialog = VTOLiveInfoTorvuShoppingLIVE;
using Prepared = VTOPlatformTorvuShoppingLIVE::PrepareLiveInfo;

class ShoppingDialogTest : public ShoppingTest {
protected:
	void SetUp() override;
	void TearDown() override;

	// The dialog at the given live status, its first load settled.
	Dialog *open(int liveStatus = VTOPlatformApi::Normal);
	Ui::VTOLiveInfoTorvuShoppingLIVE *form() const { return dialog->form(); }
	// A new broadcast ready to go: title, summary, a main product and the thumbnail already uploaded.
	Prepared readyNewBroadcast() const;
	static VTOPlatformTorvuShoppingLIVE::ProductInfo product(const QString &key, int type = 0);
	// A schedule starting at secs (seconds since the epoch), with a picture of the fake.
	QJsonObject scheduleAt(const QString &id, qint64 secs, const QString &releaseLevel = QStringLiteral("REAL"),
			       bool withImage = true);
	static qint64 nowSecs();
	// "METHOD path" of every request the fake saw since the last clear.
	QStringList journal() const;
	// The requests ended and their answers handled.
	bool idle();
	// The shipped English text of a key.
	QString text(const char *key) const { return texts.texts.value(QLatin1String(key)); }
	// The codes of the service error alerts asked for, in order.
	QList<int> serviceCodes() const;
	// The messages of the alerts asked for.
	QStringList alertMessages() const;
	// Picks the scheduled broadcast: the menu, its list, then the entry.
	bool pickSchedule(const QString &id);

	vto::test::ShippedTexts texts;
	// The host-channel question is answered as soon as it shows: Agree when
	// set, else Decline; asked counts the questions.
	bool hostChannelAgrees = false;
	int hostChannelAsked = 0;
	QTimer hostChannelAnswerer;
	// A portrait output the service's policy allows.
	std::unique_ptr<ProfileMainWindow> mainWindow;
	QString thumbnail;
	std::unique_ptr<Dialog> dialog;
};

} // namespace shopping_test
